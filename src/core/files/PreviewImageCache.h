#pragma once
// PreviewImageCache: the pictures the viewer shows, loaded from their
// source and decoded on the worker pool. The last 12 web pictures stay in
// memory, as long as they and their bytes take at most kMaxKeptBytes in all
// (the oldest go first); a picture whose load is already running is not
// fetched twice.
// Files on this computer, served and pending pictures are read again each
// time. Nothing is written to disk.
//
// Bounds: a download or file read stops past 26,214,400 bytes; a picture is
// decoded only when it is at most 16,384 pixels on a side and 64 megapixels
// in all (so a small file cannot claim gigabytes when decoded).
//
// One for the app, owned by its services; main thread only.

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include "model/PreviewImage.h"

namespace ostrel {

class PreviewImageCache : public QObject {
    Q_OBJECT

public:
    struct Loaded {
        QImage image;
        QByteArray data; // exactly as read or downloaded
    };
    // One download: the body of a 2xx answer, or none.
    using Fetch = std::function<QCoro::Task<std::optional<QByteArray>>(QUrl url, bool bypassCache)>;

    static constexpr qsizetype kKept = 12;
    static constexpr qint64 kMaxKeptBytes = 256LL * 1024 * 1024;
    static constexpr int kMaxSide = 16384;
    static constexpr qint64 kMaxPixels = 64LL * 1024 * 1024;

    explicit PreviewImageCache(QObject* parent = nullptr);

    std::optional<Loaded> cached(const PreviewImage& image) const;
    // `fetch` downloads web and served pictures (the environment's own).
    QCoro::Task<std::optional<Loaded>> load(PreviewImage image, Fetch fetch);

    // Decodes within the bounds above; none for anything else.
    static std::optional<QImage> decode(const QByteArray& data);
    static QCoro::Task<std::optional<QByteArray>> readFile(QString path);

    QList<QString> order() const { return m_order; }
    // What the kept pictures take: their decoded pixels and their bytes.
    qint64 keptBytes() const { return m_keptBytes; }

private:
    class Run;
    QCoro::Task<std::optional<Loaded>> fetchSource(PreviewImage::Source source, Fetch fetch);
    static qint64 weightOf(const Loaded& loaded);
    void keep(const QString& id, const Loaded& loaded);
    void forget(const QString& id);

    QHash<QString, Loaded> m_entries;
    QList<QString> m_order;
    qint64 m_keptBytes = 0;
    QHash<QString, std::shared_ptr<Run>> m_inFlight;
};

} // namespace ostrel
