#pragma once
// The small decisions of the part views: what an attachment or a media part
// shows, a card's link and tone, a code block's label, when a peer message
// folds, and the cheap line estimate behind it. Pure functions, any thread.

#include <optional>
#include <QObject>

#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "model/FileAttachment.h"
#include "model/Parts.h"

namespace ostrel {

// A card's web link: shown only for an http or https address.
struct CardLink {
    Q_GADGET
    QML_VALUE_TYPE(cardLink)
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(QUrl url MEMBER url)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString help MEMBER help)

public:
    bool shown = false;
    QUrl url;
    QString label; // the host, or the whole address when it has none
    QString help;  // the whole address
    bool operator==(const CardLink&) const = default;
};

// How a peer message's text is shown.
struct PeerFold {
    Q_GADGET
    QML_VALUE_TYPE(peerFold)
    Q_PROPERTY(bool whole MEMBER whole)
    Q_PROPERTY(bool toggle MEMBER toggle)
    Q_PROPERTY(QString toggleText MEMBER toggleText)
    Q_PROPERTY(QString toggleSymbol MEMBER toggleSymbol)

public:
    bool whole = true;   // else folded to 5 lines under a fading edge
    bool toggle = false; // "Show all" / "Show less"
    QString toggleText;
    QString toggleSymbol;
    bool operator==(const PeerFold&) const = default;
};

// What a card shows, ready for its view.
struct CardLayout {
    Q_GADGET
    QML_VALUE_TYPE(cardLayout)
    Q_PROPERTY(bool picture MEMBER picture)
    Q_PROPERTY(bool pictureRemoved MEMBER pictureRemoved)
    Q_PROPERTY(FileAttachment image MEMBER image)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString body MEMBER body)
    Q_PROPERTY(QList<CardField> fields MEMBER fields)
    Q_PROPERTY(CardLink link MEMBER link)
    Q_PROPERTY(QString tone MEMBER tone)

public:
    bool picture = false;        // the picture loads from the server
    bool pictureRemoved = false; // the removed-file row stands in its place
    FileAttachment image;
    QString title;
    QString body;
    QList<CardField> fields;
    CardLink link;
    QString tone; // a palette colour name
    bool operator==(const CardLayout&) const = default;
};

// What a media part shows, ready for its view.
struct MediaLayout {
    Q_GADGET
    QML_VALUE_TYPE(mediaLayout)
    Q_PROPERTY(int entry MEMBER entry)
    Q_PROPERTY(FileAttachment file MEMBER file)
    Q_PROPERTY(QString caption MEMBER caption)

public:
    int entry = 0; // a partrules::MediaEntry
    FileAttachment file;
    QString caption;
    bool operator==(const MediaLayout&) const = default;
};

namespace partrules {

inline constexpr int foldedLines = 5;

enum class AttachmentEntry { removed, nothing, picture, file };
enum class MediaEntry { removed, nothing, video, audio, attachment };

// Lines of 60 characters, counted per line feed; at least 1 per line.
int estimatedLineCount(const QString& text);

PeerFold peerFold(bool collapsible, const QString& text, bool matchesSearch, bool open);

AttachmentEntry attachmentEntry(const FileAttachment& file, bool hasClient);
MediaEntry mediaEntry(const FileAttachment& file, bool hasClient);
// Whether a card shows its picture.
bool cardShowsPicture(const CardPart& card, bool hasClient);

CardLink cardLink(const std::optional<QString>& url);
// The palette colour of a card's stripe: "accent", "ok", "warn", "danger" or "line".
QString toneColor(const std::optional<CardPart::Tone>& tone);

CardLayout cardLayout(const CardPart& card, bool hasClient);
MediaLayout mediaLayout(const MediaPart& media, bool hasClient);

// The title (even when empty), else the language, else "Code".
QString codeLabel(const std::optional<QString>& title, const std::optional<QString>& language);

} // namespace partrules

} // namespace ostrel
