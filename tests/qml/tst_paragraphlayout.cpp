// A paragraph that grows at its end breaks its lines exactly where one
// layout of the whole text does, and lays out only its end again.

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTest>
#include <QTextLine>

#include "message/ParagraphLayout.h"

using namespace ostrel;

namespace {

using Line = ParagraphLayout::Line;
using Formats = QList<QTextLayout::FormatRange>;

QList<Line> wholeLayout(const QString& text, const Formats& formats, const QFont& font, qreal width,
                        QTextOption::WrapMode wrap)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(wrap);
    layout.setTextOption(option);
    layout.setFormats(formats);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    QList<Line> lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        lines.append({line.textStart(), line.textLength(), line.y(), line.height(), line.naturalTextWidth()});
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

QString letters(QRandomGenerator& random, int count)
{
    QString word;
    for (int i = 0; i < count; ++i)
        word.append(QChar(u'a' + random.bounded(26)));
    return word;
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
        QTest::newRow("narrow, words or anywhere") << qreal(90) << int(QTextOption::WrapAtWordBoundaryOrAnywhere) << 1u;
        QTest::newRow("a reply's width, words or anywhere")
            << qreal(517.5) << int(QTextOption::WrapAtWordBoundaryOrAnywhere) << 2u;
        QTest::newRow("medium, words only") << qreal(233.25) << int(QTextOption::WordWrap) << 3u;
        QTest::newRow("wide, words or anywhere") << qreal(780) << int(QTextOption::WrapAtWordBoundaryOrAnywhere) << 4u;
    }

    // Words, runs of spaces, words longer than a line and line separators,
    // some bold or in a fixed-pitch font, appended one at a time.
    void randomAppendsBreakWhereAWholeLayoutDoes()
    {
        QFETCH(qreal, width);
        QFETCH(int, wrap);
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        const QFont font = textFont();
        const QTextCharFormat bold = boldFormat();
        QTextCharFormat code;
        code.setFontFamilies({QStringLiteral("monospace")});
        code.setFontFixedPitch(true);

        ParagraphLayout paragraph;
        paragraph.setFont(font);
        paragraph.setWidth(width);
        paragraph.setWrapMode(QTextOption::WrapMode(wrap));
        QString text;
        Formats formats;
        qsizetype laidOut = 0;
        for (int step = 0; step < 400; ++step) {
            const int kind = random.bounded(20);
            QString piece;
            if (kind < 11)
                piece = letters(random, 1 + random.bounded(8));
            else if (kind < 15)
                piece = QString(1 + random.bounded(3), u' ');
            else if (kind < 17)
                piece = letters(random, 30 + random.bounded(40));
            else if (kind < 18)
                piece = QString(QChar(QChar::LineSeparator));
            else if (kind < 19)
                piece = QStringLiteral(", ");
            else
                piece = QStringLiteral("-");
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
        QVERIFY2(laidOut < text.size() * 20, qPrintable(QStringLiteral("%1 for %2").arg(laidOut).arg(text.size())));
        QCOMPARE(paragraph.height(), paragraph.lines().last().y + paragraph.lines().last().height);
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
        const QString separator(QChar(QChar::LineSeparator));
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
