/*
 * Decides what the part views show from plain values. The entry functions sort a file into one
 * kind, testing removal first, then the client, then the type. cardLayout and mediaLayout gather
 * such answers into one value and replace absent optionals with empty ones. peerFold rests on the
 * line estimate, which counts characters rather than measuring text.
 */
#include "message/PartRules.h"

#include <QTextBoundaryFinder>

#include "model/MediaTypes.h"

namespace ostrel::partrules {

namespace {

constexpr int charsPerLine = 60;
constexpr int foldAbove = 10;

bool isRemoved(const FileAttachment& file)
{
    return file.removed.value_or(false);
}

} // namespace

int estimatedLineCount(const QString& text)
{
    int lines = 0;
    qsizetype chars = 0;
    const auto endLine = [&] {
        // Rounds up to whole lines: 60 characters give 1, 61 give (61 + 59) / 60 = 2. An empty
        // line would give 0, so it is raised to 1.
        lines += std::max<qsizetype>(1, (chars + charsPerLine - 1) / charsPerLine);
        chars = 0;
    };
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // toNextBoundary gives -1 past the end, which stops the loop; for empty text it does so at
    // once.
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
        // A CR LF pair is one character, and not a line feed.
        if (end - start == 1 && text[start] == u'\n')
            endLine();
        else
            ++chars;
        start = end;
    }
    // The last line has no line feed to close it, so it is counted here. Empty text therefore
    // gives 1, and a text ending in a line feed counts the empty line after it.
    endLine();
    return lines;
}

PeerFold peerFold(bool collapsible, const QString& text, bool matchesSearch, bool open)
{
    PeerFold f;
    // Exactly 10 estimated lines stay whole; a single line of 601 characters makes 11 and folds.
    // Text that is not collapsible is never measured.
    const bool longText = collapsible && estimatedLineCount(text) > foldAbove;
    // A search match opens the text and takes the toggle away, so the match cannot be folded out
    // of sight.
    f.whole = !longText || open || matchesSearch;
    f.toggle = longText && !matchesSearch;
    f.toggleText = open ? QStringLiteral("Show less") : QStringLiteral("Show all");
    f.toggleSymbol = open ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down");
    return f;
}

AttachmentEntry attachmentEntry(const FileAttachment& file, bool hasClient)
{
    // Removal comes before the client check, so a removed file is reported as such even without a
    // client.
    if (isRemoved(file))
        return AttachmentEntry::removed;
    if (!hasClient)
        return AttachmentEntry::nothing;
    return imageMimeTypes().contains(file.type) ? AttachmentEntry::picture : AttachmentEntry::file;
}

MediaEntry mediaEntry(const FileAttachment& file, bool hasClient)
{
    if (isRemoved(file))
        return MediaEntry::removed;
    if (!hasClient)
        return MediaEntry::nothing;
    if (videoMimeTypes().contains(file.type))
        return MediaEntry::video;
    if (audioMimeTypes().contains(file.type))
        return MediaEntry::audio;
    return MediaEntry::attachment;
}

bool cardShowsPicture(const CardPart& card, bool hasClient)
{
    // The test for an image must stay first, as the later ones read through the optional.
    return card.image && !isRemoved(*card.image) && imageMimeTypes().contains(card.image->type) && hasClient;
}

CardLink cardLink(const std::optional<QString>& url)
{
    CardLink link;
    if (!url)
        return link;
    // Strict parsing makes a malformed address invalid instead of repairing it, and the link then
    // stays hidden.
    const QUrl parsed(*url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != u"http" && scheme != u"https"))
        return link;
    link.shown = true;
    link.url = parsed;
    // The encoded host shows an international name in its ASCII form.
    const QString host = parsed.host(QUrl::FullyEncoded);
    link.label = host.isEmpty() ? *url : host;
    link.help = parsed.toString(QUrl::FullyEncoded);
    return link;
}

QString toneColor(const std::optional<CardPart::Tone>& tone)
{
    if (!tone)
        return QStringLiteral("line");
    switch (*tone) {
    case CardPart::Tone::info:
        return QStringLiteral("accent");
    case CardPart::Tone::success:
        return QStringLiteral("ok");
    case CardPart::Tone::warning:
        return QStringLiteral("warn");
    case CardPart::Tone::danger:
        return QStringLiteral("danger");
    }
    return QStringLiteral("line");
}

CardLayout cardLayout(const CardPart& card, bool hasClient)
{
    CardLayout l;
    l.picture = cardShowsPicture(card, hasClient);
    // Never true together with picture; both are false when there is no image, no client or a type
    // that is not a picture.
    l.pictureRemoved = card.image && isRemoved(*card.image);
    l.image = card.image.value_or(FileAttachment());
    l.title = card.title.value_or(QString());
    l.body = card.body.value_or(QString());
    l.fields = card.fields.value_or(QList<CardField>());
    l.link = cardLink(card.url);
    l.tone = toneColor(card.tone);
    return l;
}

MediaLayout mediaLayout(const MediaPart& media, bool hasClient)
{
    // The values are matched by position, so they must follow the order of MediaLayout's fields.
    return MediaLayout{int(mediaEntry(media.file, hasClient)), media.file, media.caption.value_or(QString())};
}

QString codeLabel(const std::optional<QString>& title, const std::optional<QString>& language)
{
    if (title)
        return *title;
    if (language)
        return *language;
    return QStringLiteral("Code");
}

} // namespace ostrel::partrules
