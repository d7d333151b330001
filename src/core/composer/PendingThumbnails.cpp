/*
 * Turns picture bytes into rounded squares and keeps them under their ids for later lookup by key.
 * Decoding works on local objects alone, so it happens before the mutex is taken; the lock covers
 * just the map and the order list, which must change together.
 */
#include "composer/PendingThumbnails.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

namespace ostrel {

namespace {

constexpr qreal kRadius = 20; // the chip's 10 points, doubled

QImage roundedSquare(const QByteArray& bytes)
{
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    // Decode no more than the square needs: a large photo stays cheap.
    const QSize size = reader.size();
    const int side = PendingThumbnails::side;
    // A reader that cannot tell the size beforehand decodes in full. A 4000 by 3000 photo is read
    // at 149 by 112.
    if (size.isValid() && (size.width() > side || size.height() > side))
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatioByExpanding));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    const QImage filled = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the corners outside the clip are never painted.
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, side, side), kRadius, kRadius);
    painter.setClipPath(rounded);
    // Centres the overflow so both ends are cropped: at 149 wide, x is (112 - 149) / 2 = -18.
    painter.drawImage((side - filled.width()) / 2, (side - filled.height()) / 2, filled);
    return square;
}

} // namespace

QImage PendingThumbnails::square(const QByteArray& preview)
{
    return roundedSquare(preview);
}

QString PendingThumbnails::put(const QUuid& id, const QByteArray& preview)
{
    return keep(id, roundedSquare(preview));
}

QString PendingThumbnails::keep(const QUuid& id, const QImage& square)
{
    if (square.isNull())
        return {};
    const QString key = id.toString(QUuid::WithoutBraces);
    QMutexLocker locked(&m_lock);
    // A repeated id replaces its picture but keeps its old place in the queue, so no key is listed
    // twice.
    if (!m_images.contains(key))
        m_order.append(key);
    m_images.insert(key, square);
    while (m_order.size() > capacity)
        m_images.remove(m_order.takeFirst());
    return QStringLiteral("image://pending/") + key;
}

QImage PendingThumbnails::get(const QString& key) const
{
    QMutexLocker locked(&m_lock);
    return m_images.value(key);
}

} // namespace ostrel
