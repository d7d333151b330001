/*
 * Turns the text, parts and attachments of a message into a list of pictures, each with a source
 * that says where its bytes come from. Markdown images are found by a regular expression, and each
 * target is tried as a web address first, then as a file path that either the server or a
 * LocalPicture callback resolves. The plain functions pass a callback that reads the disk through
 * localImageFile, while the "Using" variants take the caller's own. Targets that resolve to
 * nothing are dropped without an error.
 */
#include "files/PictureRules.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include "files/FileLinks.h"
#include "model/MediaTypes.h"
#include "model/ReplyPieces.h"

namespace ostrel::picturerules {

namespace {

std::optional<PreviewImage::Source> webSource(const QString& trimmed)
{
    const QUrl url(trimmed);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty())
        return PreviewImage::Remote{url};
    return std::nullopt;
}

// Looser than webSource, which also demands a host: an address that merely has a web scheme
// already counts here, so placeLabel gives it no label.
bool isWebAddress(const QString& trimmed)
{
    const QUrl url(trimmed);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https");
}

void appendMarkdownImages(const QString& text, const std::optional<LocalFileContext>& context,
                          const QString& messageId, const LocalPicture& local, QList<PreviewImage>& out)
{
    for (const MarkdownImage& image : markdownImages(text)) {
        const QString target = image.target.trimmed();
        std::optional<PreviewImage::Source> source = webSource(target);
        if (!source) {
            const auto path = filelinks::candidate(target);
            if (!path)
                continue;
            // Once a path belongs to the server, the local callback is not tried, even if no
            // address comes back. The message id goes along with the path to build that address.
            if (context && context->asksServer() && RelativeFiles::isCandidate(*path)) {
                const auto url = context->relative->pictureURL(*path, messageId);
                if (!url)
                    continue;
                source = PreviewImage::Served{*url, *path};
            } else if (const auto file = local(*path)) {
                source = PreviewImage::File{*file};
            } else {
                continue;
            }
        }
        // The alt text doubles as the picture's name; with empty alt text the file name from the
        // source stands in.
        const QString name = image.alt.isEmpty() ? PreviewImage::fileName(*source) : image.alt;
        out.append(PreviewImage{*source, name, std::nullopt});
    }
}

void appendAttachment(const FileAttachment& file, const std::optional<QString>& caption,
                      const AttachmentAddress& attachmentURL, QList<PreviewImage>& out)
{
    // An unset removed flag counts as not removed. An empty callback must be caught here, because
    // calling an empty std::function throws.
    if (!imageMimeTypes().contains(file.type) || file.removed.value_or(false) || !attachmentURL)
        return;
    if (const auto url = attachmentURL(file.id))
        out.append(PreviewImage{PreviewImage::Remote{*url}, file.name, caption});
}

} // namespace

bool hasPictureExtension(const QString& path)
{
    static const QSet<QString> extensions{
        QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("gif"),
        QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("avif"),
        QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("bmp"),
    };
    // Only the last component counts, so "shots.png/readme" has no picture extension. The dot test
    // keeps a file named just "png" from passing, as section would return the whole name.
    const QString last = path.section(u'/', -1);
    return last.contains(u'.') && extensions.contains(last.section(u'.', -1).toLower());
}

// Spellings of one format share a kind, so "jpg" and "jpeg" both compare equal to the kind read
// from a file's bytes.
std::optional<Kind> kindOfExtension(const QString& extension)
{
    const QString e = extension.toLower();
    if (e == u"png")
        return Kind::png;
    if (e == u"jpg" || e == u"jpeg")
        return Kind::jpeg;
    if (e == u"gif")
        return Kind::gif;
    if (e == u"webp")
        return Kind::webp;
    if (e == u"bmp")
        return Kind::bmp;
    if (e == u"tif" || e == u"tiff")
        return Kind::tiff;
    if (e == u"heic" || e == u"heif")
        return Kind::heif;
    if (e == u"avif")
        return Kind::avif;
    return std::nullopt;
}

QList<MarkdownImage> markdownImages(const QString& text)
{
    QList<MarkdownImage> out;
    if (!text.contains(u"!["))
        return out;
    // The alt text may not hold "]" or a line break. A target in angle brackets may contain
    // spaces, a plain one ends at white space or ")", and a quoted title after either is matched
    // but not kept. For example, ![Map](<a b.png> "Old") gives the alt text "Map" and the target
    // "a b.png".
    static const QRegularExpression pattern(QStringLiteral(
        "!\\[(?<alt>[^\\]\\n]*)\\]\\(\\s*(?:<(?<angled>[^>\\n]+)>|(?<plain>[^)\\s]+))(?:\\s+\"[^\"\\n]*\")?\\s*\\)"));
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const auto m = matches.next();
        QString target = m.captured(u"angled");
        // A start of -1 means the group took no part in the match, which tells which of the two
        // target forms was written.
        if (m.capturedStart(u"angled") < 0)
            target = m.captured(u"plain");
        if (m.capturedStart(u"angled") < 0 && m.capturedStart(u"plain") < 0)
            continue;
        out.append(MarkdownImage{m.captured(u"alt"), target});
    }
    return out;
}

// The tests run from cheap to costly, and the file is opened only after its place, extension and
// size have passed. A context that is missing or not local ends the search before any disk access.
std::optional<QUrl> localImageFile(const QString& path, const std::optional<LocalFileContext>& context,
                                   const QString& home)
{
    if (!context || !context->isLocal)
        return std::nullopt;
    const auto found = filelinks::lookUp(path, context->workspaceFolder, home);
    if (!found || !found->exists || found->isDirectory)
        return std::nullopt;
    // The extension is taken from the path that was found, not from the text in the message.
    const QFileInfo info(found->path);
    const auto expected = kindOfExtension(info.suffix());
    if (!expected)
        return std::nullopt;
    // Besides folders, isFile rules out pipes and devices, where opening or reading could block.
    if (!info.isFile() || info.size() > kMaxPictureBytes)
        return std::nullopt;
    QFile file(found->path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(64);
    file.close();
    // Name and content must agree: a file called "photo.png" that starts with JPEG bytes gives png
    // against jpeg and is refused.
    if (kindOfBytes(head) != expected)
        return std::nullopt;
    return QUrl::fromLocalFile(found->path);
}

namespace {

LocalPicture checkingFiles(const std::optional<LocalFileContext>& context, const QString& home)
{
    // Context and home are captured as copies, so the function stays usable after the caller's
    // references are gone.
    return [context, home](const QString& path) { return localImageFile(path, context, home); };
}

} // namespace

std::optional<PreviewImage::Source> sourceForMarkdownTarget(const QString& target,
                                                            const std::optional<LocalFileContext>& context,
                                                            const QString& home)
{
    return sourceForMarkdownTargetUsing(target, context, checkingFiles(context, home));
}

// Follows the same order as appendMarkdownImages, web address before file path, but for a single
// target.
std::optional<PreviewImage::Source> sourceForMarkdownTargetUsing(const QString& target,
                                                                 const std::optional<LocalFileContext>& context,
                                                                 const LocalPicture& local)
{
    const QString t = target.trimmed();
    if (auto web = webSource(t))
        return web;
    const auto path = filelinks::candidate(t);
    if (!path)
        return std::nullopt;
    // Paths that the server must resolve give none here: their address is built with a message id,
    // which this function does not receive.
    if (context && context->asksServer() && RelativeFiles::isCandidate(*path))
        return std::nullopt;
    if (const auto file = local(*path))
        return PreviewImage::File{*file};
    return std::nullopt;
}

std::optional<QString> placeLabel(const QString& target, const std::optional<LocalFileContext>& context)
{
    const QString t = target.trimmed();
    if (isWebAddress(t))
        return std::nullopt;
    if (context && context->isLocal)
        return std::nullopt;
    if (!filelinks::candidate(t))
        return std::nullopt;
    // Without a context the label is "on your computer"; with one whose name is still the default
    // it reads "on that computer".
    return context ? QStringLiteral("on ") + context->environmentName : QStringLiteral("on your computer");
}

QList<QString> relativePicturePaths(const Message& message)
{
    // The message text comes first, then prompt details and card bodies in the order of the parts,
    // which fixes the order of the result.
    QList<QString> texts{message.text};
    for (const PlacedPart& placed : message.parts) {
        if (const auto* prompt = placed.part.as<PromptPart>(); prompt && prompt->detail)
            texts.append(*prompt->detail);
        else if (const auto* card = placed.part.as<CardPart>(); card && card->body)
            texts.append(*card->body);
    }
    QList<QString> out;
    for (const QString& text : texts) {
        for (const MarkdownImage& image : markdownImages(text)) {
            const auto path = filelinks::candidate(image.target);
            if (path && RelativeFiles::isCandidate(*path) && hasPictureExtension(*path))
                out.append(*path);
        }
    }
    return out;
}

QList<PreviewImage> imagesOfMessage(const Message& message, const std::optional<LocalFileContext>& context,
                                    const AttachmentAddress& attachmentURL, const QString& home)
{
    return imagesOfMessageUsing(message, context, attachmentURL, checkingFiles(context, home));
}

// Collects candidates in reading order, then removes duplicates. An agent message with parts is
// walked piece by piece, so its pictures follow the layout of the reply; in other messages the
// attachments come before the pictures in the text.
QList<PreviewImage> imagesOfMessageUsing(const Message& message, const std::optional<LocalFileContext>& context,
                                         const AttachmentAddress& attachmentURL, const LocalPicture& local)
{
    QList<PreviewImage> all;
    if (message.role != MessageRole::agent || message.parts.isEmpty()) {
        for (const FileAttachment& file : message.attachments)
            appendAttachment(file, std::nullopt, attachmentURL, all);
        appendMarkdownImages(message.text, context, message.id, local, all);
    } else {
        for (const ReplyPiece& piece : message.replyPieces()) {
            if (piece.kind() == ReplyPiece::Kind::text) {
                appendMarkdownImages(piece.text(), context, message.id, local, all);
                continue;
            }
            const Part& part = piece.part().part;
            if (const auto* prompt = part.as<PromptPart>()) {
                if (prompt->detail)
                    appendMarkdownImages(*prompt->detail, context, message.id, local, all);
            } else if (const auto* card = part.as<CardPart>()) {
                // The card's own image goes in before the pictures of its body, with the card
                // title as its caption.
                if (card->image)
                    appendAttachment(*card->image, card->title, attachmentURL, all);
                if (card->body)
                    appendMarkdownImages(*card->body, context, message.id, local, all);
            } else if (const auto* media = part.as<MediaPart>()) {
                appendAttachment(media->file, media->caption, attachmentURL, all);
            }
        }
    }
    // The first picture with a given id wins and keeps its place, name and caption. If ids arrive
    // as A, B, A, the result is A, B.
    QList<PreviewImage> unique;
    QSet<QString> seen;
    for (const PreviewImage& image : all) {
        if (!seen.contains(image.id())) {
            seen.insert(image.id());
            unique.append(image);
        }
    }
    return unique;
}

} // namespace ostrel::picturerules
