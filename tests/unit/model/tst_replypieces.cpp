/*
 * Checks how a message's text and its placed parts are cut into an ordered list of reply pieces,
 * and how an incoming part is merged into the message. For the pieces, a message is built from
 * text and positions, split, and turned into short tagged strings that are easy to compare.
 * Positions count UTF-16 units, so many rows deal with surrogate pairs, positions outside the text
 * and slices holding only white space.
 */
#include <limits>

#include <QTest>

#include "model/Message.h"
#include "model/ReplyPieces.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

using Placement = QPair<QString, qint64>; // part id, at

// Parts are appended in the order given, without sorting, so a row can hand over positions out of
// order or repeated and leave the ordering to the code under test.
Message messageWith(const QString& text, const QList<Placement>& placements)
{
    Message m;
    m.text = text;
    for (const auto& [id, at] : placements)
        m.parts.append(PlacedPart{CodePart{id, QStringLiteral("code")}, at});
    return m;
}

// "T:<text>" for a text piece, "P:<id>" for a part piece.
QStringList describe(const QList<ReplyPiece>& pieces)
{
    QStringList out;
    for (const ReplyPiece& piece : pieces)
        out << (piece.kind() == ReplyPiece::Kind::text ? QStringLiteral("T:") + piece.text()
                                                       : QStringLiteral("P:") + piece.part().id());
    return out;
}

// Takes up two positions in the text, so a part can be placed between its halves. The next two
// constants are those halves, used alone to form broken text.
const QString face = QString::fromUtf16(u"\U0001F600"); // two UTF-16 units
const QChar high(char16_t(0xD83D));
const QChar low(char16_t(0xDE00));
const QChar fffd(QChar::ReplacementCharacter);
constexpr qint64 maxAt = std::numeric_limits<qint64>::max();
constexpr qint64 minAt = std::numeric_limits<qint64>::min();

} // namespace

class TestReplyPieces : public QObject {
    Q_OBJECT
private slots:
    void pieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Placement>>("parts");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("text only") << "hello" << QList<Placement>{} << QStringList{"T:hello"};
        QTest::newRow("blank text only") << "  \n" << QList<Placement>{} << QStringList{};
        QTest::newRow("empty text") << "" << QList<Placement>{} << QStringList{};
        // A position beyond the text still yields its part, even when there is no text at all.
        QTest::newRow("empty text, one part") << "" << QList<Placement>{{"a", 3}} << QStringList{"P:a"};
        QTest::newRow("text kept untrimmed") << " hi\n" << QList<Placement>{} << QStringList{"T: hi\n"};
        QTest::newRow("part at 0") << "hello" << QList<Placement>{{"a", 0}} << QStringList{"P:a", "T:hello"};
        QTest::newRow("part in the middle")
            << "ab cd" << QList<Placement>{{"a", 2}} << QStringList{"T:ab", "P:a", "T: cd"};
        QTest::newRow("part at the end") << "hello" << QList<Placement>{{"a", 5}} << QStringList{"T:hello", "P:a"};
        QTest::newRow("part past the end") << "hello" << QList<Placement>{{"a", 1000}} << QStringList{"T:hello", "P:a"};
        QTest::newRow("largest at") << "hello" << QList<Placement>{{"a", maxAt}} << QStringList{"T:hello", "P:a"};
        // A position of -3 acts like 0, and sorting puts "a" before "b" although it is listed
        // second.
        QTest::newRow("negative at sorts first")
            << "hello" << QList<Placement>{{"b", 2}, {"a", -3}} << QStringList{"P:a", "T:he", "P:b", "T:llo"};
        QTest::newRow("smallest at") << "hello" << QList<Placement>{{"a", minAt}} << QStringList{"P:a", "T:hello"};
        QTest::newRow("listed out of order")
            << "abcdefgh" << QList<Placement>{{"b", 6}, {"a", 2}} << QStringList{"T:ab", "P:a", "T:cdef", "P:b", "T:gh"};
        // Parts at the same position must keep their list order, so the sort has to be stable.
        // Sorting by id as well would turn b, a into a, b.
        QTest::newRow("equal at keeps list order")
            << "abcd" << QList<Placement>{{"b", 2}, {"a", 2}} << QStringList{"T:ab", "P:b", "P:a", "T:cd"};
        // The slice from 1 to 4 holds two spaces and a line break, so it gives no piece. The rest,
        // " y", keeps its leading space because slices are dropped when blank but never trimmed.
        QTest::newRow("only white space between parts")
            << "x  \n y" << QList<Placement>{{"a", 1}, {"b", 4}} << QStringList{"T:x", "P:a", "P:b", "T: y"};
        QTest::newRow("slice starts with a line break")
            << "a\nb" << QList<Placement>{{"a", 1}} << QStringList{"T:a", "P:a", "T:\nb"};
        // The units are a, high, low, b, so position 2 falls between the halves. The cut moves
        // forward to 3, which keeps the character whole and puts the part after it.
        QTest::newRow("inside a surrogate pair")
            << "a" + face + "b" << QList<Placement>{{"a", 2}} << QStringList{"T:a" + face, "P:a", "T:b"};
        // Both positions move to 3, leaving an empty slice between the parts, which gives no
        // piece.
        QTest::newRow("two parts inside one pair")
            << "a" + face + "b" << QList<Placement>{{"a", 2}, {"b", 2}} << QStringList{"T:a" + face, "P:a", "P:b", "T:b"};
        QTest::newRow("before a surrogate pair")
            << "a" + face + "b" << QList<Placement>{{"a", 1}} << QStringList{"T:a", "P:a", "T:" + face + "b"};
        QTest::newRow("pair at the very start")
            << face + "b" << QList<Placement>{{"a", 1}} << QStringList{"T:" + face, "P:a", "T:b"};
        QTest::newRow("unpaired high surrogate")
            << "a" + QString(high) + "b" << QList<Placement>{} << QStringList{"T:a" + QString(fffd) + "b"};
        QTest::newRow("unpaired low surrogate")
            << "a" + QString(low) + "b" << QList<Placement>{} << QStringList{"T:a" + QString(fffd) + "b"};
        // The high half is the last unit and has no partner, so it becomes the replacement
        // character. Position 2 is the end of the text, and the part follows.
        QTest::newRow("high surrogate cut off by a part")
            << "a" + QString(high) << QList<Placement>{{"a", 2}} << QStringList{"T:a" + QString(fffd), "P:a"};
        // The cut moves past a low surrogate even when no high one comes before it: position 1
        // becomes 2, and the replacement character lands in the first slice.
        QTest::newRow("part on a lone low surrogate")
            << "a" + QString(low) + "b" << QList<Placement>{{"a", 1}}
            << QStringList{"T:a" + QString(fffd), "P:a", "T:b"};
        // An unpaired surrogate counts as content, so the slice is kept together with its leading
        // space.
        QTest::newRow("lone surrogate is not blank")
            << " " + QString(low) << QList<Placement>{} << QStringList{"T: " + QString(fffd)};
        // Both slices around position 3 consist of white space only, so just the part remains. The
        // check has to cover more than the ASCII spaces.
        QTest::newRow("Unicode spaces and separators are blank")
            << QString::fromUtf16(u"\u00A0\u2028\u3000\t\u000B\u000C\r\u0085\u2029\u202F")
            << QList<Placement>{{"a", 3}} << QStringList{"P:a"};
        QTest::newRow("zero-width space is not blank")
            << QString::fromUtf16(u"\u200B") << QList<Placement>{} << QStringList{QString::fromUtf16(u"T:\u200B")};
        QTest::newRow("information separator is not blank")
            << QString::fromUtf16(u"\u001C") << QList<Placement>{} << QStringList{QString::fromUtf16(u"T:\u001C")};
    }
    void pieces()
    {
        QFETCH(QString, text);
        QFETCH(QList<Placement>, parts);
        QFETCH(QStringList, expected);
        const Message m = messageWith(text, parts);
        const QList<ReplyPiece> pieces = m.replyPieces();
        QCOMPARE(describe(pieces), expected);

        // Every part exactly once, carried as it is in the message.
        qsizetype partPieces = 0;
        for (const ReplyPiece& piece : pieces) {
            if (piece.kind() != ReplyPiece::Kind::part)
                continue;
            ++partPieces;
            QVERIFY(m.parts.contains(piece.part()));
        }
        // The count is needed besides the membership check above, which would also pass if one
        // part appeared twice and another were missing.
        QCOMPARE(partPieces, m.parts.size());
    }

    void upsertPart_data()
    {
        QTest::addColumn<PlacedPart>("incoming");
        QTest::addColumn<QList<PlacedPart>>("expected");

        // These three repeat the parts that the test slot puts into its message, so a change to
        // one place must be made in the other.
        const PlacedPart a{CodePart{"a", "one"}, 1};
        const PlacedPart b{CodePart{"b", "two"}, 5};
        // Shares its id with the part before it but has another kind and position, to show what
        // happens when an id occurs twice.
        const PlacedPart bAgain{CardPart{"b"}, 9};

        const PlacedPart c{CodePart{"c", "new"}, 7};
        QTest::newRow("new id appends") << c << QList<PlacedPart>{a, b, bAgain, c};

        const PlacedPart bChanged{CodePart{"b", "changed"}, 99};
        // Only the first part with the id is replaced. It takes the new content but keeps position
        // 5, ignoring the incoming 99, and the later "b" is untouched.
        QTest::newRow("match keeps its place and at")
            << bChanged << QList<PlacedPart>{a, PlacedPart{bChanged.part, 5}, bAgain};

        // Matching goes by id alone, so a prompt part replaces a code part. The position stays 1
        // although the incoming part says 0.
        const PlacedPart aAsPrompt{PromptPart{"a"}, 0};
        QTest::newRow("other kind, same id")
            << aAsPrompt << QList<PlacedPart>{PlacedPart{aAsPrompt.part, 1}, b, bAgain};
    }
    void upsertPart()
    {
        QFETCH(PlacedPart, incoming);
        QFETCH(QList<PlacedPart>, expected);
        Message m;
        m.parts = {PlacedPart{CodePart{"a", "one"}, 1}, PlacedPart{CodePart{"b", "two"}, 5},
                   PlacedPart{CardPart{"b"}, 9}};
        m.upsertPart(incoming);
        QCOMPARE(m.parts, expected);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestReplyPieces)
#include "tst_replypieces.moc"
