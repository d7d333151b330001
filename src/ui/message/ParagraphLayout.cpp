#include "ParagraphLayout.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLine>

namespace ostrel {

namespace {

// Characters whose line order depends on text before the line they are on:
// with any of them the paragraph is laid out whole.
bool needsWholeLayout(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x0590)
            continue;
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace

ParagraphLayout::ParagraphLayout()
{
    layOutAll();
}

ParagraphLayout::~ParagraphLayout() = default;

void ParagraphLayout::setFont(const QFont& font)
{
    if (m_font == font && m_font.resolveMask() == font.resolveMask())
        return;
    m_font = font;
    m_formatMetrics.clear();
    layOutAll();
}

void ParagraphLayout::setWidth(qreal width)
{
    if (m_width == width)
        return;
    m_width = width;
    if (m_segments.size() != 1 || m_segments.front().start != 0) {
        layOutAll();
        return;
    }
    // One layout of the whole text: its shaped glyphs serve the new width,
    // and its unwrapped lines too where they fit.
    showLines(m_segments.front());
    m_laidOutLength = int(m_text.size());
    m_changedFrom = 0;
}

void ParagraphLayout::setWrapMode(QTextOption::WrapMode mode)
{
    if (m_wrap == mode)
        return;
    m_wrap = mode;
    layOutAll();
}

void ParagraphLayout::setMeasuresUnwrapped(bool measures)
{
    if (m_measuresUnwrapped == measures)
        return;
    m_measuresUnwrapped = measures;
    layOutAll();
}

void ParagraphLayout::setText(const QString& text, const QList<QTextLayout::FormatRange>& formats)
{
    if (text == m_text && formats == m_formats) {
        m_changedFrom = height();
        m_laidOutLength = 0;
        return;
    }
    const bool append = m_incremental && !m_segments.empty() && m_segments.back().used > 0 && appends(text, formats);
    const qsizetype oldLength = m_text.size();
    m_text = text;
    m_formats = formats;
    if (!append || needsWholeLayout(QStringView(m_text).sliced(oldLength))) {
        layOutAll();
        return;
    }
    // The old last line and what follows it are laid out again; the lines
    // above it stay as they are.
    Segment& last = m_segments.back();
    const QTextLine line = last.layout->lineAt(last.used - 1);
    const int from = last.start + line.textStart();
    const qreal y = last.y + last.boxes[size_t(last.used - 1)].top;
    if (last.used > 1)
        --last.used;
    else
        m_segments.pop_back();
    m_laidOutLength = 0;
    layOutFrom(from, y);
    m_changedFrom = y;
}

bool ParagraphLayout::appends(const QString& text, const QList<QTextLayout::FormatRange>& formats) const
{
    if (m_segments.empty() || text.size() <= m_text.size() || !text.startsWith(m_text))
        return false;
    // Over the old text, the new formats must be the old ones; the last may
    // run on into the new text.
    const int oldLength = int(m_text.size());
    qsizetype next = 0;
    for (const QTextLayout::FormatRange& range : formats) {
        if (range.start >= oldLength || range.length <= 0)
            continue;
        const int length = std::min(range.start + range.length, oldLength) - range.start;
        while (next < m_formats.size() && m_formats[next].length <= 0)
            ++next;
        if (next == m_formats.size())
            return false;
        const QTextLayout::FormatRange& old = m_formats[next++];
        if (old.start != range.start || old.length != length || old.format != range.format)
            return false;
    }
    for (; next < m_formats.size(); ++next) {
        if (m_formats[next].length > 0)
            return false;
    }
    return true;
}

QTextOption ParagraphLayout::option() const
{
    QTextOption option;
    option.setWrapMode(m_wrap);
    return option;
}

void ParagraphLayout::layOutAll()
{
    m_segments.clear();
    m_incremental = !m_measuresUnwrapped && !needsWholeLayout(m_text);
    m_laidOutLength = 0;
    layOutFrom(0, 0);
    m_changedFrom = 0;
}

void ParagraphLayout::layOutFrom(int start, qreal y)
{
    Segment segment;
    segment.start = start;
    segment.y = y;
    const int end = int(m_text.size());
    segment.layout = std::make_unique<QTextLayout>(m_text.sliced(start), m_font);
    segment.layout->setTextOption(option());
    segment.layout->setCacheEnabled(true);
    QList<QTextLayout::FormatRange> formats;
    for (const QTextLayout::FormatRange& range : m_formats) {
        const int from = std::max(range.start, start);
        const int to = std::min(range.start + range.length, end);
        if (from < to)
            formats.append({from - start, to - from, range.format});
    }
    segment.layout->setFormats(formats);
    m_linesUnwrapped = false;
    if (m_measuresUnwrapped && start == 0) {
        // Lines as long as the text makes them; the glyphs shaped here are
        // kept for the lines below. At a width they fit in, they are the
        // lines a layout at that width makes (a bubble as wide as its text),
        // and are kept as they are.
        constexpr qreal unlimited = 8'000'000;
        m_unwrappedWidth = 0;
        segment.layout->beginLayout();
        for (QTextLine line = segment.layout->createLine(); line.isValid(); line = segment.layout->createLine()) {
            line.setLineWidth(unlimited);
            m_unwrappedWidth = std::max(m_unwrappedWidth, line.naturalTextWidth());
        }
        segment.layout->endLayout();
        placeLines(segment);
        m_linesUnwrapped = true;
    }
    showLines(segment);
    m_laidOutLength += end - start;
    m_segments.push_back(std::move(segment));
}

void ParagraphLayout::showLines(Segment& segment)
{
    if (m_linesUnwrapped && (m_width <= 0 || m_width >= m_unwrappedWidth)) {
        segment.used = m_width > 0 ? segment.layout->lineCount() : 0;
        return;
    }
    m_linesUnwrapped = false;
    breakLines(segment);
    segment.used = segment.layout->lineCount();
}

void ParagraphLayout::breakLines(Segment& segment) const
{
    QTextLayout& layout = *segment.layout;
    layout.beginLayout();
    if (m_width > 0) {
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(m_width);
    }
    layout.endLayout();
    placeLines(segment);
}

void ParagraphLayout::placeLines(Segment& segment) const
{
    QTextLayout& layout = *segment.layout;
    segment.boxes.clear();
    segment.boxes.reserve(size_t(layout.lineCount()));
    qreal top = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        const Metrics metrics = measure(line, segment.start);
        // QTextLine draws its text at its top plus its own ascent: placed so
        // that this falls on the baseline of the line's own fonts. Ascents
        // and descents are whole 64ths of a pixel, and a line's height is
        // rounded up to a pixel as QTextLine rounds it.
        line.setPosition(QPointF(0, top + metrics.ascent - line.ascent()));
        const qreal height = std::ceil(metrics.ascent + metrics.descent);
        segment.boxes.push_back({top, height});
        top += height;
    }
}

ParagraphLayout::Metrics ParagraphLayout::formatMetrics(const QTextCharFormat& format) const
{
    for (const auto& [known, metrics] : m_formatMetrics) {
        if (known == format)
            return metrics;
    }
    // The font QTextLayout gives text in this format (the paragraph's for
    // no format).
    const QFontMetricsF font(format.font().resolve(m_font));
    const Metrics metrics{font.ascent(), font.descent()};
    // Formats that differ in more than their fonts (each link its own
    // address) are not kept without end.
    constexpr size_t kept = 64;
    if (m_formatMetrics.size() == kept)
        m_formatMetrics.clear();
    m_formatMetrics.emplace_back(format, metrics);
    return metrics;
}

ParagraphLayout::Metrics ParagraphLayout::measure(const QTextLine& line, int segmentStart) const
{
    const int from = segmentStart + line.textStart();
    const int end = from + line.textLength();
    // The spaces and the line break a line ends with take no part in its
    // height, as QTextLayout leaves out the spaces where it breaks.
    int to = end;
    while (to > from && m_text.at(to - 1).isSpace())
        --to;
    Metrics own;
    const auto add = [&own](const Metrics& metrics) {
        own.ascent = std::max(own.ascent, metrics.ascent);
        own.descent = std::max(own.descent, metrics.descent);
    };
    // A line with nothing else, as QTextLayout makes it: as high as the
    // paragraph's font and the fonts of the spaces or line break it holds.
    const bool blank = to == from;
    if (blank) {
        add(formatMetrics({}));
        to = end;
    }
    // The main font of each format the text is in, the paragraph's where
    // no format covers it.
    auto range = std::partition_point(m_formats.cbegin(), m_formats.cend(),
                                      [from](const QTextLayout::FormatRange& r) { return r.start + r.length <= from; });
    int covered = from;
    bool uncovered = false;
    for (; range != m_formats.cend() && range->start < to; ++range) {
        if (range->length <= 0)
            continue;
        uncovered = uncovered || range->start > covered;
        covered = std::max(covered, range->start + range->length);
        add(formatMetrics(range->format));
    }
    if (uncovered || covered < to)
        add(formatMetrics({}));
    if (blank)
        return own;
    // QTextLayout's line takes the fonts of every glyph of its text and may
    // take more, never less: where it comes to the main fonts' ascent and
    // descent, no glyph of the line is in a taller font. Otherwise the
    // line's glyph runs tell which fonts its glyphs are drawn in.
    if (line.ascent() == own.ascent && line.descent() == own.descent)
        return own;
    for (const QGlyphRun& run : line.glyphRuns(from - segmentStart, to - from)) {
        const QRawFont font = run.rawFont();
        add({font.ascent(), font.descent()});
    }
    return own;
}

QList<ParagraphLayout::Line> ParagraphLayout::lines() const
{
    QList<Line> out;
    for (const Segment& segment : m_segments) {
        for (int i = 0; i < segment.used; ++i) {
            const QTextLine line = segment.layout->lineAt(i);
            const Box& box = segment.boxes[size_t(i)];
            out.append({segment.start + line.textStart(), line.textLength(), segment.y + box.top, box.height,
                        line.naturalTextWidth()});
        }
    }
    return out;
}

int ParagraphLayout::lineCount() const
{
    int count = 0;
    for (const Segment& segment : m_segments)
        count += segment.used;
    return count;
}

qreal ParagraphLayout::height() const
{
    if (m_segments.empty() || m_segments.back().used == 0)
        return 0;
    const Segment& last = m_segments.back();
    const Box& box = last.boxes[size_t(last.used - 1)];
    return last.y + box.top + box.height;
}

qreal ParagraphLayout::naturalWidth() const
{
    qreal widest = 0;
    for (const Segment& segment : m_segments) {
        for (int i = 0; i < segment.used; ++i)
            widest = std::max(widest, segment.layout->lineAt(i).naturalTextWidth());
    }
    return widest;
}

void ParagraphLayout::draw(QPainter* painter, const QPointF& origin, const QRectF& clip) const
{
    for (const Segment& segment : m_segments) {
        for (int i = 0; i < segment.used; ++i) {
            const Box& box = segment.boxes[size_t(i)];
            const qreal top = segment.y + box.top;
            if (top > clip.bottom())
                return;
            if (top + box.height < clip.top())
                continue;
            segment.layout->lineAt(i).draw(painter, origin + QPointF(0, segment.y));
        }
    }
}

} // namespace ostrel
