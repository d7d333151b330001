/*
 * Collects changes to children, gaps and width as polish requests, so that several changes before
 * a frame cost one placing. updatePolish() then does the whole layout: FlowRows measures the
 * children through a callback and returns rows, which are written back as positions, sizes and
 * this item's implicit size. itemChange() keeps the signal connections in step with the child
 * list.
 */
#include "FlowLayout.h"

#include "prompt/FlowRows.h"

namespace ostrel {

FlowLayout::FlowLayout(QQuickItem* parent) : QQuickItem(parent) {}

FlowLayout::~FlowLayout()
{
    // The base destructor deletes the children, which tell of their sizes on the way.
    for (QQuickItem* child : childItems())
        disconnect(child, nullptr, this, nullptr);
}

void FlowLayout::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    emit spacingChanged();
    relayout();
}

void FlowLayout::setLineSpacing(qreal lineSpacing)
{
    if (qFuzzyCompare(m_lineSpacing, lineSpacing))
        return;
    m_lineSpacing = lineSpacing;
    emit lineSpacingChanged();
    relayout();
}

void FlowLayout::relayout()
{
    // Our own placing changes children's sizes; that must not start another pass.
    if (!m_placing)
        polish();
}

void FlowLayout::watch(QQuickItem* child)
{
    connect(child, &QQuickItem::implicitWidthChanged, this, &FlowLayout::relayout);
    connect(child, &QQuickItem::implicitHeightChanged, this, &FlowLayout::relayout);
    connect(child, &QQuickItem::visibleChanged, this, &FlowLayout::relayout);
}

void FlowLayout::itemChange(ItemChange change, const ItemChangeData& data)
{
    if (change == ItemChildAddedChange) {
        watch(data.item);
        relayout();
    } else if (change == ItemChildRemovedChange) {
        disconnect(data.item, nullptr, this, nullptr);
        relayout();
    }
    QQuickItem::itemChange(change, data);
}

void FlowLayout::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Only the width decides where rows break, so a new height or position asks for no pass.
    if (!qFuzzyCompare(newGeometry.width(), oldGeometry.width()))
        relayout();
}

void FlowLayout::componentComplete()
{
    QQuickItem::componentComplete();
    relayout();
}

void FlowLayout::updatePolish()
{
    m_placing = true;
    QList<QQuickItem*> items;
    for (QQuickItem* child : childItems()) {
        // A Repeater stands among its delegates as an empty item.
        if (child->isVisible() && (child->implicitWidth() > 0 || child->implicitHeight() > 0))
            items.append(child);
    }
    const auto measure = [&items](int i, std::optional<qreal> width) {
        QQuickItem* item = items[i];
        if (width) {
            // The width goes on first, so that a wrapping text reports the implicit height it has
            // at that width.
            item->setWidth(*width);
            return QSizeF(*width, item->implicitHeight());
        }
        item->setWidth(item->implicitWidth()); // its height at its own width
        return QSizeF(item->implicitWidth(), item->implicitHeight());
    };
    const FlowRows flow(m_spacing, m_lineSpacing < 0 ? std::nullopt : std::optional<qreal>(m_lineSpacing));
    const bool bounded = widthValid();
    // Without an explicitly set width nothing bounds the rows; the width left by the last implicit
    // size must not be taken for a limit.
    const qreal maximum = bounded ? width() : FlowRows::open;
    const QList<FlowRow> rows = flow.rows(int(items.size()), measure, maximum);
    const QList<QPointF> at = flow.positions(rows, int(items.size()));
    for (const FlowRow& row : rows) {
        for (qsizetype k = 0; k < row.indices.size(); ++k) {
            // Row indices count in `items`, the children that take room, not in childItems().
            QQuickItem* item = items[row.indices[k]];
            item->setPosition(at[row.indices[k]]);
            item->setSize(row.sizes[k]);
        }
    }
    // The width the children would take side by side, for parents that size to us.
    qreal natural = 0;
    for (QQuickItem* item : items)
        natural += item->implicitWidth();
    // One gap fewer than children: widths 40, 60 and 50 with a spacing of 8 give 150 + 16 = 166.
    if (!items.isEmpty())
        natural += m_spacing * qreal(items.size() - 1);
    setImplicitSize(natural, flow.size(rows, std::nullopt).height());
    // Cleared only after setImplicitSize(), which without a set width changes this item's own
    // width and would ask for another pass through geometryChange().
    m_placing = false;
    m_rowCount = int(rows.size());
    emit laidOut();
}

} // namespace ostrel
