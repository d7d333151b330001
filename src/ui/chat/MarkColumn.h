#pragma once
// The resting marks of the message map, drawn as one picture: a capsule per
// mark, every one in the same look, each row `spacing` high from the top,
// 9 pixels in from the leading edge. Marks listed in `skipped` are left out
// (the map draws those itself while they stand out or move). Main thread.

#include <QColor>
#include <QImage>
#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class MarkColumn : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(double markWidth READ markWidth WRITE setMarkWidth NOTIFY markWidthChanged)
    Q_PROPERTY(double markHeight READ markHeight WRITE setMarkHeight NOTIFY markHeightChanged)
    Q_PROPERTY(double markOpacity READ markOpacity WRITE setMarkOpacity NOTIFY markOpacityChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QList<int> skipped READ skipped WRITE setSkipped NOTIFY skippedChanged)

public:
    // Where a capsule starts, measured from the leading edge of its row.
    static constexpr double inset = 9;

    explicit MarkColumn(QQuickItem* parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count);
    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);
    double markWidth() const { return m_width; }
    void setMarkWidth(double width);
    double markHeight() const { return m_height; }
    void setMarkHeight(double height);
    double markOpacity() const { return m_opacity; }
    void setMarkOpacity(double opacity);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QList<int> skipped() const { return m_skipped; }
    void setSkipped(const QList<int>& skipped);

    void paint(QPainter* painter) override;

signals:
    void countChanged();
    void spacingChanged();
    void markWidthChanged();
    void markHeightChanged();
    void markOpacityChanged();
    void colorChanged();
    void skippedChanged();

private:
    int m_count = 0;
    double m_spacing = 0;
    double m_width = 3;
    double m_height = 3;
    double m_opacity = 1;
    QColor m_color;
    QList<int> m_skipped;
};

} // namespace ostrel
