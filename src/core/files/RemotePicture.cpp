/*
 * Turns a source address into a status and an image. Setters and componentComplete lead to
 * restart, which raises a generation number, answers from the cache where it can and otherwise
 * starts load. The coroutines load and scaleDown drop their result when the object is gone or the
 * generation has changed. Status and image change together, in finish.
 */
#include "files/RemotePicture.h"

#include <QNetworkAccessManager>

#include "files/PictureDownload.h"
#include "platform/OffThread.h"
#include "store/OstrelStore.h"
#include "settings/ViewServices.h"

namespace ostrel {

RemotePicture::RemotePicture(QObject* parent)
    : QObject(parent)
{
}

RemotePicture::RemotePicture(ViewServices& services, QObject* parent)
    : QObject(parent)
    , m_services(&services)
{
}

void RemotePicture::setServices(ViewServices* services)
{
    if (m_services == services)
        return;
    m_services = services;
    restart();
}

void RemotePicture::setStore(OstrelStore* store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
    restart();
}

void RemotePicture::setSource(const QUrl& source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
    restart();
}

void RemotePicture::setMaxSide(int side)
{
    // A negative side becomes 0, which means no scaling.
    side = std::max(0, side);
    if (m_maxSide == side)
        return;
    m_maxSide = side;
    emit maxSideChanged();
    restart();
}

bool RemotePicture::needsScaling(const QImage& image) const
{
    return m_maxSide > 0 && (image.width() > m_maxSide || image.height() > m_maxSide);
}

QCoro::Task<> RemotePicture::scaleDown(QImage image, quint64 generation)
{
    QPointer<RemotePicture> self(this);
    // The image and side are copied into the closure so that the worker never touches this object.
    // With a side of 200, a picture of 4000 by 3000 becomes 200 by 150.
    auto scaling = [image = std::move(image), side = m_maxSide] {
        return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    };
    const QImage scaled = co_await offMainThread(std::move(scaling));
    if (!self || self->m_generation != generation)
        co_return;
    self->finish(Status::Ready, scaled);
}

void RemotePicture::classBegin()
{
    // The flag starts out true, so an object made in C++ loads from its first setter on. Clearing
    // it here lets QML set all initial properties before one single load.
    m_complete = false;
}

void RemotePicture::componentComplete()
{
    m_complete = true;
    restart();
}

void RemotePicture::finish(Status status, const QImage& image)
{
    // Null images share one cache key, so a restart while already loading emits no second signal.
    if (m_status == status && m_image.cacheKey() == image.cacheKey())
        return;
    m_status = status;
    m_image = image;
    emit statusChanged();
}

void RemotePicture::restart()
{
    if (!m_complete)
        return;
    // Raised before the early exits below, so clearing the source also makes a running load stale.
    ++m_generation;
    if (m_source.isEmpty()) {
        finish(Status::Empty, {});
        return;
    }
    PreviewImageCache* cache = m_services ? m_services->parts().previewImages : nullptr;
    if (!cache) {
        finish(Status::Failed, {});
        return;
    }
    const PreviewImage picture{PreviewImage::Remote{m_source}, {}, {}};
    if (const auto kept = cache->cached(picture)) {
        if (!needsScaling(kept->image)) {
            finish(Status::Ready, kept->image);
            return;
        }
        // Clears the previous picture while the copy is being scaled.
        finish(Status::Loading, {});
        scaleDown(kept->image, m_generation);
        return;
    }
    finish(Status::Loading, {});
    load(picture, m_generation, cache);
}

QCoro::Task<> RemotePicture::load(PreviewImage picture, quint64 generation, PreviewImageCache* cache)
{
    QPointer<RemotePicture> self(this);
    PreviewImageCache::Fetch fetch
        = picturedownload::fetcher(m_services ? m_services->pictureNetwork() : nullptr, m_store);
    const auto loaded = co_await cache->load(std::move(picture), std::move(fetch));
    if (!self || self->m_generation != generation)
        co_return;
    if (!loaded)
        self->finish(Status::Failed, {});
    else if (self->needsScaling(loaded->image))
        co_await self->scaleDown(loaded->image, generation);
    else
        self->finish(Status::Ready, loaded->image);
}

} // namespace ostrel
