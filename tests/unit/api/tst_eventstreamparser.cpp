/*
 * Feeds server-sent event bytes to EventStreamParser and compares the events it gives with
 * hand-written ones. Each transcript is replayed whole, cut at each position and byte by byte,
 * because the parser must keep its state between calls when lines, CRLF pairs or characters are
 * split. The last test covers the size limit, beyond which feed returns false and the parser stays
 * failed. Completed events are appended to a list that the caller owns.
 */
#include <limits>

#include <QTest>

#include "api/EventStreamParser.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

using Events = QList<ServerEvent>;

// Leaving out the id means an event that carries none, which is different from an id of 0.
ServerEvent ev(const char* name, QByteArray data, std::optional<qint64> id = std::nullopt)
{
    return ServerEvent{QString::fromUtf8(name), std::move(data), id};
}

// Runs one fresh parser over the bytes, split at the given offsets. The offsets must ascend and
// stay within the bytes, because each piece is sliced from the last cut to the next. The result of
// feed is ignored, so a failure shows only as missing events.
Events feedInPieces(const QByteArray& bytes, QList<qsizetype> cuts)
{
    EventStreamParser parser;
    Events out;
    qsizetype at = 0;
    // The end is added as the last cut, so an empty list feeds everything in one piece. The list
    // is taken by value, which leaves the caller's copy alone.
    cuts.append(bytes.size());
    for (qsizetype cut : cuts) {
        parser.feed(QByteArrayView(bytes).sliced(at, cut - at), out);
        at = cut;
    }
    return out;
}

} // namespace

class TestEventStreamParser : public QObject {
    Q_OBJECT
private slots:
    void transcripts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Events>("expected");

        QTest::newRow("two data lines join with a line feed")
            << QByteArray("data: a\ndata: b\n\n") << Events{ev("message", "a\nb")};
        QTest::newRow("name and id") << QByteArray("event: message.upsert\nid: 42\ndata: {}\n\n")
                                     << Events{ev("message.upsert", "{}", 42)};
        QTest::newRow("no space after the colon") << QByteArray("data:x\n\n") << Events{ev("message", "x")};
        // Of the two spaces after the colon the second belongs to the data.
        QTest::newRow("only one leading space is removed")
            << QByteArray("data:  x\n\n") << Events{ev("message", " x")};
        QTest::newRow("comments and unknown fields change nothing")
            << QByteArray(": hello\nretry: 10\ndata: x\n: again\n\n") << Events{ev("message", "x")};
        // The first blank line has a name but no data, so it gives no event, and it clears the
        // name. The next event is therefore a plain "message", not "lost".
        QTest::newRow("a blank line forgets a name without data")
            << QByteArray("event: lost\n\ndata: x\n\n") << Events{ev("message", "x")};
        QTest::newRow("an empty name reads as message") << QByteArray("event:\ndata: x\n\n")
                                                        << Events{ev("message", "x")};
        QTest::newRow("empty id") << QByteArray("id:\ndata: x\n\n") << Events{ev("message", "x")};
        QTest::newRow("id that is no integer") << QByteArray("id: 4x\ndata: x\n\n") << Events{ev("message", "x")};
        // One space is removed as for other fields, which leaves " 4". That is not an integer, so
        // the event has no id.
        QTest::newRow("id with a space too many") << QByteArray("id:  4\ndata: x\n\n")
                                                  << Events{ev("message", "x")};
        QTest::newRow("negative and signed ids") << QByteArray("id: -7\ndata: a\n\nid: +5\ndata: b\n\n")
                                                 << Events{ev("message", "a", -7), ev("message", "b", 5)};
        QTest::newRow("a lone sign is no id") << QByteArray("id: -\ndata: x\n\n") << Events{ev("message", "x")};
        // Both ends of the range are valid ids. The row after this one is one past the upper end
        // and must give no id, not a wrapped or clamped number.
        QTest::newRow("id at the limits of 64 bits")
            << QByteArray("id: 9223372036854775807\ndata: a\n\nid: -9223372036854775808\ndata: b\n\n")
            << Events{ev("message", "a", std::numeric_limits<qint64>::max()),
                      ev("message", "b", std::numeric_limits<qint64>::min())};
        QTest::newRow("id past 64 bits") << QByteArray("id: 9223372036854775808\ndata: x\n\n")
                                         << Events{ev("message", "x")};
        // "nope" is no id, and it clears the 1 before it instead of being skipped.
        QTest::newRow("a later id line replaces the earlier")
            << QByteArray("id: 1\nid: nope\ndata: x\n\n") << Events{ev("message", "x")};
        QTest::newRow("the id is not carried to the next event")
            << QByteArray("id: 3\ndata: a\n\ndata: b\n\n") << Events{ev("message", "a", 3), ev("message", "b")};
        QTest::newRow("data without a colon is an empty line") << QByteArray("data\n\n") << Events{ev("message", "")};
        // The three values are empty, "b" and empty. Joined with line feeds they give "\nb\n", so
        // the empty ones at the edges still count.
        QTest::newRow("empty data lines are kept") << QByteArray("data:\ndata: b\ndata:\n\n")
                                                   << Events{ev("message", "\nb\n")};
        QTest::newRow("CRLF reads like LF") << QByteArray("event: e\r\nid: 1\r\ndata: x\r\n\r\n")
                                            << Events{ev("e", "x", 1)};
        // The carriage return is dropped from the middle of the line, which leaves "ab". The
        // "\r\n" after it then reads as the blank line that ends the event.
        QTest::newRow("a lone CR does not end a line") << QByteArray("data: a\rb\n\r\n")
                                                       << Events{ev("message", "ab")};
        QTest::newRow("a CR inside the field name is dropped") << QByteArray("da\rta: x\n\n")
                                                               << Events{ev("message", "x")};
        // "Data" is an unknown field, so the first block has no data and gives no event. "Event"
        // is ignored as well, so the second block keeps the default name.
        QTest::newRow("field names are case-sensitive") << QByteArray("Data: x\n\nEvent: e\ndata: y\n\n")
                                                        << Events{ev("message", "y")};
        // The stray byte in the name and the cut-off character in the data each become one U+FFFD,
        // written here as its bytes EF BF BD.
        QTest::newRow("invalid UTF-8 becomes U+FFFD") << QByteArray("event: n\xff\ndata: a\xc3\n\n")
                                                      << Events{ev("n\xef\xbf\xbd", "a\xef\xbf\xbd")};
        QTest::newRow("multi-byte text passes unchanged")
            << QByteArray("data: caf\xc3\xa9 \xe2\x80\xa6\n\n") << Events{ev("message", "caf\xc3\xa9 \xe2\x80\xa6")};
        // The second event has its data but no blank line, so it stays pending in the parser and
        // is not handed out at the end of input.
        QTest::newRow("an event without its blank line is not given")
            << QByteArray("data: a\n\ndata: b\n") << Events{ev("message", "a")};
        QTest::newRow("bytes after the last line feed are not a line")
            << QByteArray("data: a\n\ndata: b\n\ndata: c") << Events{ev("message", "a"), ev("message", "b")};
    }

    // Every transcript gives the same events however its bytes are cut.
    void transcripts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Events, expected);

        QCOMPARE(feedInPieces(bytes, {}), expected);
        // The cuts at 0 and at the full size make one piece empty, so feeding no bytes must change
        // nothing.
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut)
            QCOMPARE(feedInPieces(bytes, {cut}), expected);
        // Cuts from 1 to size - 1, with the end added by the helper, give pieces of one byte. This
        // splits each CRLF and each multi-byte character.
        QList<qsizetype> everyByte;
        for (qsizetype i = 1; i < bytes.size(); ++i)
            everyByte.append(i);
        QCOMPARE(feedInPieces(bytes, everyByte), expected);
    }

    // Each block uses its own parser, since a failed one cannot be used again.
    void lineLimit()
    {
        const QByteArray prefix = "data: ";
        // The six bytes of "data: " count towards the line, so the filler is shorter by that much
        // and the line is exactly at the limit. It has no line feed yet.
        const QByteArray atLimit = prefix + QByteArray(kMaxEventLineBytes - prefix.size(), 'x');

        {
            EventStreamParser parser;
            Events out;
            QVERIFY(parser.feed(atLimit, out));
            // The first line feed ends the long line and the second is the blank line that gives
            // the event.
            QVERIFY(parser.feed("\r\n\n", out)); // carriage returns do not count
            QCOMPARE(out.size(), 1);
            QCOMPARE(out.first().data.size(), kMaxEventLineBytes - prefix.size());
        }
        {
            // One byte more, arriving apart, fails the parser for good.
            EventStreamParser parser;
            Events out;
            QVERIFY(parser.feed(atLimit, out));
            QVERIFY(!parser.feed("y", out));
            QVERIFY(parser.failed());
            // These bytes would complete the pending event and add another, but a failed parser
            // takes nothing more and gives no events.
            QVERIFY(!parser.feed("\n\ndata: z\n\n", out));
            QVERIFY(out.isEmpty());
        }
        {
            // Many short data lines may not add up to more than one long one.
            EventStreamParser parser;
            Events out;
            // A line is half the limit plus the prefix, so neither is too long by itself. The
            // second one fails because the data of one event is counted together.
            const QByteArray half = prefix + QByteArray(kMaxEventLineBytes / 2, 'x') + '\n';
            QVERIFY(parser.feed(half, out));
            QVERIFY(!parser.feed(half, out));
            QVERIFY(parser.failed());
            QVERIFY(!parser.feed("\n", out));
            QVERIFY(out.isEmpty());
        }
        {
            // The limit counts the data as kept: each bad byte becomes the
            // three of U+FFFD, so a line of half the limit keeps more than it.
            EventStreamParser parser;
            Events out;
            // The blank line arrives in the same feed, yet the event is not given, not even
            // shortened.
            const QByteArray bad = prefix + QByteArray(kMaxEventLineBytes / 2, '\xff') + "\n\n";
            QVERIFY(!parser.feed(bad, out));
            QVERIFY(parser.failed());
            QVERIFY(out.isEmpty());
        }
        {
            // A third of the limit in bad bytes still fits once replaced.
            EventStreamParser parser;
            Events out;
            const QByteArray bad = prefix + QByteArray(kMaxEventLineBytes / 3, '\xff') + "\n\n";
            QVERIFY(parser.feed(bad, out));
            QCOMPARE(out.size(), 1);
            // The division rounds down, so the size is the largest multiple of three within the
            // limit: a limit of 100 would give 99. With the six prefix bytes it would be over, so
            // the kept data is counted without them.
            QCOMPARE(out.first().data.size(), kMaxEventLineBytes / 3 * 3);
        }
    }
};

OSTREL_TEST_GUILESS_MAIN(TestEventStreamParser)
#include "tst_eventstreamparser.moc"
