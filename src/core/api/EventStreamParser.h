#pragma once
// Turns the bytes of a server-sent event stream into events.
//
// Lines end at a line feed; a carriage return is dropped wherever it stands
// and never ends a line. A blank line ends an event; fields are "event",
// "data" and "id" (exact letter case), anything else and comment lines (":")
// are ignored. Invalid UTF-8 becomes U+FFFD. One line may hold at most
// kMaxEventLineBytes, and so may the joined data of one event as kept (after
// that replacement, which can triple a line's size); more fails the
// parser for good, so a server cannot make us hold an endless line or an
// event of endless data lines.
//
// A plain value owned by one reader; not shared between threads.

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace ostrel {

inline constexpr qsizetype kMaxEventLineBytes = 16 * 1024 * 1024;

struct ServerEvent {
    QString name;              // "message" when the stream named none
    QByteArray data;           // the data lines joined with "\n", UTF-8
    std::optional<qint64> id;  // none when absent, empty or not an integer

    bool operator==(const ServerEvent&) const = default;
};

class EventStreamParser {
public:
    // `maxBytes` bounds a line and an event's data; smaller only in tests.
    explicit EventStreamParser(qsizetype maxBytes = kMaxEventLineBytes);

    // Reads `bytes`, appending each completed event to `out`. Gives false once
    // a line or an event's data went over the limit; the parser then reads
    // nothing more.
    bool feed(QByteArrayView bytes, QList<ServerEvent>& out);

    bool failed() const { return m_failed; }

    // Applies one line (without its line end) to the event being built; gives
    // the event a blank line completes.
    std::optional<ServerEvent> parseLine(QByteArrayView line);

private:
    qsizetype m_max;
    QByteArray m_line;
    QString m_name;
    // Streams repeat a handful of names; the last one is kept decoded and shared.
    QByteArray m_lastNameBytes;
    QString m_lastName;
    QByteArray m_data;
    bool m_hasData = false;
    std::optional<qint64> m_id;
    bool m_failed = false;
};

} // namespace ostrel
