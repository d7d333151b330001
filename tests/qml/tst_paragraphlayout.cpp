// A paragraph that grows at its end breaks its lines exactly where one
// layout of the whole text does, and lays out only its end again. Its lines
// are as high as the fonts of their own text make them, fallback fonts
// included, however the text came.

#include <cmath>

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRawFont>
#include <QTest>
#include <QTextLine>

#include "message/ParagraphLayout.h"

using namespace ostrel;

namespace {

using Line = ParagraphLayout::Line;
using Formats = QList<QTextLayout::FormatRange>;

struct MainFont {
    qreal ascent = 0;
    qreal descent = 0;
    bool fallsBack = false; // the character is not in it
};

// Each character's main font, as QTextLayout gives it.
QList<MainFont> mainFonts(const QString& text, const Formats& formats, const QFont& font)
{
    QList<MainFont> fonts(text.size());
    const auto fill = [&](const QFont& in, int from, int to) {
        const QFontMetricsF metrics(in);
        const QRawFont raw = QRawFont::fromFont(in);
        for (int i = from; i < to; ++i) {
            const bool pair = text.at(i).isHighSurrogate() && i + 1 < to && text.at(i + 1).isLowSurrogate();
            const char32_t c = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
            fonts[i] = {metrics.ascent(), metrics.descent(), !raw.supportsCharacter(c)};
            if (pair) {
                fonts[i + 1] = fonts[i];
                ++i;
            }
        }
    };
    fill(font, 0, int(text.size()));
    for (const QTextLayout::FormatRange& range : formats)
        fill(range.format.font().resolve(font), range.start, range.start + range.length);
    return fonts;
}

// How high a line is by the fonts of its own text, its trailing spaces and
// line break left out: the main font of the format each character is in (the
// paragraph's where none is) and each font its glyphs are drawn in. A line
// with nothing else is as high as the paragraph's font and the formats of
// what it holds.
// Only a character its main font lacks falls back to another font.
qreal ownHeight(const QTextLine& line, const QString& text, const QList<MainFont>& fonts, const QFont& font)
{
    const int from = line.textStart();
    const int end = from + line.textLength();
    int to = end;
    while (to > from && text.at(to - 1).isSpace())
        --to;
    qreal ascent = 0;
    qreal descent = 0;
    const auto take = [&](qreal a, qreal d) {
        ascent = std::max(ascent, a);
        descent = std::max(descent, d);
    };
    const bool blank = to == from;
    if (blank) {
        const QFontMetricsF metrics(font);
        take(metrics.ascent(), metrics.descent());
        to = end;
    }
    bool fallsBack = false;
    for (int i = from; i < to; ++i) {
        take(fonts[i].ascent, fonts[i].descent);
        fallsBack = fallsBack || fonts[i].fallsBack;
    }
    if (!blank && fallsBack) {
        for (const QGlyphRun& run : line.glyphRuns(from, to - from))
            take(run.rawFont().ascent(), run.rawFont().descent());
    }
    return std::ceil(ascent + descent);
}

// The lines of one QTextLayout of the whole text, each as high as its own
// text makes it.
QList<Line> wholeLayout(const QString& text, const Formats& formats, const QFont& font, qreal width,
                        QTextOption::WrapMode wrap)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(wrap);
    layout.setTextOption(option);
    layout.setFormats(formats);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(width);
    layout.endLayout();
    const QList<MainFont> fonts = mainFonts(text, formats, font);
    QList<Line> lines;
    qreal y = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const qreal height = ownHeight(line, text, fonts, font);
        lines.append({line.textStart(), line.textLength(), y, height, line.naturalTextWidth()});
        y += height;
    }
    return lines;
}

QString describe(const QList<Line>& lines, const QString& text)
{
    QStringList out;
    for (const Line& line : lines)
        out.append(QStringLiteral("[%1 y%2 h%3 w%4 \"%5\"]")
                       .arg(line.start)
                       .arg(line.y)
                       .arg(line.height)
                       .arg(line.naturalWidth)
                       .arg(text.mid(line.start, line.length)));
    return out.join(u' ');
}

void compareLines(const QList<Line>& got, const QList<Line>& want, const QString& text)
{
    bool same = got.size() == want.size();
    for (qsizetype i = 0; same && i < got.size(); ++i) {
        same = got[i].start == want[i].start && got[i].length == want[i].length && qFuzzyCompare(got[i].y + 1, want[i].y + 1)
            && qFuzzyCompare(got[i].height, want[i].height)
            // Shaped apart from the text before it, a line may round a glyph's advance the
            // other way: its drawn width may differ by a pixel, its breaks never.
            && qAbs(got[i].naturalWidth - want[i].naturalWidth) <= 1.0;
    }
    if (!same)
        QFAIL(qPrintable(QStringLiteral("after %1 characters\n got:  %2\n want: %3")
                             .arg(text.size())
                             .arg(describe(got, text), describe(want, text))));
}

QString letters(QRandomGenerator& random, int count)
{
    QString word;
    for (int i = 0; i < count; ++i)
        word.append(QChar(u'a' + random.bounded(26)));
    return word;
}

QFont textFont()
{
    QFont font;
    font.setPixelSize(14);
    return font;
}

QTextCharFormat boldFormat()
{
    QTextCharFormat bold;
    bold.setFontWeight(QFont::DemiBold);
    return bold;
}

QTextCharFormat codeFormat()
{
    QTextCharFormat code;
    code.setFontFamilies({QStringLiteral("monospace")});
    code.setFontFixedPitch(true);
    return code;
}

// The one line `text` makes in the text font, unwrapped.
struct Alone {
    qreal height = 0;
    bool drawn = true; // every glyph found in some font
};

Alone alone(const QString& text, const Formats& formats = {})
{
    QTextLayout layout(text, textFont());
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1'000'000);
    layout.endLayout();
    Alone out{line.height()};
    for (const QGlyphRun& run : line.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes())
            out.drawn = out.drawn && glyph != 0;
    }
    return out;
}

// What the text of the tests mixes in besides Latin letters and code.
enum Mix { latinOnly, cjkAndEmoji, rightToLeftToo };

// The fonts the tests need, as Debian packages bring them: a fixed-pitch
// family and a CJK fallback font taller than the text font, so that a
// taller font enters lines mid-line, and glyphs for emoji and Arabic.
void requireFonts(Mix mix)
{
    const qreal plain = alone(QStringLiteral("x")).height;
    if (alone(QStringLiteral("x"), {{0, 1, codeFormat()}}).height <= plain)
        QFAIL("the fixed-pitch family (monospace) is no taller than the text font: install fonts-noto-mono");
    if (mix == latinOnly)
        return;
    const Alone cjk = alone(QStringLiteral("x\u6F22\u5B57"));
    if (!cjk.drawn || cjk.height <= plain)
        QFAIL("no CJK fallback font taller than the text font: install fonts-droid-fallback");
    if (!alone(QStringLiteral("x\U0001F600")).drawn)
        QFAIL("no font draws emoji: install fonts-dejavu-core");
    if (mix == rightToLeftToo && !alone(QStringLiteral("x\u0645\u0631\u062D\u0628\u0627")).drawn)
        QFAIL("no font draws Arabic: install fonts-dejavu-core");
}

// A piece of text to append: words, runs of spaces, words longer than a
// line, line separators and punctuation, and with `mix` CJK words, CJK
// punctuation inside a Latin run, emoji, and Arabic words.
QString piece(QRandomGenerator& random, Mix mix)
{
    static const QString han = QStringLiteral("\u6F22\u5B57\u6587\u672C\u6E2C\u8A66\u4E2D\u6587\u3042\u304B");
    static const QStringList emoji = {QStringLiteral("\U0001F600"), QStringLiteral("\U0001F389"),
                                      QStringLiteral("\u2764"), QStringLiteral("\U0001F44D")};
    static const QStringList arabic = {QStringLiteral("\u0645\u0631\u062D\u0628\u0627"),
                                       QStringLiteral("\u0633\u0644\u0627\u0645"), QStringLiteral("\u0646\u0635")};
    const int kind = random.bounded(mix == latinOnly ? 20 : 26);
    if (kind < 11)
        return letters(random, 1 + random.bounded(8));
    if (kind < 15)
        return QString(1 + random.bounded(3), u' ');
    if (kind < 17)
        return letters(random, 30 + random.bounded(40));
    if (kind < 18)
        return QString(QChar(QChar::LineSeparator));
    if (kind < 19)
        return QStringLiteral(", ");
    if (kind < 20)
        return QStringLiteral("-");
    if (kind < 22) {
        // CJK text breaks between any two characters.
        QString word;
        const int count = 1 + random.bounded(14);
        for (int i = 0; i < count; ++i)
            word.append(han.at(random.bounded(int(han.size()))));
        return word + (random.bounded(2) == 0 ? QStringLiteral("\u3002") : QString());
    }
    if (kind < 23) {
        // Punctuation of no script of its own stays in the Latin run, and
        // falls back to the CJK font there.
        return letters(random, 1 + random.bounded(6)) + (random.bounded(2) == 0 ? QStringLiteral("\u3002")
                                                                                 : QStringLiteral("\uFF0C"));
    }
    if (kind < 25 || mix != rightToLeftToo)
        return emoji.at(random.bounded(int(emoji.size()))) + (random.bounded(2) == 0 ? letters(random, 3) : QString());
    return arabic.at(random.bounded(int(arabic.size())));
}

// The ranges of `formats` over [from, to), from `from`.
Formats slice(const Formats& formats, int from, int to)
{
    Formats out;
    for (const QTextLayout::FormatRange& range : formats) {
        const int start = std::max(range.start, from);
        const int end = std::min(range.start + range.length, to);
        if (start < end)
            out.append({start - from, end - start, range.format});
    }
    return out;
}

// The mean row of the ink in `image`, weighted by its strength.
qreal inkRow(const QImage& image)
{
    qreal weighted = 0;
    qreal total = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            weighted += qreal(alpha) * y;
            total += alpha;
        }
    }
    return total > 0 ? weighted / total : -1;
}

QImage blankImage(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

class TestParagraphLayout : public QObject {
    Q_OBJECT

private slots:
    void randomAppendsBreakWhereAWholeLayoutDoes_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("wrap");
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("mix");
        const int anywhere = QTextOption::WrapAtWordBoundaryOrAnywhere;
        QTest::newRow("narrow, words or anywhere") << qreal(90) << anywhere << 1u << int(latinOnly);
        QTest::newRow("a reply's width, words or anywhere") << qreal(517.5) << anywhere << 2u << int(latinOnly);
        QTest::newRow("medium, words only") << qreal(233.25) << int(QTextOption::WordWrap) << 3u << int(latinOnly);
        QTest::newRow("wide, words or anywhere") << qreal(780) << anywhere << 4u << int(latinOnly);
        // Left-to-right still: laid out a few lines at a time.
        QTest::newRow("narrow, CJK and emoji") << qreal(90) << anywhere << 7u << int(cjkAndEmoji);
        QTest::newRow("a reply's width, CJK and emoji") << qreal(517.5) << anywhere << 8u << int(cjkAndEmoji);
        QTest::newRow("medium, words only, CJK and emoji")
            << qreal(233.25) << int(QTextOption::WordWrap) << 9u << int(cjkAndEmoji);
        // From the first Arabic word on, laid out whole.
        QTest::newRow("narrow, Arabic too") << qreal(90) << anywhere << 10u << int(rightToLeftToo);
        QTest::newRow("a reply's width, Arabic too") << qreal(517.5) << anywhere << 11u << int(rightToLeftToo);
    }

    // Words, runs of spaces, words longer than a line and line separators,
    // some bold or in a fixed-pitch font, with other scripts in some rows,
    // appended one at a time.
    void randomAppendsBreakWhereAWholeLayoutDoes()
    {
        QFETCH(qreal, width);
        QFETCH(int, wrap);
        QFETCH(quint32, seed);
        QFETCH(int, mix);
        requireFonts(Mix(mix));
        if (QTest::currentTestFailed())
            return;
        QRandomGenerator random(seed);
        const QFont font = textFont();
        const QTextCharFormat bold = boldFormat();
        const QTextCharFormat code = codeFormat();

        ParagraphLayout paragraph;
        paragraph.setFont(font);
        paragraph.setWidth(width);
        paragraph.setWrapMode(QTextOption::WrapMode(wrap));
        QString text;
        Formats formats;
        qsizetype laidOut = 0;
        for (int step = 0; step < 400; ++step) {
            const QString piece = ::piece(random, Mix(mix));
            // Sometimes the appended text carries on the last format, as a
            // streamed bold word does.
            const int start = int(text.size());
            text += piece;
            const int style = random.bounded(8);
            if (style == 0)
                formats.append({start, int(piece.size()), bold});
            else if (style == 1)
                formats.append({start, int(piece.size()), code});
            else if (style == 2 && !formats.isEmpty() && formats.last().start + formats.last().length == start)
                formats.last().length += int(piece.size());
            paragraph.setText(text, formats);
            laidOut += paragraph.laidOutLength();
            compareLines(paragraph.lines(), wholeLayout(text, formats, font, width, QTextOption::WrapMode(wrap)), text);
            if (QTest::currentTestFailed())
                return;
        }
        // Laying the whole text out each time would cost about 200 times
        // the final text; the appends cost a few lines each.
        if (mix != rightToLeftToo)
            QVERIFY2(laidOut < text.size() * 20, qPrintable(QStringLiteral("%1 for %2").arg(laidOut).arg(text.size())));
        QCOMPARE(paragraph.height(), paragraph.lines().last().y + paragraph.lines().last().height);
    }

    // A line is as high as the fonts of its own text make it: a taller font
    // further on in the same run of text (the end of a word broken anywhere,
    // a fallback glyph lines below) raises no line before it, whether the
    // text came whole or a character at a time. Each line is drawn on the
    // baseline its own text has when laid out alone.
    void linesAreAsHighAsTheirOwnText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("codeStart");
        QTest::addColumn<int>("codeLength");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("mix");
        QTest::newRow("a word broken anywhere that ends in code")
            << QStringLiteral("abcdefghijklmnopqrstuvwxyz") << 24 << 2 << qreal(60) << int(latinOnly);
        QTest::newRow("a CJK full stop in the same run lines below")
            << QStringLiteral("one two three four five six seven\u3002") << 0 << 0 << qreal(60) << int(cjkAndEmoji);
        QTest::newRow("CJK, emoji and code mid-line")
            << QStringLiteral("plain words \u6F22\u5B57 then code and \U0001F600 more words to wrap, and more")
            << 20 << 4 << qreal(120) << int(cjkAndEmoji);
    }

    void linesAreAsHighAsTheirOwnText()
    {
        QFETCH(QString, text);
        QFETCH(int, codeStart);
        QFETCH(int, codeLength);
        QFETCH(qreal, width);
        QFETCH(int, mix);
        requireFonts(Mix(mix));
        if (QTest::currentTestFailed())
            return;
        Formats formats;
        if (codeLength > 0)
            formats.append({codeStart, codeLength, codeFormat()});
        ParagraphLayout whole;
        whole.setFont(textFont());
        whole.setWidth(width);
        whole.setText(text, formats);
        ParagraphLayout grown;
        grown.setFont(textFont());
        grown.setWidth(width);
        // A character at a time, as a stream brings it (never half of one).
        for (int length = 1; length <= text.size(); ++length) {
            if (!text.at(length - 1).isHighSurrogate())
                grown.setText(text.left(length), slice(formats, 0, length));
        }
        compareLines(grown.lines(), whole.lines(), text);
        if (QTest::currentTestFailed())
            return;

        const QList<Line> lines = whole.lines();
        QVERIFY(lines.size() > 2);
        for (const Line& line : lines) {
            QString own = text.mid(line.start, line.length);
            while (!own.isEmpty() && own.back().isSpace())
                own.chop(1);
            const Formats ownFormats = slice(formats, line.start, line.start + int(own.size()));
            QCOMPARE(line.height, alone(own, ownFormats).height);

            // The line drawn alone (its neighbours left out by the clip),
            // against its text laid out alone at the line's top.
            const QSize size(int(width) + 40, int(whole.height()) + 20);
            QImage expected = blankImage(size);
            QTextLayout layout(own, textFont());
            layout.setFormats(ownFormats);
            layout.beginLayout();
            layout.createLine().setLineWidth(1'000'000);
            layout.endLayout();
            QPainter painter(&expected);
            layout.draw(&painter, QPointF(0, line.y));
            painter.end();
            for (const ParagraphLayout* paragraph : {&whole, &grown}) {
                QImage drawn = blankImage(size);
                painter.begin(&drawn);
                paragraph->draw(&painter, QPointF(0, 0), QRectF(0, line.y + 0.5, size.width(), line.height - 1));
                painter.end();
                QVERIFY2(qAbs(inkRow(drawn) - inkRow(expected)) < 0.25,
                         qPrintable(QStringLiteral("\"%1\" drawn at %2, alone at %3")
                                        .arg(own)
                                        .arg(inkRow(drawn))
                                        .arg(inkRow(expected))));
            }
        }
    }

    // A text that measures its unwrapped width (a bubble as wide as its
    // text) breaks at any width where a layout at that width does: at its
    // own unwrapped width, where it keeps the unwrapped lines, and narrower
    // or wider.
    void unwrappedLinesBreakWhereAWholeLayoutDoes_data()
    {
        QTest::addColumn<int>("wrap");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("words or anywhere") << int(QTextOption::WrapAtWordBoundaryOrAnywhere) << 5u;
        QTest::newRow("no wrapping (code)") << int(QTextOption::NoWrap) << 6u;
    }

    void unwrappedLinesBreakWhereAWholeLayoutDoes()
    {
        QFETCH(int, wrap);
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        const QFont font = textFont();
        const QTextCharFormat bold = boldFormat();
        const QString separator{QChar(QChar::LineSeparator)};
        for (int round = 0; round < 60; ++round) {
            // Words, runs of spaces (trailing ones too), tabs and line breaks.
            QString text;
            const int pieces = 1 + random.bounded(24);
            for (int i = 0; i < pieces; ++i) {
                const int kind = random.bounded(12);
                text += kind < 7 ? letters(random, 1 + random.bounded(10))
                    : kind < 10  ? QString(1 + random.bounded(3), u' ')
                    : kind < 11  ? QStringLiteral("\t")
                                 : separator;
            }
            Formats formats;
            if (random.bounded(2) == 1)
                formats.append({0, int(text.size()) / 2, bold});
            ParagraphLayout paragraph;
            paragraph.setFont(font);
            paragraph.setWrapMode(QTextOption::WrapMode(wrap));
            paragraph.setMeasuresUnwrapped(true);
            paragraph.setText(text, formats);
            QCOMPARE(paragraph.lineCount(), 0);
            const qreal unwrapped = paragraph.unwrappedWidth();
            for (const qreal width : {unwrapped, unwrapped * 0.6, unwrapped + 40, unwrapped}) {
                if (width <= 0)
                    continue;
                paragraph.setWidth(width);
                compareLines(paragraph.lines(), wholeLayout(text, formats, font, width, QTextOption::WrapMode(wrap)),
                             text);
                if (QTest::currentTestFailed())
                    return;
            }
            // Laid out again whole at the width it has.
            paragraph.setText(text + QStringLiteral(" more"), formats);
            compareLines(paragraph.lines(),
                         wholeLayout(text + QStringLiteral(" more"), formats, font, unwrapped,
                                     QTextOption::WrapMode(wrap)),
                         text);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // What is not an append lays the whole paragraph out again, and still
    // breaks where a whole layout does.
    void otherChangesLayOutTheWholeParagraph_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("boldStart");
        QTest::newRow("a word changed near the start") << QStringLiteral("The slow brown fox jumps over the lazy dog")
                                                        << false;
        QTest::newRow("text taken from the end") << QStringLiteral("The quick brown fox jumps") << false;
        QTest::newRow("appended, with a format over the old text")
            << QStringLiteral("The quick brown fox jumps over the lazy dog again") << true;
        QTest::newRow("right-to-left text appended")
            << QStringLiteral("The quick brown fox jumps over the lazy dog \u05E9\u05DC\u05D5\u05DD") << false;
    }

    void otherChangesLayOutTheWholeParagraph()
    {
        QFETCH(QString, next);
        QFETCH(bool, boldStart);
        QFont font;
        font.setPixelSize(14);
        ParagraphLayout paragraph;
        paragraph.setFont(font);
        paragraph.setWidth(120);
        paragraph.setText(QStringLiteral("The quick brown fox jumps over the lazy dog"), {});
        Formats formats;
        if (boldStart) {
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            formats.append({0, 9, bold});
        }
        paragraph.setText(next, formats);
        QCOMPARE(paragraph.laidOutLength(), int(next.size()));
        QCOMPARE(paragraph.changedFrom(), 0.0);
        compareLines(paragraph.lines(), wholeLayout(next, formats, font, 120, QTextOption::WrapAtWordBoundaryOrAnywhere),
                     next);
    }
};

QTEST_MAIN(TestParagraphLayout)
#include "tst_paragraphlayout.moc"
