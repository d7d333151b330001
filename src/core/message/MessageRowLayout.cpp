/*
 * Turns one message into the flags and texts a row shows. make fills the quote fields, which both
 * layouts share, then passes the same layout to makeReply for an agent's message or to makeSent
 * for any other role. Just one of the two runs, so fields set only by the other keep the struct's
 * defaults. Controls appear only as far as the offered actions allow, and nothing is kept between
 * calls.
 */
#include "message/MessageRowLayout.h"

#include "message/MessageTexts.h"
#include "settings/Palette.h"

namespace ostrel {

namespace {

// A missing id and an id that no agent has both give nullopt, so the caller handles one case for
// an unknown sender.
std::optional<Agent> agentWithId(const QList<Agent>& agents, const std::optional<QString>& id)
{
    if (!id)
        return std::nullopt;
    for (const Agent& a : agents) {
        if (a.id == *id)
            return a;
    }
    return std::nullopt;
}

QString activityLine(const Activity& a)
{
    return a.detail ? a.label + QStringLiteral(" (") + *a.detail + u')' : a.label;
}

void makeReply(MessageRowLayout& l, const Message& m, const RowActions& actions)
{
    const bool streaming = m.status == MessageStatus::streaming;
    // The activity stands in one place at a time: below while streaming, above in every other
    // status, and nowhere when it is empty.
    l.activityAbove = !streaming && !m.activity.isEmpty();
    l.activityBelow = streaming && !m.activity.isEmpty();
    // Parts win over text. A message with both shows its parts, and growing below then stays false
    // even while it streams.
    l.body = !m.parts.isEmpty() ? MessageRowLayout::Body::parts
        : !m.text.isEmpty()     ? MessageRowLayout::Body::markdown
                                : MessageRowLayout::Body::none;
    l.growing = streaming && l.body == MessageRowLayout::Body::markdown;
    l.thinking = streaming && m.text.isEmpty() && m.activity.isEmpty() && m.parts.isEmpty();
    if (m.status == MessageStatus::error) {
        // The fallback text stands in only for an absent error; one that is present but empty
        // stays empty, which means no notice.
        l.errorNotice = m.error.value_or(QStringLiteral("Something went wrong."));
        l.retry = actions.retry;
    }
    l.stopped = m.status == MessageStatus::stopped;
    l.footer = !streaming;
    l.workspaceVersion = l.footer && m.commit.has_value();
    l.commit = m.commit.value_or(QString());
    // This asks for text, not for the body's kind, so a reply shown as parts can still be copied
    // when it also has text.
    l.copy = l.footer && !m.text.isEmpty();
    l.copyLabel = QStringLiteral("Copy reply");
    l.replyButton = l.copy && actions.reply;
    l.replyLabel = QStringLiteral("Reply to this");
}

void makeSent(MessageRowLayout& l, const Message& m, const Agent& agent, const RowActions& actions,
              const QList<Agent>& agents, const QString& leadAgentID, bool confirming)
{
    const bool queued = m.status == MessageStatus::queued;
    if (m.role == MessageRole::peer) {
        const auto sender = agentWithId(agents, m.fromAgentId);
        l.peerHeader = true;
        // An empty lead id means there is no lead, so it must not match any sender.
        l.crown = sender && !leadAgentID.isEmpty() && sender->id == leadAgentID;
        // A crown implies a known sender, so the first branch can read it directly. With a lead
        // Ada writing to Bo this gives "Ada asked Bo"; with an unknown sender, "Another agent
        // wrote to Bo".
        l.peerHeaderText = l.crown ? sender->name + QStringLiteral(" asked ") + agent.name
                                   : (sender ? sender->name : QStringLiteral("Another agent"))
                + QStringLiteral(" wrote to ") + agent.name;
        if (sender) {
            l.senderColored = true;
            l.senderColor = Color::fromHex(sender->color);
        }
    }
    l.attachments = !m.attachments.isEmpty();
    l.dimming = queued ? 0.6 : 1;
    // Queued is tested before peer, so a queued message from another agent takes the queued look.
    // Without text the bubble stays none.
    if (!m.text.isEmpty())
        l.bubble = queued ? MessageRowLayout::Bubble::queued
            : m.role == MessageRole::peer ? MessageRowLayout::Bubble::peer
                                          : MessageRowLayout::Bubble::own;
    if (m.status == MessageStatus::waiting)
        l.waitingText = QStringLiteral("Waiting for ") + agent.name + QStringLiteral(" to check in");
    for (const Activity& a : m.activity)
        l.activityLines.append(activityLine(a));
    // Unlike in a reply, the error and Retry here do not depend on the status.
    l.errorText = m.error.value_or(QString());
    l.retry = actions.retry;
    l.resend = actions.resend;

    l.confirmLine = confirming && actions.cancel && !actions.cancelQuestion.isEmpty();
    l.unread = m.status == MessageStatus::unread;
    l.unreadHelp = agent.name + QStringLiteral(" will read this at its next step");
    l.replyButton = !m.text.isEmpty() && actions.reply;
    l.replyLabel = QStringLiteral("Quote this message");
    l.copy = !m.text.isEmpty();
    l.copyLabel = QStringLiteral("Copy message");
    l.sendNow = actions.sendNow;
    l.sendNowHelp = QStringLiteral("Queued until ") + agent.name + QStringLiteral(" is free. Send it into what ")
        + agent.name + QStringLiteral(" is doing now");
    // The mark stands in where Send now is not offered, so the two never show together.
    l.queuedMark = !actions.sendNow && queued;
    l.queuedHelp = QStringLiteral("Waiting until ") + agent.name + QStringLiteral(" is free");
    l.edit = actions.edit;
    l.cancel = actions.cancel;
}

} // namespace

QString MessageRowLayout::bubbleLook() const
{
    switch (bubble) {
    case Bubble::own:
        return QStringLiteral("own");
    case Bubble::peer:
        return QStringLiteral("peer");
    case Bubble::queued:
        return QStringLiteral("queued");
    case Bubble::none:
        break;
    }
    return QString();
}

MessageRowLayout MessageRowLayout::make(const Message& message, const Agent& agent, const RowActions& actions,
                                        const QList<Agent>& agents, const QString& leadAgentID, bool confirming)
{
    MessageRowLayout l;
    l.reply = message.role == MessageRole::agent;
    l.quote = message.quote.has_value();
    if (message.quote) {
        l.quoteId = message.quote->id;
        l.quoteAuthor = messagetexts::quoteAuthor(*message.quote, agent.name, agents);
        l.quotePreview = messagetexts::plainPreviewText(message.quote->text);
    }
    if (l.reply)
        makeReply(l, message, actions);
    else
        makeSent(l, message, agent, actions, agents, leadAgentID, confirming);
    return l;
}

} // namespace ostrel
