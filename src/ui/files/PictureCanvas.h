#pragma once
// Draws one decoded picture in the item's box: stretched to it, or covering it
// (keeping its proportions, the overflow cut off), optionally inside a rounded
// shape. Smooth while the picture is shown up to twice its fitted size,
// plainer above that so large magnified pictures stay quick. The view lays it
// out; main thread.

#include <QImage>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class PictureCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(bool fine READ fine WRITE setFine NOTIFY fineChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    // Corner radii of the top and bottom corners; the picture outside the
    // rounded shape is left clear.
    Q_PROPERTY(qreal topRadius READ topRadius WRITE setTopRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY shapeChanged)
    // The size the whole picture is drawn at, before the box cuts it.
    Q_PROPERTY(qreal paintedWidth READ paintedWidth NOTIFY paintedSizeChanged)
    Q_PROPERTY(qreal paintedHeight READ paintedHeight NOTIFY paintedSizeChanged)

public:
    enum class FillMode { Stretch, PreserveAspectCrop };
    Q_ENUM(FillMode)

    explicit PictureCanvas(QQuickItem* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    bool fine() const { return m_fine; }
    void setFine(bool fine);
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    qreal topRadius() const { return m_topRadius; }
    void setTopRadius(qreal radius);
    qreal bottomRadius() const { return m_bottomRadius; }
    void setBottomRadius(qreal radius);
    qreal paintedWidth() const { return pictureRect().width(); }
    qreal paintedHeight() const { return pictureRect().height(); }

    void paint(QPainter* painter) override;

signals:
    void imageChanged();
    void fineChanged();
    void fillModeChanged();
    void shapeChanged();
    void paintedSizeChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    // Where the whole picture goes, in item coordinates.
    QRectF pictureRect() const;
    void changed(QSizeF paintedBefore);

    QImage m_image;
    bool m_fine = true;
    FillMode m_fillMode = FillMode::Stretch;
    qreal m_topRadius = 0;
    qreal m_bottomRadius = 0;
};

} // namespace ostrel
