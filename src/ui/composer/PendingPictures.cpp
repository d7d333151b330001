/*
 * Looks a thumbnail up by its id and fits it to the size the view asks for.
 */
#include "composer/PendingPictures.h"

#include "composer/PendingThumbnails.h"

namespace ostrel {

PendingPictures::PendingPictures(const PendingThumbnails& thumbnails)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_thumbnails(thumbnails)
{
}

QImage PendingPictures::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    QImage image = m_thumbnails.get(id);
    // Without a usable requested size the picture keeps its own. A 400 by 200 picture asked for at
    // 100 by 100 becomes 100 by 50.
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size)
        *size = image.size();
    return image;
}

} // namespace ostrel
