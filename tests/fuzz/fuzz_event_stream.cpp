// The event-stream parser under arbitrary bytes and arbitrary cuts.
//
// The first byte of the input picks how the rest is cut into pieces; the rest
// is the stream. The parser must give the same events whether it reads the
// stream in one piece or in many, and those events must be what a plain
// line-by-line reading of the same bytes gives.

#include <charconv>
#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

#include "api/EventStreamParser.h"
#include "FuzzSupport.h"

using namespace ostrel;

namespace {

// The stream's rules read the slow, obvious way: carriage returns gone, then
// one line at a time.
std::optional<qint64> referenceId(QByteArrayView text)
{
    if (text.startsWith('+')) {
        text = text.sliced(1);
        if (text.isEmpty() || text.front() == '-')
            return std::nullopt;
    }
    qint64 value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.isEmpty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

QList<ServerEvent> referenceEvents(QByteArray stream)
{
    stream.replace('\r', QByteArray());
    QList<ServerEvent> out;
    QString name;
    QByteArray data;
    bool hasData = false;
    std::optional<qint64> id;
    qsizetype at = 0;
    for (;;) {
        const qsizetype lf = stream.indexOf('\n', at);
        if (lf < 0)
            break; // an unfinished line is not read yet
        const QByteArrayView line = QByteArrayView(stream).sliced(at, lf - at);
        at = lf + 1;
        if (line.isEmpty()) {
            if (hasData)
                out.append(ServerEvent{name.isEmpty() ? QStringLiteral("message") : name, data, id});
            name.clear();
            data.clear();
            hasData = false;
            id.reset();
            continue;
        }
        if (line.startsWith(':'))
            continue;
        const qsizetype colon = line.indexOf(':');
        const QByteArrayView field = colon < 0 ? line : line.first(colon);
        QByteArrayView value = colon < 0 ? QByteArrayView() : line.sliced(colon + 1);
        if (value.startsWith(' '))
            value = value.sliced(1);
        if (field == "event") {
            name = QString::fromUtf8(value);
        } else if (field == "data") {
            if (hasData)
                data.append('\n');
            data.append(QString::fromUtf8(value).toUtf8());
            hasData = true;
        } else if (field == "id") {
            id = referenceId(value);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray stream(reinterpret_cast<const char*>(bytes) + 1, qsizetype(size - 1));

    EventStreamParser whole;
    QList<ServerEvent> atOnce;
    fuzz::check(whole.feed(stream, atOnce), "a short stream fails the parser");

    EventStreamParser pieces;
    QList<ServerEvent> inPieces;
    fuzz::Cuts cuts(bytes[0]);
    const std::size_t most = 1 + bytes[0] % 32;
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype n = std::min<qsizetype>(qsizetype(cuts.next(most)), stream.size() - at);
        fuzz::check(pieces.feed(QByteArrayView(stream).sliced(at, n), inPieces), "a short piece fails the parser");
        at += n;
    }
    fuzz::check(inPieces == atOnce, "cutting the stream changed its events");

    for (const ServerEvent& event : atOnce) {
        fuzz::check(!event.name.isEmpty(), "an event without a name");
        fuzz::check(QByteArrayView(event.data).isValidUtf8(), "event data that is not UTF-8");
        fuzz::check(!event.data.contains('\r') && !event.name.contains(u'\r') && !event.name.contains(u'\n'),
                    "a line end inside a name or a carriage return in data");
    }
    fuzz::check(atOnce == referenceEvents(stream), "the events differ from a line-by-line reading");
    return 0;
}
