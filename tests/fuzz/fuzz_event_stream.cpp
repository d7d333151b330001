// The event-stream parser under arbitrary bytes and arbitrary cuts.
//
// The first byte of the input picks how the rest is cut into pieces; the rest
// is the stream. The parser must give the same events whether it reads the
// stream in one piece or in many, and those events must be what a plain
// line-by-line reading of the same bytes gives. A second parser with a small
// limit must fail exactly where the plain reading first meets a line, or an
// event's data as kept, longer than that limit.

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

// Small enough for a short input to reach it, with bad bytes tripling.
constexpr qsizetype kSmallLimit = 64;

struct Reference {
    QList<ServerEvent> events;
    bool failed = false;
};

// With `limit` 0 nothing is too long.
Reference referenceEvents(QByteArray stream, qsizetype limit = 0)
{
    stream.replace('\r', QByteArray());
    Reference result;
    QList<ServerEvent>& out = result.events;
    QString name;
    QByteArray data;
    bool hasData = false;
    std::optional<qint64> id;
    qsizetype at = 0;
    for (;;) {
        const qsizetype lf = stream.indexOf('\n', at);
        if (lf < 0) {
            // An unfinished line is not read yet, but is held.
            result.failed = limit > 0 && stream.size() - at > limit;
            break;
        }
        const QByteArrayView line = QByteArrayView(stream).sliced(at, lf - at);
        if (limit > 0 && line.size() > limit) {
            result.failed = true;
            break;
        }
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
            if (limit > 0 && data.size() > limit) {
                result.failed = true;
                break;
            }
        } else if (field == "id") {
            id = referenceId(value);
        }
    }
    return result;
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
    fuzz::check(atOnce == referenceEvents(stream).events, "the events differ from a line-by-line reading");

    EventStreamParser small(kSmallLimit);
    QList<ServerEvent> limited;
    const bool fine = small.feed(stream, limited);
    const Reference expected = referenceEvents(stream, kSmallLimit);
    fuzz::check(fine != expected.failed && small.failed() == expected.failed,
                "the limit failed the parser at the wrong point");
    fuzz::check(limited == expected.events, "the events before the limit differ");
    for (const ServerEvent& event : limited)
        fuzz::check(event.data.size() <= kSmallLimit, "an event keeps more data than the limit");
    return 0;
}
