#include "PictureCanvas.h"

#include <QPainter>

namespace ostrel {

PictureCanvas::PictureCanvas(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
}

void PictureCanvas::setImage(const QImage& image)
{
    if (m_image.cacheKey() == image.cacheKey())
        return;
    m_image = image;
    emit imageChanged();
    update();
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

void PictureCanvas::paint(QPainter* painter)
{
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, m_fine);
    painter->drawImage(boundingRect(), m_image);
}

} // namespace ostrel
