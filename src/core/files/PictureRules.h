#pragma once
// Which pictures a message holds and where each one's bytes come from:
// attachments, media parts and card images from the server, markdown images
// from the web, from a file on this computer that really is a picture (by its
// first bytes, at most 25 MiB), or from the server for a Workspace path.
//
// `localImageFile` and everything that calls it read the file system (one
// lookup and at most 64 bytes); the rest are pure. Any thread.

#include <functional>
#include <optional>

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUrl>

#include "files/LocalFileContext.h"
#include "model/PictureKind.h"
#include "model/Message.h"
#include "model/PreviewImage.h"

namespace ostrel::picturerules {

inline constexpr qint64 kMaxPictureBytes = 26'214'400;

// The kind a file extension promises, or none.
std::optional<Kind> kindOfExtension(const QString& extension);

struct MarkdownImage {
    QString alt;
    QString target;
    bool operator==(const MarkdownImage&) const = default;
};
QList<MarkdownImage> markdownImages(const QString& text);

// The file URL of a picture on this computer, or none.
std::optional<QUrl> localImageFile(const QString& path, const std::optional<LocalFileContext>& context,
                                   const QString& home);
std::optional<PreviewImage::Source> sourceForMarkdownTarget(const QString& target,
                                                            const std::optional<LocalFileContext>& context,
                                                            const QString& home);

// The answer of `localImageFile` for a path, from wherever the caller keeps
// it: the variants below take one so that a caller on the GUI thread can
// look the files up elsewhere first and answer from what it found.
using LocalPicture = std::function<std::optional<QUrl>(const QString& path)>;
std::optional<PreviewImage::Source> sourceForMarkdownTargetUsing(const QString& target,
                                                                 const std::optional<LocalFileContext>& context,
                                                                 const LocalPicture& local);
// "on " and a place for a file picture that is not on this computer, or none.
std::optional<QString> placeLabel(const QString& target, const std::optional<LocalFileContext>& context);

// The path's last component has one of the picture extensions.
bool hasPictureExtension(const QString& path);

// The relative picture paths the message mentions, in order, repeats kept.
QList<QString> relativePicturePaths(const Message& message);

// Where an attachment is loaded from; none without a client.
using AttachmentAddress = std::function<std::optional<QUrl>(const QString& attachmentId)>;
QList<PreviewImage> imagesOfMessage(const Message& message, const std::optional<LocalFileContext>& context,
                                    const AttachmentAddress& attachmentURL, const QString& home);
QList<PreviewImage> imagesOfMessageUsing(const Message& message, const std::optional<LocalFileContext>& context,
                                         const AttachmentAddress& attachmentURL, const LocalPicture& local);

} // namespace ostrel::picturerules
