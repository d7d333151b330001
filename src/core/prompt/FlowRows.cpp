/*
 * Breaks measured items into rows, then turns those rows into a total size and item positions.
 * rows must run first; its result goes to size and positions, which reuse the stored measurements
 * and never measure again.
 */
#include "prompt/FlowRows.h"

#include <algorithm>

namespace ostrel {

QList<FlowRow> FlowRows::rows(int count, const Measure& measure, qreal maximumWidth) const
{
    QList<FlowRow> out;
    FlowRow current;
    for (int i = 0; i < count; ++i) {
        QSizeF size = measure(i, std::nullopt);
        if (size.width() > maximumWidth)
            size = measure(i, maximumWidth);
        // With a gap of 8 and a maximum of 100, widths 40 and 50 share a row (40 + 8 + 50 = 98); a
        // third item of 30 would make 136 and opens the next row.
        qreal candidate = current.indices.isEmpty() ? size.width() : current.width + m_spacing + size.width();
        if (candidate > maximumWidth && !current.indices.isEmpty()) {
            out.append(std::move(current));
            current = FlowRow{};
            candidate = size.width();
        }
        current.indices.append(i);
        current.sizes.append(size);
        current.width = candidate;
        current.height = std::max(current.height, size.height());
    }
    if (!current.indices.isEmpty())
        out.append(std::move(current));
    return out;
}

QSizeF FlowRows::size(const QList<FlowRow>& rows, std::optional<qreal> proposedWidth) const
{
    // Without this, zero rows would give a height of minus one line gap.
    if (rows.isEmpty())
        return {0, 0};
    qreal width = 0;
    qreal height = m_lineSpacing * qreal(rows.size() - 1);
    for (const FlowRow& row : rows) {
        width = std::max(width, row.width);
        height += row.height;
    }
    if (proposedWidth)
        width = std::min(width, *proposedWidth);
    return {width, height};
}

QList<QPointF> FlowRows::positions(const QList<FlowRow>& rows, int count) const
{
    // `count` must be greater than every index in the rows; an item that no row holds stays at (0,
    // 0).
    QList<QPointF> out(count);
    qreal y = 0;
    for (const FlowRow& row : rows) {
        qreal x = 0;
        for (qsizetype k = 0; k < row.indices.size(); ++k) {
            out[row.indices[k]] = QPointF(x, y);
            x += row.sizes[k].width() + m_spacing;
        }
        y += row.height + m_lineSpacing;
    }
    return out;
}

} // namespace ostrel
