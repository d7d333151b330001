/*
 * Encodes the text once in setText(), only to learn whether it can be drawn, and again in paint(),
 * where the resulting image is stretched over the item.
 */
#include "QRCodeImage.h"

#include <QPainter>

#include "pairing/PairingQRCode.h"

namespace ostrel {

QRCodeImage::QRCodeImage(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
    setSmooth(false);
}

void QRCodeImage::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Set before textChanged, which also announces `drawable`, so bindings read the new value.
    m_drawable = PairingQRCode::makeImage(text).has_value();
    emit textChanged();
    update();
}

void QRCodeImage::paint(QPainter* painter)
{
    const std::optional<QImage> image = PairingQRCode::makeImage(m_text);
    if (!image)
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawImage(QRectF(0, 0, width(), height()), *image);
}

} // namespace ostrel
