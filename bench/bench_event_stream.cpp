// Reads a generated event stream through EventStreamParser and, beside it,
// only splits the same bytes into lines, so the parser's own cost shows as a
// ratio. Run by hand:  build/bench/bench_event_stream [events] [chunk bytes]

#include <cstdio>
#include <cstring>

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>

#include "api/EventStreamParser.h"

namespace {

// Each event is an event, id and data line closed by a blank one, all ending in CRLF. The two-byte
// é in the data means a chunk edge can fall inside a character as well as between CR and LF.
QByteArray makeStream(int events)
{
    QByteArray out;
    // Widened before multiplying, so a large count does not overflow int. An event with a
    // six-digit number takes about 118 bytes, so 150 leaves room for the extra lines below.
    out.reserve(qsizetype(events) * 150);
    for (int i = 0; i < events; ++i) {
        out += "event: message.delta\r\nid: ";
        out += QByteArray::number(i);
        out += "\r\ndata: {\"agentId\":\"a-1\",\"messageId\":\"m-42\",\"text\":\"token ";
        out += QByteArray::number(i);
        out += " of the reply \xc3\xa9\"}\r\n";
        // Placed before the blank line, so it adds a line but ends no event: 20 events give 4 × 20
        // + 2 = 82 lines.
        if (i % 10 == 0)
            out += ": keep-alive\r\n";
        out += "\r\n";
    }
    return out;
}

// The least a reader must do: find every line end, drop carriage returns,
// keep the line in a reused buffer.
qsizetype splitLines(const QByteArray& bytes, qsizetype chunk)
{
    QByteArray line;
    qsizetype lines = 0;
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        const char* p = bytes.constData() + at;
        const char* end = p + std::min(chunk, bytes.size() - at);
        while (p < end) {
            const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            const char* stop = lf ? lf : end;
            for (const char* q = p; q < stop;) {
                const char* cr = static_cast<const char*>(std::memchr(q, '\r', size_t(stop - q)));
                const char* pieceEnd = cr ? cr : stop;
                line.append(q, pieceEnd - q);
                q = cr ? cr + 1 : stop;
            }
            // The chunk ends mid-line: what was gathered stays in the buffer and the next chunk
            // continues it.
            if (!lf)
                break;
            ++lines;
            line.resize(0);
            p = lf + 1;
        }
    }
    return lines;
}

} // namespace

int main(int argc, char** argv)
{
    const int events = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200000;
    // At least 1, since a step of 0 would leave both reading loops stuck at the start.
    const qsizetype chunk = argc > 2 ? std::max(1, std::atoi(argv[2])) : 16384;
    const QByteArray stream = makeStream(events);

    QElapsedTimer timer;
    timer.start();
    ostrel::EventStreamParser parser;
    QList<ostrel::ServerEvent> out;
    qsizetype parsed = 0;
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        // One parser takes all chunks in order, because an event may begin in one and end in a
        // later one.
        parser.feed(QByteArrayView(stream).sliced(at, std::min(chunk, stream.size() - at)), out);
        parsed += out.size();
        out.clear();
    }
    const qint64 parseNs = timer.nsecsElapsed();

    timer.restart();
    const qsizetype lines = splitLines(stream, chunk);
    const qint64 splitNs = timer.nsecsElapsed();

    // A wrong count makes the timings meaningless, so none are printed.
    if (parsed != events) {
        std::fprintf(stderr, "parsed %lld events, expected %d\n", qlonglong(parsed), events);
        return 1;
    }
    const double parseS = double(parseNs) / 1e9;
    const double splitS = double(splitNs) / 1e9;
    std::printf("stream: %d events, %.1f MiB, read in chunks of %lld bytes\n", events,
                double(stream.size()) / (1024.0 * 1024.0), qlonglong(chunk));
    std::printf("parse:       %8.1f ms  %12.0f events/s\n", parseS * 1e3, double(events) / parseS);
    std::printf("split lines: %8.1f ms  %12.0f lines/s (%lld lines)\n", splitS * 1e3, double(lines) / splitS,
                qlonglong(lines));
    // Both passes read the same bytes in the same chunks; 2.00 means parsing took twice as long as
    // splitting.
    std::printf("parse / split: %.2f\n", parseS / splitS);
    return 0;
}
