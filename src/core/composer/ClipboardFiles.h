#pragma once
// Files and pictures from the clipboard for the message box, and the naming
// and re-encoding of attached pictures.
//
// readClipboardFiles looks at one clipboard snapshot: local file addresses
// win; otherwise each picture becomes a ready-named file (PNG, JPEG, GIF and
// WebP kept as they are, other pictures re-encoded); copied text that is not
// a lone address means the paste is text and none is answered, even when a
// picture comes with it. Pure apart from the clock it is given and the image
// codecs; any thread.
//
// Reading the clipboard is split for the GUI thread: `takeClipboard` copies
// what the paste needs out of the clipboard (cheap, main thread), and
// `pasteContents` names, decodes and re-encodes the picture (slow, any thread).

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include "api/OutgoingFile.h"
#include "store/PendingFile.h"

class QMimeData;

namespace ostrel {

struct PasteContents {
    QList<QUrl> files;          // local files, when there are any
    QList<OutgoingFile> images; // otherwise the pictures, named
    bool operator==(const PasteContents&) const = default;
};

// What one clipboard snapshot holds for a paste, copied out of it.
struct ClipboardTake {
    QList<QUrl> files;   // local files, when there are any
    bool isText = false; // text that is not a lone address: pasted as text
    QByteArray bytes;    // the chosen picture's bytes, as offered
    QString type;        // their MIME type
    QImage bareImage;    // a bare image with no encoding of its own
    // Whether the paste has files or a picture at all.
    bool hasContents() const { return !files.isEmpty() || !bytes.isEmpty() || !bareImage.isNull(); }
};

ClipboardTake takeClipboard(const QMimeData& data);
std::optional<PasteContents> pasteContents(ClipboardTake take, const QDateTime& now);
// Both at once.
std::optional<PasteContents> readClipboardFiles(const QMimeData& data, const QDateTime& now);

// True for a lone address with a scheme ("https://…"), false for other text.
bool looksLikeURL(const QString& text);

// With a suggested name: that name with `extension` in place of its own.
// Without: base + " 2025-01-02 03.04.05" + " (n)" from the second on + "." + extension,
// at the local time `now`.
QString attachmentFileName(const std::optional<QString>& suggested, const QString& extension, const QString& base,
                           int number, const QDateTime& now);

// The first picture of `data` re-encoded as `format` ("png" or "jpg"); none
// when no picture can be read or written.
std::optional<QByteArray> convertPicture(const QByteArray& data, const QByteArray& format);

// A picture's bytes as attached: kept when it is PNG, JPEG, GIF or WebP,
// else re-encoded (JPEG for HEIC, HEIF and camera raw types, PNG for the
// rest), else kept with the type's own extension and MIME type. `type` is
// the MIME type the picture came as, empty when unknown.
OutgoingFile attachablePicture(const QByteArray& data, const QString& type, const std::optional<QString>& suggested,
                               const QString& base, int number, const QDateTime& now);

// The chat error after reading pasted file addresses: how many could not be
// read, else the composer's limit, else a size refusal; none when all were read.
std::optional<QString> pastedFilesError(const QList<LocalFileRead>& reads);

} // namespace ostrel
