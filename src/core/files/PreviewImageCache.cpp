/*
 * Gets a picture's bytes from a file, from memory or by download, decodes them off the main thread
 * and returns image and bytes together. load tries the kept web pictures, then joins a running
 * load of the same id, and only then starts fetchSource. m_entries, m_order and m_keptBytes
 * describe one set of pictures, so they change together in keep and forget.
 */
#include "files/PreviewImageCache.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <qcoro/qcorosignal.h>

#include "files/PictureDownload.h"
#include "platform/OffThread.h"

namespace ostrel {

// A fetch that others may wait for.
class PreviewImageCache::Run : public QObject {
    Q_OBJECT
public:
    // Set before finished is sent, so a caller that finds it true takes the result instead of
    // waiting for a signal already gone.
    bool done = false;
    std::optional<Loaded> result;
signals:
    void finished();
};

PreviewImageCache::PreviewImageCache(QObject* parent)
    : QObject(parent)
{
}

std::optional<PreviewImageCache::Loaded> PreviewImageCache::cached(const PreviewImage& image) const
{
    if (!image.isRemote())
        return std::nullopt;
    const auto it = m_entries.constFind(image.id());
    if (it == m_entries.cend())
        return std::nullopt;
    return *it;
}

std::optional<QImage> PreviewImageCache::decode(const QByteArray& data)
{
    if (data.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The limit is in megabytes: 64 megapixels at 4 bytes each make 256.
    reader.setAllocationLimit(int(kMaxPixels * 4 / (1024 * 1024)));
    // The size is asked for before decoding, so a picture too large is refused before its pixels
    // take memory. 16384 by 4096 is exactly the limit and passes; one more row does not.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide
        || qint64(size.width()) * size.height() > kMaxPixels)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

QCoro::Task<std::optional<QByteArray>> PreviewImageCache::readFile(QString path)
{
    auto work = [path]() -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        // One byte more than allowed is asked for, which tells a file that is too large from one
        // exactly at the limit without reading the rest.
        const QByteArray bytes = file.read(picturedownload::kMaxBytes + 1);
        if (bytes.size() > picturedownload::kMaxBytes || file.error() != QFile::NoError)
            return std::nullopt;
        return bytes;
    };
    auto bytes = co_await offMainThread(std::move(work));
    co_return bytes;
}

QCoro::Task<std::optional<PreviewImageCache::Loaded>> PreviewImageCache::fetchSource(PreviewImage::Source source,
                                                                                     Fetch fetch)
{
    std::optional<QByteArray> bytes;
    if (const auto* file = std::get_if<PreviewImage::File>(&source)) {
        bytes = co_await readFile(file->url.toLocalFile());
    } else if (const auto* pending = std::get_if<PreviewImage::Pending>(&source)) {
        bytes = pending->bytes;
    } else if (fetch) {
        const auto* remote = std::get_if<PreviewImage::Remote>(&source);
        const QUrl url = remote ? remote->url : std::get<PreviewImage::Served>(source).url;
        // Served pictures bypass the download's cache, web pictures do not.
        bytes = co_await fetch(url, !remote);
    }
    if (!bytes)
        co_return std::nullopt;
    auto decoding = [data = *bytes] { return decode(data); };
    auto image = co_await offMainThread(std::move(decoding));
    if (!image)
        co_return std::nullopt;
    co_return Loaded{*image, *bytes};
}

qint64 PreviewImageCache::weightOf(const Loaded& loaded)
{
    return qint64(loaded.image.sizeInBytes()) + loaded.data.size();
}

void PreviewImageCache::forget(const QString& id)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    m_keptBytes -= weightOf(*it);
    m_entries.erase(it);
    m_order.removeAll(id);
}

void PreviewImageCache::keep(const QString& id, const Loaded& loaded)
{
    // A picture kept again must not be counted or listed twice.
    forget(id);
    const qint64 weight = weightOf(loaded);
    // Checked before making room, or one huge picture would push out all the others and still not
    // fit.
    if (weight > kMaxKeptBytes)
        return;
    // The order is that of keeping, not of last use. With 200 MB kept, a picture of 100 MB pushes
    // out the oldest until at most 156 MB remain.
    while (!m_order.isEmpty() && (m_order.size() >= kKept || m_keptBytes + weight > kMaxKeptBytes))
        forget(m_order.first());
    m_entries.insert(id, loaded);
    m_order.append(id);
    m_keptBytes += weight;
}

QCoro::Task<std::optional<PreviewImageCache::Loaded>> PreviewImageCache::load(PreviewImage image, Fetch fetch)
{
    const QString id = image.id();
    if (image.isRemote()) {
        if (const auto it = m_entries.constFind(id); it != m_entries.cend()) {
            const Loaded kept = *it;
            co_return kept;
        }
    }
    // The shared pointer keeps the run alive while waiting, even after it has left m_inFlight.
    if (const auto running = m_inFlight.value(id)) {
        if (!running->done)
            co_await qCoro(running.get(), &Run::finished);
        const std::optional<Loaded> shared = running->result;
        co_return shared;
    }
    auto run = std::make_shared<Run>();
    // Entered before the first wait, so a second call for the same id finds it.
    m_inFlight.insert(id, run);
    QPointer<PreviewImageCache> self(this);
    auto result = co_await fetchSource(image.source, std::move(fetch));
    run->done = true;
    run->result = result;
    if (self) {
        self->m_inFlight.remove(id);
        if (result && image.isRemote())
            self->keep(id, *result);
    }
    // Sent even when the cache is gone, because other callers may still be waiting on this run.
    emit run->finished();
    co_return result;
}

} // namespace ostrel

#include "PreviewImageCache.moc"
