#pragma once
// A file in an agent's composer, the limits on what may be attached to one
// message, and the reading of files on this device for attaching.
//
// PendingFile is a plain value kept by the store per agent. It is uploading
// while `attachment` is none and ready to send once the server's record of
// it is set.
//
// readLocalFiles runs on any thread (the store runs it off the main one). It
// looks at each file before reading it: a path that is not a regular file,
// or a file over the size limit, is refused without a byte of it being read,
// and no file is read for which the composer has no room.

#include <optional>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include "api/OutgoingFile.h"
#include "model/FileAttachment.h"

namespace ostrel {

struct PendingFile {
    Q_GADGET
    QML_VALUE_TYPE(pendingFile)
    Q_PROPERTY(QUuid id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(qint64 size MEMBER size)
    Q_PROPERTY(std::optional<QByteArray> preview MEMBER preview)
    Q_PROPERTY(std::optional<ostrel::FileAttachment> attachment MEMBER attachment)
    Q_PROPERTY(bool ready READ ready)

public:
    QUuid id;                                // identity inside the app; never sent
    QString name;                            // shown, and sent with the upload
    qint64 size = 0;                         // bytes
    std::optional<QByteArray> preview;       // the picture's bytes, for a thumbnail
    std::optional<FileAttachment> attachment; // none while uploading

    bool ready() const { return attachment.has_value(); }
    bool operator==(const PendingFile&) const = default;
};

// At most this many files go with one message.
inline constexpr qsizetype kMaxPendingFiles = 10;
// At most this many bytes in one file; a file of exactly this size is taken.
inline constexpr qint64 kMaxAttachmentBytes = 26'214'400;

// "Attach at most 10 files to one message."
QString tooManyFilesText();
// name + " is " + its size + ". The limit is 25.0 MB."
QString fileTooLargeText(const QString& name, qint64 size);
// The bytes themselves for the picture types shown inline (matched exactly);
// none for every other type.
std::optional<QByteArray> previewFor(const QString& type, const QByteArray& data);

// What became of one file on this device that the user chose to attach.
struct LocalFileRead {
    enum class Outcome {
        read,    // `file` holds the name, the media type and the bytes
        refused, // `refusal` says why; nothing more was read than needed to tell
        noRoom,  // the composer was full: left unread, as is every path after it
    };
    Outcome outcome = Outcome::refused;
    OutgoingFile file; // the name in every case
    QString refusal;
    bool tooLarge = false; // refused for its size, not because it could not be read
};

// Looks at the files in order and reads at most `room` of them. Stops after
// the first file it had no room for. An address that is not a local file is
// refused. Any thread.
QList<LocalFileRead> readLocalFiles(const QList<QUrl>& files, qsizetype room);

} // namespace ostrel
