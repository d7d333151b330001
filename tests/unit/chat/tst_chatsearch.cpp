// The chat search's matching rule and what is built on it.

#include <QTest>

#include "chat/ChatSearch.h"
#include "model/Parts.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::chatsearch;
using namespace ostrel::textmatch;

// Checks how a query is matched against message text, which ranges a match covers, how far down a
// message it lies and which messages of a thread are found. Matching ignores case, accents and
// character width and accepts a hit in either the raw text or the text without its markdown.
// Ranges and places refer to the raw text, so a match found through stripped markdown has no place
// of its own. Tables feed the first three tests, and the range type is registered so that lists of
// it can be a column.
Q_DECLARE_METATYPE(ostrel::textmatch::Range)

class TestChatSearch : public QObject {
    Q_OBJECT

private slots:
    void matching_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("case and accents") << "CAFE" << "un café" << true;
        QTest::newRow("accent in the query") << "café" << "CAFE" << true;
        QTest::newRow("full width") << "ＡＢＣ" << "xabcx" << true;
        QTest::newRow("full width in the text") << "abc" << "ＡＢＣ" << true;
        QTest::newRow("through bold") << "bold text" << "some **bold** text" << true;
        QTest::newRow("link text") << "see docs" << "see [docs](notes.md)" << true;
        QTest::newRow("link target, raw") << "notes.md" << "see [docs](notes.md)" << true;
        // The raw text has "](u)" between the two words, so this matches through the stripped
        // text; the row before needs the raw text, as stripping drops the target.
        QTest::newRow("across a link") << "docs here" << "[docs](u) here" << true;
        QTest::newRow("underscore stays") << "a b" << "a_b" << false;
        // An empty query matches nothing, although an empty string is contained in every text.
        QTest::newRow("empty query") << "" << "anything" << false;
        QTest::newRow("no match") << "zebra" << "horse" << false;
    }
    void matching()
    {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        QCOMPARE(textMatchesSearch(query, text), matches);
    }

    void ranges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<Range>>("ranges");
        // The search goes on after the end of a match, so the "aa" at index 1 is skipped.
        QTest::newRow("never overlapping") << "aaaa" << "aa" << QList<Range>{{0, 2}, {2, 2}};
        QTest::newRow("ranges of the text as given") << "Un CAFÉ, un café" << "cafe"
                                                    << QList<Range>{{3, 4}, {12, 4}};
        // The accent is a separate character here, so four visible letters take up five positions
        // and the range has to include the mark.
        QTest::newRow("decomposed accent kept in the range") << QString::fromUtf8("cafe\u0301!") << "café"
                                                             << QList<Range>{{0, 5}};
        QTest::newRow("full width") << "ＡＢＣ abc" << "abc" << QList<Range>{{0, 3}, {4, 3}};
        QTest::newRow("none") << "abc" << "x" << QList<Range>{};
        QTest::newRow("empty query") << "abc" << "" << QList<Range>{};
    }
    void ranges()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QList<Range>, ranges);
        QCOMPARE(matchRanges(text, query), ranges);
    }

    void place_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wraps");
        QTest::addColumn<double>("place");
        const QString ten = QStringLiteral("l1\nl2\nneedle\nl4\nl5\nl6\nl7\nl8\nl9\nlast");
        QTest::newRow("third of ten lines") << "needle" << ten << false << 0.2;
        QTest::newRow("last of ten lines") << "last" << ten << false << 0.9;
        QTest::newRow("one line") << "needle" << "a needle" << false << 0.0;
        // The raw second line has ** inside the phrase, so no line can be named and the place
        // falls back to 0.
        QTest::newRow("only in the stripped text") << "bold text" << "a\nsome **bold** text" << false << 0.0;
        QTest::newRow("empty query") << "" << ten << false << 0.0;
        // Wrapped text counts 60 characters a line.
        QTest::newRow("wrapped") << "needle" << QString(120, u'x') + " needle " + QString(110, u'y') << true
                                 << 2.0 / 4.0;
    }
    void place()
    {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(bool, wraps);
        QFETCH(double, place);
        QCOMPARE(searchMatchPlace(query, text, wraps), place);
    }

    void strippedText()
    {
        // Bold, code and strike marks and link targets go, while underscores, # and > stay, which
        // is why "a b" does not find "a_b".
        QCOMPARE(strippedSearchText(QStringLiteral("**a** `b` ~~c~~ [d](e) _f_ #g >h")),
                 QStringLiteral("a b c d _f_ #g >h"));
    }

    // The local search looks at the text, the files and every kind of part.
    void localSearch()
    {
        QList<Message> thread;
        // The setter is a generic parameter because every lambda passed in has its own type.
        // Messages are appended in call order, and the results below are expected in that order.
        const auto add = [&](const QString& id, auto setUp) {
            Message m;
            m.id = id;
            setUp(m);
            thread.append(m);
        };
        add("text", [](Message& m) { m.text = QStringLiteral("A **Needle** here"); });
        add("file", [](Message& m) { m.attachments.append(FileAttachment{QStringLiteral("f"), QStringLiteral("needle.png"), {}, 1, {}}); });
        add("none", [](Message& m) { m.text = QStringLiteral("hay"); });
        add("code", [](Message& m) { m.parts.append(PlacedPart{CodePart{QStringLiteral("c"), QStringLiteral("grep needle"), {}, {}}, 0}); });
        // The words "no answer" are not set anywhere here: the search below has to derive them
        // from the expired state.
        add("expired", [](Message& m) {
            PromptPart prompt;
            prompt.title = QStringLiteral("Go?");
            prompt.state = PromptPart::State::expired;
            m.parts.append(PlacedPart{prompt, 0});
        });
        // Space and line breaks around the query are trimmed before matching; a query of blanks
        // alone, as in the last check, finds nothing.
        QCOMPARE(messagesMatchingSearch(QStringLiteral("  needle\n"), thread),
                 QStringList({"text", "file", "code"}));
        QCOMPARE(messagesMatchingSearch(QStringLiteral("no answer"), thread), QStringList({"expired"}));
        QCOMPARE(messagesMatchingSearch(QStringLiteral("   "), thread), QStringList());
    }
};

OSTREL_TEST_GUILESS_MAIN(TestChatSearch)
#include "tst_chatsearch.moc"
