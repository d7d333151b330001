/*
 * Turns the addresses a user picked into files with bytes and a media type, or into entries saying
 * why a file was not taken. readLocalFiles walks the list in order and passes each local path to
 * readOne, which tests kind and size, reads, tests the size again and then settles the type. A
 * failure becomes an entry of the result and the walk goes on; only a lack of room ends it early.
 */
#include "store/PendingFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include "model/MediaTypes.h"
#include "model/TimeTexts.h"

namespace ostrel {

QString tooManyFilesText()
{
    return QStringLiteral("Attach at most %1 files to one message.").arg(kMaxPendingFiles);
}

QString fileTooLargeText(const QString& name, qint64 size)
{
    // The 25.0 is a literal, not worked out from kMaxAttachmentBytes (26,214,400 = 25 × 1024 ×
    // 1024), so the two have to change together.
    return name + QStringLiteral(" is ") + byteCountText(size) + QStringLiteral(". The limit is ")
        + QString::asprintf("%.1f MB", 25.0) + u'.';
}

std::optional<QByteArray> previewFor(const QString& type, const QByteArray& data)
{
    if (!imageMimeTypes().contains(type))
        return std::nullopt;
    return data;
}

namespace {

QString couldNotAttach(const QString& name, const QString& why)
{
    return QStringLiteral("Could not attach ") + name + QStringLiteral(". ") + why;
}

LocalFileRead refused(OutgoingFile file, QString refusal)
{
    LocalFileRead out;
    out.outcome = LocalFileRead::Outcome::refused;
    out.file = std::move(file);
    out.refusal = std::move(refusal);
    return out;
}

LocalFileRead readOne(const QString& path)
{
    const QFileInfo info(path);
    OutgoingFile file;
    // A path that ends in a slash has an empty file name, so the whole path stands in and the
    // refusal still names something.
    file.name = info.fileName().isEmpty() ? path : info.fileName();

    // Look before reading: a folder, a device or a pipe is never opened (a
    // pipe would block the read), and a file over the limit is never loaded.
    if (!info.isFile())
        return refused(file, couldNotAttach(file.name, QStringLiteral("Only files can be attached.")));
    if (info.size() > kMaxAttachmentBytes) {
        LocalFileRead large = refused(file, fileTooLargeText(file.name, info.size()));
        large.tooLarge = true;
        return large;
    }

    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return refused(file, couldNotAttach(file.name, source.errorString() + u'.'));
    // One byte past the limit tells a file that grew since it was looked at.
    file.data = source.read(kMaxAttachmentBytes + 1);
    // read() gives an empty array for an empty file and for a failure alike; error() tells them
    // apart. An empty file passes and is attached with no bytes.
    if (source.error() != QFileDevice::NoError)
        return refused(file, couldNotAttach(file.name, source.errorString() + u'.'));
    if (file.data.size() > kMaxAttachmentBytes) {
        // The read stopped at 26,214,401 bytes, which would understate a file that grew to 30 MB,
        // so the size is asked for again. The larger value wins in case the file has shrunk or
        // vanished since.
        const qint64 size = std::max<qint64>(QFileInfo(path).size(), file.data.size());
        // Dropped before the refusal is built, so that it does not carry 25 MB of bytes nobody
        // will send.
        file.data.clear();
        LocalFileRead large = refused(file, fileTooLargeText(file.name, size));
        large.tooLarge = true;
        return large;
    }
    // A picture is known by its bytes whatever its name says.
    const QMimeDatabase types;
    const QString byContent = types.mimeTypeForData(file.data).name();
    static const QStringList pictures{QStringLiteral("image/png"), QStringLiteral("image/jpeg"),
                                      QStringLiteral("image/gif"), QStringLiteral("image/webp")};
    file.type = pictures.contains(byContent) ? byContent : types.mimeTypeForFileNameAndData(file.name, file.data).name();

    LocalFileRead out;
    out.outcome = LocalFileRead::Outcome::read;
    out.file = std::move(file);
    return out;
}

} // namespace

QList<LocalFileRead> readLocalFiles(const QList<QUrl>& files, qsizetype room)
{
    QList<LocalFileRead> out;
    qsizetype taken = 0;
    for (const QUrl& url : files) {
        // Only successful reads use up room. With room 2 and the list a, folder, b, c, d, the
        // result is read, refused, read, noRoom for c, and no entry for d. A room of zero or less
        // gives a single noRoom entry.
        if (taken >= room) {
            LocalFileRead full;
            full.outcome = LocalFileRead::Outcome::noRoom;
            full.file.name = url.fileName();
            out.append(std::move(full));
            break;
        }
        if (!url.isLocalFile()) {
            OutgoingFile named;
            named.name = url.toDisplayString();
            out.append(refused(named, couldNotAttach(named.name, QStringLiteral("Only files on this device can be "
                                                                                "attached."))));
            continue;
        }
        LocalFileRead one = readOne(url.toLocalFile());
        if (one.outcome == LocalFileRead::Outcome::read)
            ++taken;
        out.append(std::move(one));
    }
    return out;
}

} // namespace ostrel
