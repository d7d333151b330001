#pragma once
// One paragraph of formatted text broken into lines at a width, as a single
// QTextLayout breaks it, for a text that grows at its end (a streaming
// reply). When the new text is the old one with text appended, the lines
// before the old last line keep their breaks and shaped glyphs, and only the
// rest is laid out again: a delta costs about one line, not the paragraph.
// Any other change lays the whole paragraph out again.
//
// The lines are kept as segments: each a QTextLayout that starts at a line
// start of the paragraph, of which only its first `used` lines are shown.
// A line of a segment was broken with all the text that followed it then,
// and appended text moves no break before the old last line, so a segment's
// kept lines are where a layout of the whole text puts them. Text with
// right-to-left or explicit direction characters is always laid out whole.
//
// A line is as high as the fonts of its own text make it, its trailing
// spaces and line break left out: the main font of each format on it (the
// paragraph's font where it has none) and each fallback font its glyphs are
// drawn in. A line with nothing else is as high as the paragraph's font and
// the formats of what it holds. QTextLayout also raises a line by fonts of
// text on other lines: a fallback glyph lines below in the same run of one
// script and format, or the rest of a word it broke anywhere. Appended text
// can bring such a font in, and no layout of the text before it knew; a
// line's own text does not change with appends, so neither does its height.
// Each line is drawn on the baseline its own ascent gives (a format's
// background still spans QTextLine's own height around it).
//
// A width of 0 or less means the paragraph has no place yet: it is not
// broken into lines. Asked to, a whole layout also measures the width the
// text takes unwrapped (a bubble as wide as its text), from the same shaped
// glyphs.
//
// Main thread (QTextLayout).

#include <memory>
#include <utility>
#include <vector>

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTextOption>

class QPainter;

namespace ostrel {

class ParagraphLayout {
public:
    struct Line {
        int start = 0;  // in the paragraph's text
        int length = 0; // with the trailing spaces the line keeps
        qreal y = 0;
        qreal height = 0;
        qreal naturalWidth = 0;
        bool operator==(const Line&) const = default;
    };

    ParagraphLayout();
    ~ParagraphLayout();
    ParagraphLayout(const ParagraphLayout&) = delete;
    ParagraphLayout& operator=(const ParagraphLayout&) = delete;

    void setFont(const QFont& font);
    void setWidth(qreal width);
    void setWrapMode(QTextOption::WrapMode mode);
    // Whether `unwrappedWidth` is measured; a text that measures it is laid
    // out whole on every change.
    void setMeasuresUnwrapped(bool measures);
    // The text and its formats (ranges in the text, in order, not
    // overlapping). Lays out again from the old last line when `text`
    // starts with the old text and the formats agree over it; otherwise the
    // whole paragraph.
    void setText(const QString& text, const QList<QTextLayout::FormatRange>& formats);

    QString text() const { return m_text; }
    QList<Line> lines() const;
    int lineCount() const;
    qreal height() const;
    qreal naturalWidth() const;
    // The widest line with no wrapping: the width at which the text breaks
    // only where it has line breaks. 0 unless measured.
    qreal unwrappedWidth() const { return m_unwrappedWidth; }
    // The top of the first line the last change laid out again: what lies
    // above it was drawn before and has not changed.
    qreal changedFrom() const { return m_changedFrom; }
    // How many characters the last change laid out (for tests: an append
    // lays out the last line and the new text, never the whole text).
    int laidOutLength() const { return m_laidOutLength; }

    // Draws the lines that cross `clip` (in the paragraph's coordinates) at `origin`.
    void draw(QPainter* painter, const QPointF& origin, const QRectF& clip) const;

private:
    struct Metrics {
        qreal ascent = 0;
        qreal descent = 0;
    };
    // A line's place in its segment, from the fonts of its own text.
    struct Box {
        qreal top = 0;
        qreal height = 0;
    };
    struct Segment {
        std::unique_ptr<QTextLayout> layout;
        int start = 0; // where the segment's text begins in the paragraph
        int used = 0;  // the lines of `layout` that are shown
        qreal y = 0;   // the top of its first line in the paragraph
        std::vector<Box> boxes; // one per line of `layout`
    };

    void layOutAll();
    // Lays out the paragraph's text from `start` (a line start) as a new last segment at `y`.
    void layOutFrom(int start, qreal y);
    // Shows the lines of `segment` at the width: the unwrapped lines it
    // holds where they fit, or lines broken anew.
    void showLines(Segment& segment);
    // Breaks all of the segment's layout into lines at the width (none at 0 or less).
    void breakLines(Segment& segment) const;
    // Measures each line of the segment's layout and stacks them.
    void placeLines(Segment& segment) const;
    // The ascent and descent of the fonts the line's own text uses.
    Metrics measure(const QTextLine& line, int segmentStart) const;
    // The ascent and descent of the main font of text in `format`, from the
    // formats met since the font was set.
    Metrics formatMetrics(const QTextCharFormat& format) const;
    bool appends(const QString& text, const QList<QTextLayout::FormatRange>& formats) const;
    QTextOption option() const;

    QString m_text;
    QList<QTextLayout::FormatRange> m_formats;
    QFont m_font;
    // The metrics of the formats met so far, for the font they were made with.
    mutable std::vector<std::pair<QTextCharFormat, Metrics>> m_formatMetrics;
    qreal m_width = 0;
    QTextOption::WrapMode m_wrap = QTextOption::WrapAtWordBoundaryOrAnywhere;
    bool m_incremental = true; // no character that asks for a whole layout
    bool m_measuresUnwrapped = false;
    qreal m_unwrappedWidth = 0;
    // Whether the one segment's layout holds the unwrapped lines (shown
    // only at a width they fit in).
    bool m_linesUnwrapped = false;
    std::vector<Segment> m_segments;
    qreal m_changedFrom = 0;
    int m_laidOutLength = 0;
};

} // namespace ostrel
