#include "composer/PendingPictures.h"

#include "composer/PendingThumbnails.h"

namespace ostrel {

PendingPictures::PendingPictures() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage PendingPictures::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    QImage image = PendingThumbnails::get(id);
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size)
        *size = image.size();
    return image;
}

} // namespace ostrel
