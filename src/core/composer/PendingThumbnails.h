#pragma once
// PendingThumbnails: the small square pictures of the files waiting in the
// message boxes, kept for the views' image provider ("image://pending/<id>").
//
// One for the app, owned by its services; bounded (the oldest go first).
// `square` decodes and runs on any thread (the views run it on the worker
// pool); `keep` and `put` run on the main thread; `get` may run on the thread
// that loads the views' images.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QStringList>
#include <QString>
#include <QUuid>

namespace ostrel {

class PendingThumbnails {
public:
    static constexpr int side = 112; // twice the chip's 56 points
    static constexpr int capacity = 200;

    // Decodes the preview into a filled, centred, rounded square; null when
    // the bytes are not a picture.
    static QImage square(const QByteArray& preview);
    // Keeps a square and answers its address for an Image; empty for a null one.
    QString keep(const QUuid& id, const QImage& square);
    // Both at once.
    QString put(const QUuid& id, const QByteArray& preview);
    // The square for an address's last part; null when none is kept.
    QImage get(const QString& key) const;

private:
    mutable QMutex m_lock;
    QHash<QString, QImage> m_images;
    QStringList m_order; // oldest first
};

} // namespace ostrel
