/*
 * Turns a clipboard snapshot into files the message box can attach. `takeClipboard` settles on
 * local files, text or one picture and copies out just that; `pasteContents` then works from the
 * copy alone and passes a picture to `attachablePicture`. There the bytes are tried as they are,
 * then re-encoded, then kept under their declared type, so some file always results.
 * `pastedFilesError` serves the other branch, summing up how reading the pasted local files went.
 */
#include "composer/ClipboardFiles.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>

#include "window/ImageKind.h"

namespace ostrel {

namespace {

// The clipboard's own picture type when a program put a bare image there.
constexpr auto kQtImage = "application/x-qt-image";

bool isKeptType(const QString& type)
{
    return type == u"image/png" || type == u"image/jpeg" || type == u"image/gif" || type == u"image/webp";
}

// Types whose pictures become JPEG rather than PNG: photos from cameras.
bool becomesJpeg(const QString& type)
{
    if (type.isEmpty())
        return false;
    const QMimeType mime = QMimeDatabase().mimeTypeForName(type);
    // The given type stays in the list beside the database's name and aliases, so a HEIC type that
    // the MIME database does not know still matches.
    const QStringList names = QStringList{mime.name(), type} + mime.aliases();
    for (const QString& name : names) {
        if (name.startsWith(u"image/heic") || name.startsWith(u"image/heif"))
            return true;
    }
    return mime.isValid() && mime.inherits(QStringLiteral("image/x-dcraw"));
}

} // namespace

bool looksLikeURL(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Space inside the trimmed text means it is more than one lone address.
    for (QChar c : trimmed) {
        if (c.isSpace())
            return false;
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    // Without a scheme the text is not taken for an address, so "example.com/a.png" is pasted as
    // text.
    return url.isValid() && !url.scheme().isEmpty();
}

QString attachmentFileName(const std::optional<QString>& suggested, const QString& extension, const QString& base,
                           int number, const QDateTime& now)
{
    if (suggested && !suggested->isEmpty()) {
        const qsizetype dot = suggested->lastIndexOf(u'.');
        // A dot in first place does not start an extension: ".scan" becomes ".scan.png", while
        // "a.b.heic" becomes "a.b.png".
        const QString stem = dot > 0 ? suggested->left(dot) : *suggested;
        return stem + u'.' + extension;
    }
    QString name = base + u' ' + now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    if (number >= 2)
        name += QStringLiteral(" (%1)").arg(number);
    return name + u'.' + extension;
}

std::optional<QByteArray> convertPicture(const QByteArray& data, const QByteArray& format)
{
    QBuffer source;
    // The data must be set before opening, since `QBuffer` ignores `setData` while it is open.
    source.setData(data);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;

    QByteArray out;
    QBuffer target(&out);
    target.open(QIODevice::WriteOnly);
    QImageWriter writer(&target, format);
    if (format == "jpg") {
        writer.setQuality(90);
        // JPEG has no transparency: flatten onto white rather than black.
        if (image.hasAlphaChannel()) {
            QImage flat(image.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            QPainter painter(&flat);
            painter.drawImage(0, 0, image);
            // Painting has to finish before `flat` is assigned to `image`.
            painter.end();
            image = flat;
        }
    }
    if (!writer.write(image))
        return std::nullopt;
    return out;
}

OutgoingFile attachablePicture(const QByteArray& data, const QString& type, const std::optional<QString>& suggested,
                               const QString& base, int number, const QDateTime& now)
{
    OutgoingFile file;
    // The kind comes from the bytes and `type` is not consulted, so a picture declared as the
    // wrong type is still named after its content.
    if (const auto kind = imageKind(data)) {
        file.name = attachmentFileName(suggested, kind->extension, base, number, now);
        file.type = kind->mimeType;
        file.data = data;
        return file;
    }
    // This one choice sets the encoding, the extension and the MIME type, which have to agree.
    const bool jpeg = becomesJpeg(type);
    if (auto converted = convertPicture(data, jpeg ? QByteArray("jpg") : QByteArray("png"))) {
        file.name = attachmentFileName(suggested, jpeg ? QStringLiteral("jpg") : QStringLiteral("png"), base, number,
                                       now);
        file.type = jpeg ? QStringLiteral("image/jpeg") : QStringLiteral("image/png");
        file.data = std::move(*converted);
        return file;
    }
    // Neither recognised nor decodable, so the bytes go out unchanged. An empty or unknown type
    // gives "img" and application/octet-stream; a known type without a suffix keeps its name but
    // also gets "img".
    const QMimeType mime = type.isEmpty() ? QMimeType() : QMimeDatabase().mimeTypeForName(type);
    const QString extension = mime.isValid() && !mime.preferredSuffix().isEmpty() ? mime.preferredSuffix()
                                                                                  : QStringLiteral("img");
    file.name = attachmentFileName(suggested, extension, base, number, now);
    file.type = mime.isValid() ? mime.name() : QStringLiteral("application/octet-stream");
    file.data = data;
    return file;
}

ClipboardTake takeClipboard(const QMimeData& data)
{
    ClipboardTake take;
    if (data.hasUrls()) {
        // Addresses that are not local are passed over. If no local one remains, the snapshot is
        // judged by its text and picture instead, as when a browser copies a picture along with
        // its address.
        for (const QUrl& url : data.urls()) {
            if (url.isLocalFile())
                take.files.append(url);
        }
        if (!take.files.isEmpty())
            return take;
    }
    // Text that is more than a picture's address is pasted as text.
    if (data.hasText() && !looksLikeURL(data.text())) {
        take.isText = true;
        return take;
    }

    // One clipboard holds one item here: its picture, in the first kept type
    // it offers, else in the first picture type at all.
    const QStringList formats = data.formats();
    QString chosen;
    for (const QString& format : formats) {
        if (isKeptType(format)) {
            chosen = format;
            break;
        }
    }
    // Runs only when no kept type was found, and stops at its first hit. With image/bmp offered
    // before image/png, the loop above has already chosen PNG.
    for (qsizetype i = 0; chosen.isEmpty() && i < formats.size(); ++i) {
        if (formats[i].startsWith(u"image/"))
            chosen = formats[i];
    }

    if (!chosen.isEmpty()) {
        take.bytes = data.data(chosen);
        take.type = chosen;
    } else if (formats.contains(QLatin1StringView(kQtImage)) && data.hasImage()) {
        take.bareImage = qvariant_cast<QImage>(data.imageData());
    }
    // May be empty, for example for a lone web address without a picture; `pasteContents` then
    // answers none.
    return take;
}

std::optional<PasteContents> pasteContents(ClipboardTake take, const QDateTime& now)
{
    PasteContents out;
    if (!take.files.isEmpty()) {
        out.files = std::move(take.files);
        return out;
    }
    if (take.isText)
        return std::nullopt;
    QByteArray bytes = std::move(take.bytes);
    QString type = std::move(take.type);
    if (bytes.isEmpty() && !take.bareImage.isNull()) {
        // A bare image: it has no encoding of its own yet, so it becomes PNG.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The buffer writes straight into `bytes`, so a failed save could leave part of a picture
        // there. Clearing it lets the empty check below answer none.
        if (!take.bareImage.save(&buffer, "PNG"))
            bytes.clear();
        type = QStringLiteral("image/png");
    }
    if (bytes.isEmpty())
        return std::nullopt;
    // Number 1 adds no counter, so the name is "Pasted image", the time and the extension.
    out.images.append(attachablePicture(bytes, type, std::nullopt, QStringLiteral("Pasted image"), 1, now));
    return out;
}

std::optional<PasteContents> readClipboardFiles(const QMimeData& data, const QDateTime& now)
{
    return pasteContents(takeClipboard(data), now);
}

std::optional<QString> pastedFilesError(const QList<LocalFileRead>& reads)
{
    int unreadable = 0;
    bool noRoom = false;
    std::optional<QString> tooLarge;
    // All reads are tallied before a message is chosen, because the choice goes by kind and not by
    // order. With one unreadable file, one without room and one too large, only the unreadable one
    // is reported. Of several size refusals the last is kept.
    for (const LocalFileRead& one : reads) {
        if (one.outcome == LocalFileRead::Outcome::noRoom)
            noRoom = true;
        else if (one.outcome == LocalFileRead::Outcome::refused && one.tooLarge)
            tooLarge = one.refusal;
        else if (one.outcome == LocalFileRead::Outcome::refused)
            ++unreadable;
    }
    if (unreadable == 1)
        return QStringLiteral("One of the copied items could not be read.");
    if (unreadable > 1)
        return QString::number(unreadable) + QStringLiteral(" of the copied items could not be read.");
    if (noRoom)
        return tooManyFilesText();
    return tooLarge;
}

} // namespace ostrel
