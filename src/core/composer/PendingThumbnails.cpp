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

struct Kept {
    QMutex lock;
    QHash<QString, QImage> images;
    QStringList order; // oldest first
};

Kept& kept()
{
    static Kept shared;
    return shared;
}

QImage roundedSquare(const QByteArray& bytes)
{
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    // Decode no more than the square needs: a large photo stays cheap.
    const QSize size = reader.size();
    const int side = PendingThumbnails::side;
    if (size.isValid() && (size.width() > side || size.height() > side))
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatioByExpanding));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    const QImage filled = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, side, side), kRadius, kRadius);
    painter.setClipPath(rounded);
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
    Kept& k = kept();
    QMutexLocker locked(&k.lock);
    if (!k.images.contains(key))
        k.order.append(key);
    k.images.insert(key, square);
    while (k.order.size() > capacity)
        k.images.remove(k.order.takeFirst());
    return QStringLiteral("image://pending/") + key;
}

QImage PendingThumbnails::get(const QString& key)
{
    Kept& k = kept();
    QMutexLocker locked(&k.lock);
    return k.images.value(key);
}

} // namespace ostrel
