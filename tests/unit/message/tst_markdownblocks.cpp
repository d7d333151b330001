/*
 * Checks how text becomes Markdown blocks, in three ways. A table compares MarkdownBlock::parse
 * with one printed line per block; random growing texts check that MarkdownParse::extend gives the
 * blocks a whole parse would; and the cache tests watch the counters of MarkdownCache to see when
 * it parses, what it holds and what it drops. describe turns blocks into comparable strings for
 * all three, with visible marking line ends so that a mismatch can be read.
 */
#include <QRandomGenerator>
#include <QTest>

#include "message/MarkdownBlock.h"
#include "message/MarkdownCache.h"
#include "message/MarkdownParse.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// One line per block: "P:text", "H2:text", "C(lang):text" / "C:text", "Q:text",
// "L:marker level text;…", "T:a|b / c|d", "R". Line feeds show as "⏎", CRs as "␍".
QString visible(QString s)
{
    return s.replace(u'\n', u'⏎').replace(u'\r', u'␍');
}

QStringList describe(const QList<MarkdownBlock>& blocks)
{
    QStringList out;
    for (const MarkdownBlock& b : blocks) {
        switch (b.kind) {
        case MarkdownBlock::Kind::paragraph:
            out << "P:" + visible(b.text);
            break;
        case MarkdownBlock::Kind::heading:
            // The text is appended after arg has run, so a percent sign in a heading is never
            // taken for a placeholder.
            out << QStringLiteral("H%1:").arg(b.level) + visible(b.text);
            break;
        case MarkdownBlock::Kind::code:
            // No language and an empty language print differently, "C:" against "C():", so the
            // rows can tell whether the optional was set.
            out << (b.language ? "C(" + *b.language + "):" : QStringLiteral("C:")) + visible(b.text);
            break;
        case MarkdownBlock::Kind::quote:
            out << "Q:" + visible(b.text);
            break;
        case MarkdownBlock::Kind::list: {
            QStringList items;
            for (const MarkdownItem& item : b.items)
                items << QStringLiteral("%1 %2 %3").arg(item.marker).arg(item.level).arg(visible(item.text));
            out << "L:" + items.join(u';');
            break;
        }
        case MarkdownBlock::Kind::table: {
            // The header is the first printed row, so a table without body rows is just "T:" and
            // its header cells.
            QStringList rows{b.header.join(u'|')};
            for (const QStringList& row : b.rows)
                rows << row.join(u'|');
            out << "T:" + rows.join(QStringLiteral(" / "));
            break;
        }
        case MarkdownBlock::Kind::rule:
            out << QStringLiteral("R");
            break;
        }
    }
    return out;
}

} // namespace

class TestMarkdownBlocks : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("blocks");

        // Lines and paragraphs
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("blank lines only") << "\n  \n\t\n" << QStringList{};
        QTest::newRow("CR LF as LF") << "a\r\nb\r\n\r\nc" << QStringList{"P:a⏎b", "P:c"};
        // A CR counts as part of a line end only when an LF follows; alone it is an ordinary
        // character of the line.
        QTest::newRow("lone CR stays") << "a\rb\nc" << QStringList{"P:a␍b⏎c"};
        QTest::newRow("paragraph lines as written") << "  one  \n two\t" << QStringList{"P:  one  ⏎ two\t"};
        QTest::newRow("blank line splits") << "a\n\nb" << QStringList{"P:a", "P:b"};

        // Fences
        QTest::newRow("fence with language") << "```swift\nlet a = 1\n  b\n```" << QStringList{"C(swift):let a = 1⏎  b"};
        QTest::newRow("fence alone at the end") << "```" << QStringList{"C:"};
        // A fence is three characters, so the fourth backtick becomes the language, and the line
        // of three at the end does close the block.
        QTest::newRow("four backticks") << "````\nx\n```" << QStringList{"C(`):x"};
        // Only the character that opened the fence can close it, so backticks inside tildes are
        // code.
        QTest::newRow("backticks inside tildes") << "~~~\n```\nx\n~~~\ny" << QStringList{"C:```⏎x", "P:y"};
        QTest::newRow("unclosed fence") << "a\n```py\n# no heading\n- no list" << QStringList{"P:a", "C(py):# no heading⏎- no list"};
        // What follows the closing marks on their line is dropped: "trailing" appears in no block.
        QTest::newRow("closing line with more text") << "```\nx\n```  trailing\ny" << QStringList{"C:x", "P:y"};
        // Three spaces before either fence are allowed and the language is trimmed, but the code
        // line keeps its own leading space.
        QTest::newRow("indented fence") << "   ~~~ sh \n ls\n   ~~~" << QStringList{"C(sh): ls"};

        // Headings
        QTest::newRow("heading levels") << "# One\n###### Six" << QStringList{"H1:One", "H6:Six"};
        QTest::newRow("trailing hashes kept") << "## Title ##" << QStringList{"H2:Title ##"};
        QTest::newRow("indented heading") << "   ### Three" << QStringList{"H3:Three"};
        QTest::newRow("hash then text") << "#tag" << QStringList{"P:#tag"};
        QTest::newRow("seven hashes") << "####### x" << QStringList{"P:####### x"};
        // The hashes need a space after them; a tab does not make a heading.
        QTest::newRow("hash and tab") << "#\tx" << QStringList{"P:#\tx"};
        QTest::newRow("hashes alone") << "###" << QStringList{"P:###"};
        // The combining accent joins the hash into one visible character, which is no longer a
        // hash, even though the first code unit still is.
        QTest::newRow("accent on the hash") << QString::fromUtf16(u"#\u0301 x") << QStringList{QString::fromUtf16(u"P:#\u0301 x")};
        QTest::newRow("heading ends a paragraph") << "text\n# H" << QStringList{"P:text", "H1:H"};

        // Rules
        QTest::newRow("paragraph then rule") << "text\n---" << QStringList{"P:text", "R"};
        // This line also starts like a bullet, so the rule has to be tried before the list. Plus
        // signs are no rule marks, which leaves "+ + +" a bullet with the text "+ +".
        QTest::newRow("spaced stars") << "* * *" << QStringList{"R"};
        QTest::newRow("underscores") << "___" << QStringList{"R"};
        QTest::newRow("two dashes") << "--" << QStringList{"P:--"};
        QTest::newRow("mixed marks") << "-*-" << QStringList{"P:-*-"};
        QTest::newRow("plus signs are a bullet") << "+ + +" << QStringList{"L:• 0 + +"};

        // Quotes
        QTest::newRow("quote then paragraph") << "> a\n>b\nc" << QStringList{"Q:a⏎b", "P:c"};
        QTest::newRow("nested marker stays") << ">> deep" << QStringList{"Q:> deep"};
        QTest::newRow("blank ends quote") << "> a\n\n> b" << QStringList{"Q:a", "Q:b"};

        // Tables
        QTest::newRow("table with longer row")
            << "| A | B |\n|:--|--:|\n| 1 | 2 | 3 |\nafter" << QStringList{"T:A|B / 1|2|3", "P:after"};
        QTest::newRow("table ends at blank") << "a|b\n-|-\nc|d\n\ne|f" << QStringList{"T:a|b / c|d", "P:e|f"};
        // A separator row needs a bar of its own; without one the dashes are a rule and the line
        // above stays a paragraph.
        QTest::newRow("separator without bar") << "a | b\n---" << QStringList{"P:a | b", "R"};
        QTest::newRow("bar on last line") << "x\na | b" << QStringList{"P:x⏎a | b"};
        // The table is tried before the list, so the "- " stays in the first header cell.
        QTest::newRow("table beats bullet") << "- a | b\n--|--" << QStringList{"T:- a|b"};
        QTest::newRow("escaped bar still splits") << "a\\|b|c\n-|-" << QStringList{"T:a\\|b|c"};
        QTest::newRow("empty cells") << "||\n|-|" << QStringList{"T:"};

        // Lists
        QTest::newRow("bullets across a blank") << "- a\n\n* b" << QStringList{"L:• 0 a;• 0 b"};
        QTest::newRow("list then paragraph") << "- a\n\ntext" << QStringList{"L:• 0 a", "P:text"};
        // The continuation is trimmed on both sides and joined to the item with a line feed; the
        // unindented line after it ends the list.
        QTest::newRow("continuation line") << "- a\n   more  \ntext" << QStringList{"L:• 0 a⏎more", "P:text"};
        QTest::newRow("unindented line ends list") << "- a\ntext" << QStringList{"L:• 0 a", "P:text"};
        // Outside a list a heading or fence may be indented this far, but under an item the
        // indented line is the item's text.
        QTest::newRow("indented lookalikes are text") << "- a\n  # h\n  > q\n  ```" << QStringList{"L:• 0 a⏎# h⏎> q⏎```"};
        // Within a list the bullet wins over the rule, the reverse of the order for a line that
        // stands alone.
        QTest::newRow("spaced dashes inside a list") << "- a\n- - -" << QStringList{"L:• 0 a;• 0 - -"};
        // The bracket is shown as a dot, so both ways of writing a number give the same marker.
        QTest::newRow("ordered with paren") << "1) one\n2. two" << QStringList{"L:1. 0 one;2. 0 two"};
        QTest::newRow("year") << "2024. was a year" << QStringList{"L:2024. 0 was a year"};
        QTest::newRow("nine digits") << "123456789. x" << QStringList{"L:123456789. 0 x"};
        // Nine digits are the limit for a list number; a longer one leaves the line a paragraph.
        QTest::newRow("ten digits") << "1234567890. x" << QStringList{"P:1234567890. x"};
        QTest::newRow("number then text") << "3.x" << QStringList{"P:3.x"};
        QTest::newRow("other digits") << QString::fromUtf16(u"\u0663. three") << QStringList{QString::fromUtf16(u"L:\u0663. 0 three")};
        // One space after the box is taken away and the second stays, hence the two spaces before
        // "open".
        QTest::newRow("tasks") << "- [x] done\n- [X] Done\n- [ ]  open" << QStringList{"L:☑ 0 done;☑ 0 Done;☐ 0  open"};
        QTest::newRow("box without space") << "- [x]" << QStringList{"L:• 0 [x]"};
        QTest::newRow("ordered keeps box") << "1. [x] a" << QStringList{"L:1. 0 [x] a"};
        // Two spaces give level 1 and a tab level 2. Ten spaces would be level 5 at two a level,
        // but the result stops at 4.
        QTest::newRow("levels") << "- a\n  - b\n\t- c\n          - d" << QStringList{"L:• 0 a;• 1 b;• 2 c;• 4 d"};
        QTest::newRow("bullet and space only") << "- " << QStringList{"L:• 0 "};
        QTest::newRow("bullet alone") << "-" << QStringList{"P:-"};
        QTest::newRow("list interrupts paragraph") << "text\n- a" << QStringList{"P:text", "L:• 0 a"};
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, blocks);
        QCOMPARE(describe(MarkdownBlock::parse(text)), blocks);
    }

    void lineTests()
    {
        QCOMPARE(MarkdownBlock::fenceOf(u"````"), std::optional(QLatin1StringView("```")));
        QCOMPARE(MarkdownBlock::fenceOf(u"~~"), std::nullopt);
        // An empty line has one empty cell, not zero cells, so code that reads the first cell
        // finds one.
        QCOMPARE(MarkdownBlock::tableCells(u""), QStringList{QString()});
        QCOMPARE(MarkdownBlock::tableCells(u"| a |b|"), (QStringList{"a", "b"}));
        // A no-break space and even a line feed may stand between the marks.
        QVERIFY(MarkdownBlock::isRule(QString::fromUtf16(u"-\u00a0-\n-")));
        QVERIFY(!MarkdownBlock::isTableSeparator(u"|--x|"));
    }

    // A text that grows piece by piece, parsed from its last open block on
    // each time, gives the blocks of a whole parse: pieces that open, close
    // and continue every kind of block, cut at any point.
    void growingTextParsesAsWhole()
    {
        // A lone "\r" and a lone "\n" are both here, so a CR LF can arrive in two steps: the CR
        // first ends the held text as a character and then turns into half of a line end.
        const QStringList pieces{
            "word",  " ",   "  ",    "\n",  "\n\n", "\r",   "\r\n", "\t",   "- ",   "* ",   "+ ",  "1. ",
            "12) ",  "[ ] ", "[x] ", "```",  "~~~",   "```sh", "> ",   "# ",   "### ", "####### ", "---", "***",
            "_",     "-",   "|",     "a | b", "|---|", "-|-",  ":--:", "`x`",  "**b**", "é",   "\U0001F600",
        };
        // The seed is fixed, so a failing text comes up again in the next run.
        QRandomGenerator random(33);
        for (int round = 0; round < 300; ++round) {
            QString text = pieces[random.bounded(int(pieces.size()))];
            MarkdownParse growing = MarkdownParse::of(text);
            for (int step = 0; step < 40; ++step) {
                const int taken = 1 + random.bounded(3);
                for (int k = 0; k < taken; ++k)
                    text += pieces[random.bounded(int(pieces.size()))];
                QVERIFY(growing.extend(text));
                // The blocks are compared whole, not by their printed form. If they differ in a
                // field describe leaves out, the QCOMPARE passes and QFAIL still reports the text.
                if (growing.blocks() != MarkdownBlock::parse(text)) {
                    QCOMPARE(describe(growing.blocks()), describe(MarkdownBlock::parse(text)));
                    QFAIL(qPrintable("blocks differ for " + visible(text)));
                }
            }
        }
        // Only a longer text that starts with the held one is taken.
        MarkdownParse parse = MarkdownParse::of(QStringLiteral("- a"));
        QVERIFY(!parse.extend(QStringLiteral("- b and more")));
        // The same text again is refused too: extend wants at least one more character. The next
        // line shows that a refusal leaves the held blocks as they were.
        QVERIFY(!parse.extend(QStringLiteral("- a")));
        QCOMPARE(describe(parse.blocks()), QStringList{"L:• 0 a"});
    }

    void cacheParsesOnceAndSharesResults()
    {
        MarkdownCache cache(100);
        const auto first = cache.blocks(QStringLiteral("# a"));
        QCOMPARE(cache.blocks(QStringLiteral("# a")), first);
        QCOMPARE(cache.parses(), 1);
        // The key is the exact text. The extra line feed changes no block, yet it costs a second
        // parse and an entry of its own.
        cache.blocks(QStringLiteral("# a\n"));
        QCOMPARE(cache.parses(), 2);
        QCOMPARE(cache.totalCost(), 3 + 4);
    }

    void cacheEvictsByCostAndKeepsHandedOutResults()
    {
        MarkdownCache cache(10);
        const auto held = cache.blocks(QStringLiteral("é é")); // 5 bytes
        cache.blocks(QStringLiteral("abcd"));
        // 5 + 4 + 3 is over the limit of 10. Dropping the first entry leaves 4 + 3 = 7, and the
        // held result must outlive its entry.
        cache.blocks(QStringLiteral("# a"));                   // 12 bytes: the oldest goes
        QCOMPARE(cache.count(), 2);
        QCOMPARE(cache.totalCost(), 7);
        QCOMPARE(describe(*held), QStringList{"P:é é"});

        // A hit makes an entry the newest.
        cache.blocks(QStringLiteral("abcd"));
        // The hit just before made "# a" the oldest. Adding 5 to the 7 held gives 12, so "# a"
        // goes and 9 remain; "abcd" is then found without a parse.
        cache.blocks(QStringLiteral("xyz12"));
        QCOMPARE(cache.count(), 2);
        const qsizetype parses = cache.parses();
        cache.blocks(QStringLiteral("abcd"));
        QCOMPARE(cache.parses(), parses);

        // A text dearer than the whole cache is parsed and not kept.
        QCOMPARE(describe(*cache.blocks(QStringLiteral("a long paragraph"))), QStringList{"P:a long paragraph"});
        // The 16-byte text must not push out the two entries on its way through.
        QCOMPARE(cache.count(), 2);
    }

    void costCountsUtf8()
    {
        // Cost is in UTF-8 bytes, 10 here, while the QString has 5 code units because the last
        // character takes a surrogate pair.
        QCOMPARE(MarkdownCache::costOf(QString::fromUtf16(u"aé€\U0001F600")), 1 + 2 + 3 + 4);
    }
};

OSTREL_TEST_APPLESS_MAIN(TestMarkdownBlocks)
#include "tst_markdownblocks.moc"
