#pragma once
// What one message row shows: which of its pieces appear, in which look, with
// which texts. The row view only lays these out. Made afresh from the message,
// its chat's agent, the actions the chat offers for it and the store's agents;
// a plain value, any thread.

#include <optional>
#include <QObject>

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "model/Agent.h"
#include "model/Message.h"

namespace ostrel {

// The actions the chat offers for one message; a control shows only when its
// action is offered.
struct RowActions {
    Q_GADGET
    QML_VALUE_TYPE(rowActions)
    Q_PROPERTY(bool retry MEMBER retry)
    Q_PROPERTY(bool resend MEMBER resend)
    Q_PROPERTY(bool cancel MEMBER cancel)
    Q_PROPERTY(QString cancelQuestion MEMBER cancelQuestion)
    Q_PROPERTY(bool edit MEMBER edit)
    Q_PROPERTY(bool sendNow MEMBER sendNow)
    Q_PROPERTY(bool reply MEMBER reply)

public:
    bool retry = false;
    bool resend = false;
    bool cancel = false;
    QString cancelQuestion; // empty: cancelling asks nothing
    bool edit = false;
    bool sendNow = false;
    bool reply = false;
    bool operator==(const RowActions&) const = default;
};

struct MessageRowLayout {
    Q_GADGET
    QML_VALUE_TYPE(messageRowLayout)
    Q_PROPERTY(bool reply MEMBER reply)
    Q_PROPERTY(bool quote MEMBER quote)
    Q_PROPERTY(QString quoteId MEMBER quoteId)
    Q_PROPERTY(QString quoteAuthor MEMBER quoteAuthor)
    Q_PROPERTY(QString quotePreview MEMBER quotePreview)
    Q_PROPERTY(QString commit MEMBER commit)
    Q_PROPERTY(bool activityAbove MEMBER activityAbove)
    Q_PROPERTY(bool activityBelow MEMBER activityBelow)
    Q_PROPERTY(bool markdownBody READ markdownBody)
    Q_PROPERTY(bool partsBody READ partsBody)
    Q_PROPERTY(bool growing MEMBER growing)
    Q_PROPERTY(bool thinking MEMBER thinking)
    Q_PROPERTY(QString errorNotice MEMBER errorNotice)
    Q_PROPERTY(bool stopped MEMBER stopped)
    Q_PROPERTY(bool footer MEMBER footer)
    Q_PROPERTY(bool workspaceVersion MEMBER workspaceVersion)
    Q_PROPERTY(bool copy MEMBER copy)
    Q_PROPERTY(QString copyLabel MEMBER copyLabel)
    Q_PROPERTY(bool replyButton MEMBER replyButton)
    Q_PROPERTY(QString replyLabel MEMBER replyLabel)
    Q_PROPERTY(bool retry MEMBER retry)
    Q_PROPERTY(bool resend MEMBER resend)
    Q_PROPERTY(bool peerHeader MEMBER peerHeader)
    Q_PROPERTY(bool crown MEMBER crown)
    Q_PROPERTY(QString peerHeaderText MEMBER peerHeaderText)
    Q_PROPERTY(bool attachments MEMBER attachments)
    Q_PROPERTY(double dimming MEMBER dimming)
    Q_PROPERTY(QString bubbleLook READ bubbleLook)
    Q_PROPERTY(bool senderColored MEMBER senderColored)
    Q_PROPERTY(QColor senderColor MEMBER senderColor)
    Q_PROPERTY(QString waitingText MEMBER waitingText)
    Q_PROPERTY(QStringList activityLines MEMBER activityLines)
    Q_PROPERTY(QString errorText MEMBER errorText)
    Q_PROPERTY(bool confirmLine MEMBER confirmLine)
    Q_PROPERTY(bool unread MEMBER unread)
    Q_PROPERTY(QString unreadHelp MEMBER unreadHelp)
    Q_PROPERTY(bool sendNow MEMBER sendNow)
    Q_PROPERTY(QString sendNowHelp MEMBER sendNowHelp)
    Q_PROPERTY(bool queuedMark MEMBER queuedMark)
    Q_PROPERTY(QString queuedHelp MEMBER queuedHelp)
    Q_PROPERTY(bool edit MEMBER edit)
    Q_PROPERTY(bool cancel MEMBER cancel)
    Q_PROPERTY(bool sentAbove READ sentAbove)
    Q_PROPERTY(bool sentNotes READ sentNotes)
    Q_PROPERTY(bool heldControls READ heldControls)
    Q_PROPERTY(bool replyNotes READ replyNotes)

public:
    enum class Body { none, markdown, parts };
    Q_ENUM(Body)
    // The sent bubble: the user's own (accent wash, no border), another
    // agent's (surface, dashed border in the sender's colour), or queued
    // (no fill, dashed faint border).
    enum class Bubble { none, own, peer, queued };
    Q_ENUM(Bubble)

    bool reply = false; // the reply layout; else the sent layout
    bool quote = false;
    QString quoteId;
    QString quoteAuthor;  // "You", an agent's name or "Another agent"
    QString quotePreview; // the quoted text on one line, without markdown

    // ---- the reply layout
    bool activityAbove = false; // the steps above the body once finished
    bool activityBelow = false; // the live step under the text while streaming
    Body body = Body::none;
    bool growing = false; // the markdown body is still streaming in
    bool thinking = false;
    QString errorNotice; // empty: no notice
    bool stopped = false;
    bool footer = false;
    bool workspaceVersion = false;
    QString commit;
    bool copy = false;
    QString copyLabel;
    bool replyButton = false;
    QString replyLabel;
    bool retry = false;

    // ---- the sent layout
    bool resend = false;
    bool peerHeader = false;
    bool crown = false;
    QString peerHeaderText;
    bool attachments = false;
    double dimming = 1; // opacity of attachments, quote and bubble
    Bubble bubble = Bubble::none;
    bool senderColored = false; // a peer border in `senderColor`, else `line`
    QColor senderColor;
    QString waitingText;
    QStringList activityLines;
    QString errorText;
    bool confirmLine = false; // the cancel question replaces the meta line
    bool unread = false;
    QString unreadHelp;
    bool sendNow = false;
    QString sendNowHelp;
    bool queuedMark = false;
    QString queuedHelp;
    bool edit = false;
    bool cancel = false;

    bool markdownBody() const { return body == Body::markdown; }
    bool partsBody() const { return body == Body::parts; }
    // "own", "peer", "queued", or empty when there is no bubble.
    QString bubbleLook() const;
    // The pieces most rows never show, by where they stand; a row makes a
    // group's views only while one of them shows.
    // Above a sent bubble: the peer's header, the attachments, the quote.
    bool sentAbove() const { return peerHeader || attachments || quote; }
    // Below a sent bubble: the waiting, activity and error lines, Retry, Resend.
    bool sentNotes() const
    {
        return !waitingText.isEmpty() || !activityLines.isEmpty() || !errorText.isEmpty() || retry || resend;
    }
    // On a sent message's meta line: Send now, the queued mark, Edit, Cancel.
    bool heldControls() const { return sendNow || queuedMark || edit || cancel; }
    // Below a reply's body: the error notice, Retry, "Stopped".
    bool replyNotes() const { return !errorNotice.isEmpty() || retry || stopped; }

    // `agents` are the store's agents (for a peer's sender), `leadAgentID`
    // the lead's id or empty; `confirming` is the row's own state.
    static MessageRowLayout make(const Message& message, const Agent& agent, const RowActions& actions,
                                 const QList<Agent>& agents, const QString& leadAgentID, bool confirming);

    bool operator==(const MessageRowLayout&) const = default;
};

} // namespace ostrel
