#pragma once
// FlowLayout: places its child items left to right and wraps them onto
// further rows when its width runs out. Each child is measured at its
// implicit size; one wider than the layout is given the full width and
// measured again, so a wrapping text wraps. Rows are left-aligned and every
// child hangs from its row's top edge.
//
// With a width set, rows break at that width; without one the children stand
// in one row and the layout's width follows. The implicit width is that
// one-row width, the implicit height the height at the current width.
// Invisible children take no room. Main thread (a Qt Quick item).

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class FlowLayout : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    // The gap between rows; negative (the default) means `spacing`.
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY laidOut)

public:
    explicit FlowLayout(QQuickItem* parent = nullptr);
    ~FlowLayout() override;

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal lineSpacing);
    int rowCount() const { return m_rowCount; }

signals:
    void spacingChanged();
    void lineSpacingChanged();
    void laidOut();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void componentComplete() override;
    void updatePolish() override;

private:
    void watch(QQuickItem* child);
    void relayout();

    qreal m_spacing = 0;
    qreal m_lineSpacing = -1;
    int m_rowCount = 0;
    bool m_placing = false;
};

} // namespace ostrel
