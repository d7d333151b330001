/*
 * Paints a picture into an item's box, with square or rounded corners. pictureRect() is the single
 * source for where the picture lies: paint() draws by it and the painted size is read from it. The
 * setters ignore an unchanged value, and those that can alter the picture's size measure it before
 * storing the new value, then let changed() compare and schedule the repaint.
 */
#include "PictureCanvas.h"

#include <algorithm>

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace ostrel {

namespace {

// `box` with its top corners rounded by `top` and its bottom ones by
// `bottom`, each cut down to half the box's shorter side.
QPainterPath roundedBox(const QRectF& box, qreal top, qreal bottom)
{
    // A box of 100 by 40 limits both radii to 20, so two corners on one side can't overlap. The
    // box must not be empty, which paint() makes sure of before it gets here.
    const qreal most = std::min(box.width(), box.height()) / 2;
    top = std::clamp(top, 0.0, most);
    bottom = std::clamp(bottom, 0.0, most);
    QPainterPath path;
    path.moveTo(box.left(), box.top() + top);
    // Angles run counter-clockwise from three o'clock, so 180 with a sweep of -90 goes clockwise
    // from the left edge to the top. The other corners continue the same way round.
    path.arcTo(QRectF(box.left(), box.top(), 2 * top, 2 * top), 180, -90);
    path.lineTo(box.right() - top, box.top());
    path.arcTo(QRectF(box.right() - 2 * top, box.top(), 2 * top, 2 * top), 90, -90);
    path.lineTo(box.right(), box.bottom() - bottom);
    path.arcTo(QRectF(box.right() - 2 * bottom, box.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 0, -90);
    path.lineTo(box.left() + bottom, box.bottom());
    path.arcTo(QRectF(box.left(), box.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
    path.closeSubpath();
    return path;
}

} // namespace

PictureCanvas::PictureCanvas(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
}

void PictureCanvas::setImage(const QImage& image)
{
    // Compares identity, not pixels: a copy sharing the same data is skipped cheaply, while an
    // equal picture decoded again counts as new.
    if (m_image.cacheKey() == image.cacheKey())
        return;
    const QSizeF before = pictureRect().size();
    m_image = image;
    emit imageChanged();
    changed(before);
}

void PictureCanvas::setFine(bool fine)
{
    if (m_fine == fine)
        return;
    m_fine = fine;
    setAntialiasing(fine);
    emit fineChanged();
    update();
}

void PictureCanvas::setFillMode(FillMode mode)
{
    if (m_fillMode == mode)
        return;
    const QSizeF before = pictureRect().size();
    m_fillMode = mode;
    emit fillModeChanged();
    changed(before);
}

void PictureCanvas::setTopRadius(qreal radius)
{
    if (m_topRadius == radius)
        return;
    m_topRadius = radius;
    emit shapeChanged();
    update();
}

void PictureCanvas::setBottomRadius(qreal radius)
{
    if (m_bottomRadius == radius)
        return;
    m_bottomRadius = radius;
    emit shapeChanged();
    update();
}

void PictureCanvas::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    const QSizeF before = pictureRect().size();
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // The picture is placed in item coordinates, so a mere move needs no repaint.
    if (newGeometry.size() != oldGeometry.size())
        changed(before);
}

// Repaints even when the size is the same, since a new picture stretched to the same box still has
// other pixels.
void PictureCanvas::changed(QSizeF paintedBefore)
{
    if (pictureRect().size() != paintedBefore)
        emit paintedSizeChanged();
    update();
}

QRectF PictureCanvas::pictureRect() const
{
    const QRectF box = boundingRect();
    // Also keeps the divisions below, and those in paint(), from meeting a zero side.
    if (m_image.isNull() || box.isEmpty())
        return {};
    if (m_fillMode == FillMode::Stretch)
        return box;
    // The larger ratio covers the box on both axes. A 100 by 100 picture in a 200 by 100 box gets
    // scale 2 and becomes 200 by 200; centred, it runs from -50 to 150 vertically.
    const qreal scale = std::max(box.width() / m_image.width(), box.height() / m_image.height());
    QRectF picture(QPointF(), QSizeF(m_image.size()) * scale);
    picture.moveCenter(box.center());
    return picture;
}

void PictureCanvas::paint(QPainter* painter)
{
    const QRectF picture = pictureRect();
    if (picture.isEmpty())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, m_fine);
    if (m_topRadius <= 0 && m_bottomRadius <= 0) {
        painter->drawImage(picture, m_image);
        return;
    }
    // Filling the shape with the picture as its brush keeps the curved edges
    // smooth, which a clip path would not.
    QBrush brush(m_image);
    // Maps image pixels to item coordinates, scaling first and then shifting. In the example
    // above, pixel (50, 50) lands on (100, 50), the middle of the box. The picture covers the
    // whole box, so the brush's tiling doesn't show.
    brush.setTransform(QTransform::fromTranslate(picture.x(), picture.y())
                           .scale(picture.width() / m_image.width(), picture.height() / m_image.height()));
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawPath(roundedBox(boundingRect(), m_topRadius, m_bottomRadius));
}

} // namespace ostrel
