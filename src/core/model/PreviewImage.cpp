/*
 * Derives identities and display names from a picture's source, and moves through a gallery by
 * those identities. The id ties it together: the opening picture is found by it, and the set of
 * gone pictures holds it, so stepping and counting both skip the same entries.
 */
#include "model/PreviewImage.h"

#include <QDir>

namespace ostrel {

namespace {

// `path()` is percent-decoded, so "/a/my%20cat.png" gives "my cat.png". A path ending in a slash
// has an empty last part and falls back to the host, then to "Image".
QString lastComponentOrHost(const QUrl& url)
{
    const QString path = url.path();
    const QString last = path.section(u'/', -1);
    if (!last.isEmpty() && last != u"/")
        return last;
    const QString host = url.host(QUrl::FullyEncoded);
    return host.isEmpty() ? QStringLiteral("Image") : host;
}

} // namespace

QString PreviewImage::id() const
{
    return idOf(source);
}

// Files compare by cleaned path, so "/a/../b.png" and "/b.png" are one picture. Pending pictures
// use their UUID alone; their bytes play no part.
QString PreviewImage::idOf(const Source& source)
{
    if (const auto* file = std::get_if<File>(&source))
        return QDir::cleanPath(file->url.toLocalFile());
    if (const auto* pending = std::get_if<Pending>(&source))
        return QStringLiteral("pending:") + pending->id.toString(QUuid::WithoutBraces).toUpper();
    if (const auto* remote = std::get_if<Remote>(&source))
        return remote->url.toString(QUrl::FullyEncoded);
    return std::get<Served>(source).url.toString(QUrl::FullyEncoded);
}

QString PreviewImage::fileName(const Source& source)
{
    if (const auto* remote = std::get_if<Remote>(&source))
        return lastComponentOrHost(remote->url);
    if (const auto* file = std::get_if<File>(&source))
        return lastComponentOrHost(file->url);
    if (const auto* served = std::get_if<Served>(&source))
        return served->path.section(u'/', -1);
    return QStringLiteral("Image");
}

// With duplicates in the list the first match is opened. Nothing is marked gone at the start.
ImageGallery ImageGallery::forImage(const PreviewImage& image, const QList<PreviewImage>& list)
{
    const QString id = image.id();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].id() == id)
            return ImageGallery{list, i, {}};
    }
    return ImageGallery{{image}, 0, {}};
}

std::optional<qsizetype> ImageGallery::nextVisibleIndex(int step, const QList<PreviewImage>& images, qsizetype start,
                                                        const QSet<QString>& gone)
{
    // A zero step would stay on one index and loop forever on a gone picture.
    if (step == 0)
        return std::nullopt;
    for (qsizetype i = start + step; i >= 0 && i < images.size(); i += step) {
        if (!gone.contains(images[i].id()))
            return i;
    }
    return std::nullopt;
}

// `position` stays none when `index` is out of range or its picture is gone. With four pictures,
// the first gone, index 2 gives position 2 of 3.
ImageGallery::Position ImageGallery::visiblePosition(qsizetype index, const QList<PreviewImage>& images,
                                                     const QSet<QString>& gone)
{
    Position out;
    for (qsizetype i = 0; i < images.size(); ++i) {
        if (gone.contains(images[i].id()))
            continue;
        ++out.count;
        if (i == index)
            out.position = out.count;
    }
    return out;
}

} // namespace ostrel
