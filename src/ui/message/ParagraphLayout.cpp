#include "ParagraphLayout.h"

#include <algorithm>

#include <QPainter>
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
    const qreal y = last.y + line.y();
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
        qreal top = 0;
        segment.layout->beginLayout();
        for (QTextLine line = segment.layout->createLine(); line.isValid(); line = segment.layout->createLine()) {
            line.setLineWidth(unlimited);
            line.setPosition(QPointF(0, top));
            top += line.height();
            m_unwrappedWidth = std::max(m_unwrappedWidth, line.naturalTextWidth());
        }
        segment.layout->endLayout();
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
    breakLines(*segment.layout);
    segment.used = segment.layout->lineCount();
}

void ParagraphLayout::breakLines(QTextLayout& layout) const
{
    layout.beginLayout();
    qreal top = 0;
    if (m_width > 0) {
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(m_width);
            line.setPosition(QPointF(0, top));
            top += line.height();
        }
    }
    layout.endLayout();
}

QList<ParagraphLayout::Line> ParagraphLayout::lines() const
{
    QList<Line> out;
    for (const Segment& segment : m_segments) {
        for (int i = 0; i < segment.used; ++i) {
            const QTextLine line = segment.layout->lineAt(i);
            out.append({segment.start + line.textStart(), line.textLength(), segment.y + line.y(), line.height(),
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
    const QTextLine line = last.layout->lineAt(last.used - 1);
    return last.y + line.y() + line.height();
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
            const QTextLine line = segment.layout->lineAt(i);
            const qreal top = segment.y + line.y();
            if (top > clip.bottom())
                return;
            if (top + line.height() < clip.top())
                continue;
            line.draw(painter, origin + QPointF(0, segment.y));
        }
    }
}

} // namespace ostrel
