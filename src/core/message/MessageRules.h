#pragma once
// The message views' door to their rules: every decision of what a row, a
// part, an activity list or a session mark shows is made by the C++ behind
// these calls, and the views only lay the answers out. Stateless; main
// thread (the clock and the calendar are read when asked).

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "message/ActivityLayout.h"
#include "message/MarkdownBlock.h"
#include "message/MessageRowLayout.h"
#include "message/PartRules.h"
#include "message/SessionMarkLayout.h"
#include "window/PaneFont.h"

namespace ostrel {

class MessageRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum class BlockKind { Paragraph, Heading, Code, List, Quote, Table, Rule };
    Q_ENUM(BlockKind)
    enum class PartType { Prompt, Card, Code, Media };
    Q_ENUM(PartType)
    enum class AttachmentEntry { Removed, Nothing, Picture, File };
    Q_ENUM(AttachmentEntry)
    enum class MediaEntry { Removed, Nothing, Video, Audio, Attachment };
    Q_ENUM(MediaEntry)

    explicit MessageRules(QObject* parent = nullptr);

    Q_INVOKABLE ostrel::MessageRowLayout rowLayout(const ostrel::Message& message, const ostrel::Agent& agent,
                                                   const ostrel::RowActions& actions,
                                                   const QList<ostrel::Agent>& agents, const QString& leadAgentID,
                                                   bool confirming) const;
    // Whether the row's layout reads the agent list and the lead agent: only
    // a message from another agent or one that quotes does. Rows that do not
    // leave the list unread, so an agent change does not lay them out again.
    Q_INVOKABLE bool rowReadsAgents(const ostrel::Message& message) const
    {
        return message.role == MessageRole::peer || message.quote.has_value();
    }
    Q_INVOKABLE ostrel::RowActions noActions() const { return {}; }
    // The message with this text: a row's record with its newest text,
    // which reaches the row on its own while a reply streams.
    Q_INVOKABLE ostrel::Message withText(ostrel::Message message, const QString& text) const
    {
        message.text = text;
        return message;
    }
    Q_INVOKABLE ostrel::ActivityLayout activity(const ostrel::Message& message, bool open) const;
    Q_INVOKABLE QString spinnerFrame(double elapsedSeconds, bool reduceMotion) const;
    Q_INVOKABLE bool spinnerRunning(bool reduceMotion, bool onScreen, bool windowShown, bool paneCovered,
                                    bool appInBackground) const;
    Q_INVOKABLE ostrel::SessionMarkLayout sessionMark(const ostrel::Message& message, const QString& agentName,
                                                      bool open, bool matched) const;
    Q_INVOKABLE QString sentAtText(const QString& iso) const;
    // Whether the text (or its markdown stripped) contains the chat search's query.
    Q_INVOKABLE bool matchesSearch(const QString& query, const QString& text) const;
    Q_INVOKABLE QString fullDateText(const QString& iso) const;
    Q_INVOKABLE ostrel::PeerFold peerFold(bool collapsible, const QString& text, bool matches, bool open) const;
    Q_INVOKABLE int attachmentEntry(const ostrel::FileAttachment& file, bool hasClient) const;
    Q_INVOKABLE ostrel::CardLayout card(const ostrel::CardPart& card, bool hasClient) const;
    Q_INVOKABLE ostrel::MediaLayout media(const ostrel::MediaPart& media, bool hasClient) const;
    Q_INVOKABLE QString codePartLabel(const ostrel::CodePart& part) const;
    Q_INVOKABLE QString codeBlockLabel(const ostrel::MarkdownBlock& block) const;
    // The text style of a markdown heading of `level` (1 to 6).
    Q_INVOKABLE ostrel::PaneFont::Style headingStyle(int level) const;
    Q_INVOKABLE QString sizeText(qint64 bytes) const;
    // The app's picture link for a picture at `address`.
    Q_INVOKABLE QUrl pictureLink(const QUrl& address, const QString& name) const;
    // Audio and video players are made only in a normal launch.
    Q_INVOKABLE bool playersAllowed() const;
};

} // namespace ostrel
