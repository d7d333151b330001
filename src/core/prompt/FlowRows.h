#pragma once
// The row breaking of the wrapping layout: items placed left to right in
// rows, a new row when the next item would pass the maximum width. An item
// wider than the maximum is measured again at that width (a wrapping text
// then wraps) and opens a row of its own unless the row is still empty; an
// exact fit stays on the row. Rows hang from their top edge: no item is
// centred or stretched. Pure, any thread; nothing is cached between passes.

#include <functional>
#include <limits>
#include <optional>

#include <QList>
#include <QPointF>
#include <QSizeF>

namespace ostrel {

struct FlowRow {
    QList<int> indices;   // positions in the item list, in order
    QList<QSizeF> sizes;  // each item's measured size
    qreal width = 0;      // measured widths plus the gaps between them
    qreal height = 0;     // the tallest item
    bool operator==(const FlowRow&) const = default;
};

struct FlowRows {
    // Measures item `index`: its ideal size with no width given, or its size
    // when `width` is proposed.
    using Measure = std::function<QSizeF(int index, std::optional<qreal> width)>;

    static constexpr qreal open = std::numeric_limits<qreal>::infinity();

    // `lineSpacing` defaults to `spacing`.
    FlowRows(qreal spacing, std::optional<qreal> lineSpacing = std::nullopt)
        : m_spacing(spacing), m_lineSpacing(lineSpacing.value_or(spacing))
    {
    }

    QList<FlowRow> rows(int count, const Measure& measure, qreal maximumWidth) const;
    // The size the items need within `proposedWidth` (none: no limit): the
    // widest row, never more than a proposed width, and the rows' heights
    // with the line gaps between them.
    QSizeF size(const QList<FlowRow>& rows, std::optional<qreal> proposedWidth) const;
    // Each item's top-left corner, by index, for rows placed from (0, 0).
    QList<QPointF> positions(const QList<FlowRow>& rows, int count) const;

private:
    qreal m_spacing;
    qreal m_lineSpacing;
};

} // namespace ostrel
