#pragma once
// PendingPictures: the image provider "pending" of the views: the thumbnails
// of files waiting in the message boxes, by id (PendingThumbnails).

#include <QQuickImageProvider>

namespace ostrel {

class PendingPictures : public QQuickImageProvider {
public:
    PendingPictures();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace ostrel
