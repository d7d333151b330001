/*
 * Renders short Markdown sources with inlinemarkdown::render and compares the outcome, flattened
 * by describe into one string, with a literal in the table. An InlineText holds one text, runs
 * that index into it and links the runs point to, so the flat form shows text, styles and link
 * targets together. The first table renders without file rules; the second hands in FakeFiles, and
 * the same renderer then makes app links out of paths and code. The remaining tests check that
 * internal link URLs give back the values put in, and that huge unbalanced input still yields runs
 * without gaps.
 */
#include <QTest>

#include "message/InlineMarkdown.h"
#include "message/InternalLinks.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// Plain runs as they are; styled or linked runs as "{flags→link:text}", with
// e emphasis, s strong, x strike, c code, m muted; app-made links marked "!".
QString describe(const InlineText& t)
{
    QString out;
    for (const InlineRun& run : t.runs) {
        const QString text = t.text.mid(run.start, run.length);
        // Link is an index into the links list, so 0 is a real link and only a negative value
        // means none. A run prints bare only when it has neither style nor link.
        if (run.style == 0 && run.link < 0) {
            out += text;
            continue;
        }
        QString flags;
        // The flags come out in the fixed order e, s, x, c, m, whatever order the source opened
        // the styles in; ***both*** therefore has one spelling, "es".
        if (run.style & InlineRun::emphasis)
            flags += u'e';
        if (run.style & InlineRun::strong)
            flags += u's';
        if (run.style & InlineRun::strike)
            flags += u'x';
        if (run.style & InlineRun::code)
            flags += u'c';
        if (run.style & InlineRun::muted)
            flags += u'm';
        if (run.link >= 0) {
            const InlineLink& link = t.links[run.link];
            // The "!" depends on the flag alone and not on the URL's scheme, which is how a typed
            // ostrel-file link is told from one the renderer made.
            flags += (link.madeByApp ? QStringLiteral("→!") : QStringLiteral("→")) + link.url.toString();
        }
        out += u'{' + flags + u':' + text + u'}';
    }
    return out;
}

// Gives fixed answers without touching a disk, so the expected strings hold on any machine. The
// three answers follow different tests on the input: a leading slash, one exact name, and a
// missing "http" prefix.
class FakeFiles : public InlineFileRules {
public:
    std::optional<QString> pathOfLink(const QString& target) const override
    {
        return target.startsWith(u'/') ? std::optional(target) : std::nullopt;
    }
    std::optional<QString> pathOfCode(const QString& code) const override
    {
        // One exact string counts as a file, which leaves `make` as the counterexample: code
        // without a link.
        return code == u"src/main.cpp" ? std::optional(QStringLiteral("/w/src/main.cpp")) : std::nullopt;
    }
    std::optional<QString> placeOfPicture(const QString& target) const override
    {
        return target.startsWith(u"http") ? std::nullopt : std::optional(QStringLiteral("on Studio"));
    }
};

// Gives the part of describe's output before the colon for an unstyled picture; the row adds the
// braces and the label. Going through makePictureURL and toString as describe does keeps the rows
// free of any particular percent encoding.
QString picture(const QString& target, const QString& alt)
{
    return QStringLiteral("→!") + internallinks::makePictureURL(target, alt).toString();
}

} // namespace

class TestInlineMarkdown : public QObject {
    Q_OBJECT
private slots:
    void render_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("shown");

        QTest::newRow("plain") << "just text" << "just text";
        QTest::newRow("line breaks and spaces kept") << "a  b\n  c\n" << "a  b\n  c\n";
        QTest::newRow("emphasis") << "an *em* and _em_" << "an {e:em} and {e:em}";
        QTest::newRow("strong") << "**bold** __too__" << "{s:bold} {s:too}";
        QTest::newRow("strong emphasis") << "***both***" << "{es:both}";
        // Styles add up per run and do not nest in the output: "*a **b** c*" gives three runs side
        // by side, the middle one carrying both flags.
        QTest::newRow("nested") << "*a **b** c*" << "{e:a }{es:b}{e: c}";
        QTest::newRow("strike") << "~~gone~~ ~one~" << "{x:gone} {x:one}";
        QTest::newRow("three tildes are text") << "~~~a~~~" << "~~~a~~~";
        QTest::newRow("unbalanced stays text") << "**open *and" << "**open *and";
        QTest::newRow("spaced stars are text") << "2 * 3 * 4" << "2 * 3 * 4";
        // An underscore between letters is no marker, while the star in the next row is one in the
        // same place.
        QTest::newRow("intraword underscore") << "snake_case_name" << "snake_case_name";
        QTest::newRow("intraword star") << "a*b*c" << "a{e:b}c";
        QTest::newRow("code") << "run `ls -la` now" << "run {c:ls -la} now";
        QTest::newRow("code keeps markup") << "`*a* [b](c)`" << "{c:*a* [b](c)}";
        // The two-backtick fence lets a single backtick stand inside, and the one space of padding
        // at either end is dropped: "`` a`b ``" leaves "a`b".
        QTest::newRow("double backticks") << "`` a`b ``" << "{c:a`b}";
        QTest::newRow("unmatched backtick") << "a ` b" << "a ` b";
        QTest::newRow("escapes") << "\\*not\\* \\` \\[x\\]" << "*not* ` [x]";
        QTest::newRow("backslash before letter stays") << "C:\\dir" << "C:\\dir";
        // The backslash goes and the line feed stays, so the break is still there in the text.
        QTest::newRow("backslash line break") << "a\\\nb" << "a\nb";
        QTest::newRow("link") << "see [the site](https://e.com/a?b=1) now" << "see {→https://e.com/a?b=1:the site} now";
        QTest::newRow("styled link text") << "[**big**](https://e.com)" << "{s→https://e.com:big}";
        QTest::newRow("link with title") << "[t](https://e.com \"Title\")" << "{→https://e.com:t}";
        QTest::newRow("angle destination") << "[t](<a b.md>)" << "{→a b.md:t}";
        QTest::newRow("parens in destination") << "[w](https://e.org/A_(b))" << "{→https://e.org/A_(b):w}";
        // The inner link wins. The outer brackets and the "(y)" stay as plain text around it, so
        // no run would need two links.
        QTest::newRow("no link inside link") << "[a [b](x) c](y)" << "[a {→x:b} c](y)";
        QTest::newRow("bracket without target") << "[just brackets] and ]" << "[just brackets] and ]";
        QTest::newRow("code inside link") << "[`x`](https://e.com)" << "{c→https://e.com:x}";
        QTest::newRow("autolink") << "<https://e.com/x>" << "{→https://e.com/x:https://e.com/x}";
        QTest::newRow("mail autolink") << "<me@e.com>" << "{→mailto:me@e.com:me@e.com}";
        QTest::newRow("html stays text") << "<b>bold</b> <img src=x onerror=alert(1)>" << "<b>bold</b> <img src=x onerror=alert(1)>";
        QTest::newRow("entities stay text") << "&lt;b&gt; &amp;" << "&lt;b&gt; &amp;";
        QTest::newRow("javascript link is only a link") << "[x](javascript:alert(1))" << "{→javascript:alert(1):x}";
        QTest::newRow("forged internal link is not app-made")
            << "[x](ostrel-file://open?path=/etc/passwd)" << "{→ostrel-file://open?path=/etc/passwd:x}";
        QTest::newRow("picture") << "![a cat](https://e.com/cat.png)" << "{" + picture("https://e.com/cat.png", "a cat") + ":a cat}";
        QTest::newRow("two pictures")
            << "![one](a.png) and ![two](b.png)"
            << "{" + picture("a.png", "one") + ":one} and {" + picture("b.png", "two") + ":two}";
        // The label is the last path segment with %20 decoded, but the URL carries the target as
        // written and an empty alt.
        QTest::newRow("empty alt gives file name") << "![](pics/cat%20one.png)" << "{" + picture("pics/cat%20one.png", "") + ":cat one.png}";
        // An alt of one space counts as empty, and this address has no path to take a name from,
        // so the label falls back to a fixed word.
        QTest::newRow("bare host gives Image") << "![ ](https://e.com)" << "{" + picture("https://e.com", "") + ":Image}";
        QTest::newRow("styled alt is plain") << "![*big* cat](c.png)" << "{" + picture("c.png", "big cat") + ":big cat}";
        // The picture's run has no "e" although the emphasis surrounds it; styles do not reach
        // into pictures.
        QTest::newRow("emphasis around picture") << "*see ![p](p.png)*" << "{e:see }{" + picture("p.png", "p") + ":p}";
    }

    void render()
    {
        QFETCH(QString, source);
        QFETCH(QString, shown);
        QCOMPARE(describe(inlinemarkdown::render(source)), shown);
    }

    void fileRules_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("shown");

        const QString mainFile = internallinks::makeFileURL(QStringLiteral("/w/src/main.cpp")).toString();
        QTest::newRow("path link becomes a file link")
            << "[notes](/home/a/notes.md)"
            << "{→!" + internallinks::makeFileURL(QStringLiteral("/home/a/notes.md")).toString() + ":notes}";
        QTest::newRow("web link stays") << "[w](https://e.com)" << "{→https://e.com:w}";
        // The code run keeps its "c" flag and gains a link on top, so it is still drawn as code.
        QTest::newRow("code naming a file") << "open `src/main.cpp`" << "open {c→!" + mainFile + ":src/main.cpp}";
        QTest::newRow("other code") << "`make`" << "{c:make}";
        // The place is a muted run of its own after the picture, with its leading space and
        // brackets inside it. The "!" behind shows that the following text is not muted.
        QTest::newRow("place after a file picture")
            << "![plot](out/plot.png)!" << "{" + picture("out/plot.png", "plot") + ":plot}{m: (on Studio)}!";
        QTest::newRow("no place for a web picture") << "![p](https://e.com/p.png)" << "{" + picture("https://e.com/p.png", "p") + ":p}";
    }

    void fileRules()
    {
        QFETCH(QString, source);
        QFETCH(QString, shown);
        const FakeFiles files;
        QCOMPARE(describe(inlinemarkdown::render(source, &files)), shown);
    }

    void internalLinksRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "/tmp/a.txt";
        // These characters would end or split a query value if they went into the URL unencoded.
        QTest::newRow("delimiters") << "a&b=c#d+e%f g é?";
        // An empty path must come back as a present, empty value; nullopt is kept for a URL that
        // has no path key.
        QTest::newRow("empty") << "";
    }

    void internalLinksRoundTrip()
    {
        QFETCH(QString, value);
        QCOMPARE(internallinks::fileLinkPath(internallinks::makeFileURL(value)), std::optional(value));
        // The "t " prefix makes target and alt differ, so mixing up the two keys would show; it
        // also keeps the target filled when the value is empty.
        const auto picture = internallinks::pictureLinkTarget(internallinks::makePictureURL(QStringLiteral("t ") + value, value));
        QVERIFY(picture);
        QCOMPARE(picture->target, QStringLiteral("t ") + value);
        QCOMPARE(picture->alt, value);
    }

    void internalLinksReadBack()
    {
        // Host and path of the URL play no part, the scheme matches in capitals, and of two path
        // keys the first is taken and decoded, %2Fa to /a.
        QCOMPARE(internallinks::fileLinkPath(QUrl(QStringLiteral("OSTREL-FILE://x/y?path=%2Fa&path=b"))), QStringLiteral("/a"));
        QCOMPARE(internallinks::fileLinkPath(QUrl(QStringLiteral("ostrel-file://open"))), std::nullopt);
        QCOMPARE(internallinks::fileLinkPath(QUrl(QStringLiteral("https://e.com/?path=a"))), std::nullopt);
        // A picture link without a target is no picture link, while a missing alt, in the next
        // line, just reads as empty.
        QCOMPARE(internallinks::pictureLinkTarget(QUrl(QStringLiteral("ostrel-image://open?alt=x"))), std::nullopt);
        QCOMPARE(internallinks::pictureLinkTarget(QUrl(QStringLiteral("ostrel-image://open?target=a.png")))->alt, QString());
    }

    // Inputs that make naive readers quadratic finish and keep their text.
    void pathologicalInputsStayText_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::newRow("open brackets") << "[a](b";
        QTest::newRow("stars") << "*a **b ";
        QTest::newRow("backticks") << "`` a `";
        QTest::newRow("titles") << "[a](b \"c";
        QTest::newRow("underscores") << "_a __";
    }

    void pathologicalInputsStayText()
    {
        QFETCH(QString, unit);
        // 20000 copies of "[a](b" make 100,000 characters with no closing bracket in sight, so
        // looking ahead to the end from each opener would be costly.
        const QString source = unit.repeated(20000);
        const InlineText out = inlinemarkdown::render(source);
        QVERIFY(!out.text.isEmpty());
        qsizetype covered = 0;
        for (const InlineRun& run : out.runs) {
            // A run must begin where the one before it ended. Together with the sum below this
            // proves that the runs are in order, do not overlap and reach the last character.
            QCOMPARE(run.start, covered);
            covered += run.length;
        }
        QCOMPARE(covered, out.text.size());
    }
};

OSTREL_TEST_APPLESS_MAIN(TestInlineMarkdown)
#include "tst_inlinemarkdown.moc"
