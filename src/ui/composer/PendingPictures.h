#pragma once
// PendingPictures: the image provider "pending" of the views: the thumbnails
// of files waiting in the message boxes, by id (PendingThumbnails).

#include <QQuickImageProvider>

namespace ostrel {

class PendingThumbnails;

class PendingPictures : public QQuickImageProvider {
public:
    // `thumbnails` outlive the engine that asks.
    explicit PendingPictures(const PendingThumbnails& thumbnails);
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    const PendingThumbnails& m_thumbnails;
};

} // namespace ostrel
