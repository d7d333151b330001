/*
 * Computes the chat pane's decisions from the values passed in and keeps no state between calls.
 * The message window is stored by the caller as a seq, which windowStart turns into an index; the
 * other two window functions build on that index and give back a new seq. The scrolling functions
 * take measured geometry and return an offset already held within its limits. Threads must be in
 * seq order, since the window start is found by binary search.
 */
#include "chat/ChatRules.h"

#include <algorithm>
#include <cmath>

namespace ostrel::chatrules {

qsizetype windowStart(const QList<Message>& thread, std::optional<qint64> from)
{
    // With 200 messages this is 140; with 30 the difference is negative and the window starts at
    // 0.
    const qsizetype newest = std::max<qsizetype>(thread.size() - windowSize, 0);
    if (!from)
        return newest;
    // The thread is kept in seq order.
    const auto first = std::partition_point(thread.begin(), thread.end(),
                                            [&](const Message& m) { return m.seq < *from; });
    // Every loaded message is older than `from`, so there is nothing to start at and the newest
    // messages are shown.
    if (first == thread.end())
        return newest;
    // The smaller index wins, so `from` can widen the window but never narrow it: of 200 messages,
    // a `from` at index 90 gives 90, one at index 170 still gives 140.
    return std::min(newest, qsizetype(first - thread.begin()));
}

std::optional<qint64> earlierWindowStart(const QList<Message>& thread, std::optional<qint64> from)
{
    const qsizetype s = windowStart(thread, from);
    if (s <= 0)
        return std::nullopt;
    // A start of 140 moves to the seq at index 90, a start of 30 to that of the first message.
    return thread.at(std::max<qsizetype>(s - earlierStep, 0)).seq;
}

std::optional<qint64> windowStartIncluding(const QList<Message>& thread, std::optional<qint64> from,
                                           const QString& id)
{
    const auto found = std::find_if(thread.begin(), thread.end(), [&](const Message& m) { return m.id == id; });
    if (found == thread.end() || found - thread.begin() >= windowStart(thread, from))
        return from;
    return found->seq;
}

Follow geometryChanged(const Extent& before, const Extent& after, bool pinned, bool follows, bool dragging,
                       bool bottomChanged)
{
    // Half a pixel or less is layout noise.
    const bool resized = std::abs(after.height - before.height) > 0.5 || std::abs(after.view - before.view) > 0.5
                         || bottomChanged;
    const bool movedUp = after.scrolled < before.scrolled - 0.5;
    // Taken away from the end: the reader left it, even when the rows built
    // on the way changed the content's height in the same step.
    if (pinned && !after.nearEnd() && (dragging || movedUp))
        return {false, false};
    // A resize scrolls only a list that follows its end. A list held by something else stays put,
    // and `pinned` is worked out afresh from where it now stands.
    if (resized) {
        if (follows)
            return {true, true};
        return {false, after.nearEnd()};
    }
    // An unpinned list is pinned again once it comes within pinDistance of the end: with a height
    // of 1000 and a view of 400 the end is 600, so from 520 on.
    if (!pinned)
        return {false, after.nearEnd()};
    return {false, true};
}

std::optional<double> estimatedOffset(qsizetype target, qsizetype firstDrawn, qsizetype lastDrawn, qsizetype rows,
                                      const Extent& extent)
{
    if (target < 0 || firstDrawn < 0 || lastDrawn < 0)
        return std::nullopt;
    // Rows between the target and the nearest drawn row, negative when the target lies above. For
    // a target at or after firstDrawn, zero or less means it is already drawn.
    const qsizetype d = target < firstDrawn ? target - firstDrawn : target - lastDrawn;
    if (target >= firstDrawn && d <= 0)
        return std::nullopt;
    const double perRow = extent.height / double(std::max<qsizetype>(rows, 1));
    // Moves half the estimated distance, but at least 0.8 of a view, so uneven row heights are
    // less likely to carry it past the target. Target 50 with rows 10 to 19 drawn, 100 rows, a
    // height of 10000 and a view of 500: d is 31, a row averages 100, and the step is 0.5 * 30 *
    // 100 = 1500.
    double step = std::max(0.8 * extent.view, 0.5 * double(std::abs(d) - 1) * perRow);
    if (d < 0)
        step = -step;
    return std::min(extent.end(), std::max(extent.scrolled + step, 0.0));
}

// Raising the upper limit to at least `first` makes a range with `last` below `first` always give
// `first`. std::clamp must not be called with limits in that order.
double ScrollRange::clamp(double y) const
{
    return std::max(first, std::min(std::max(first, last), y));
}

double jumpOffset(Aim aim, const RowSpot& row, double place, const ScrollRange& range)
{
    switch (aim) {
    case Aim::top:
        return range.clamp(row.top + row.messageY - 6);
    case Aim::center:
        return range.clamp(row.top - (range.view - row.height) / 2);
    case Aim::end:
        return range.clamp(row.top);
    case Aim::place:
        break;
    }
    // The spot is measured along the message, without the part of the row above it. With top 1000,
    // messageY 20, height 420 and place 0.5 it lies at 1220; in a view of 500 the offset is 1220 -
    // 200 = 1020.
    const double spot = row.top + row.messageY + (row.height - row.messageY) * std::clamp(place, 0.0, 1.0);
    return range.clamp(spot - 0.4 * range.view);
}

// When rows above grow by 200 pixels, row.top and so the offset grow by 200 too, and the message
// stays where the reader sees it.
double heldOffset(const RowSpot& row, double below, const ScrollRange& range)
{
    return range.clamp(row.top + row.messageY - below);
}

bool needsMove(double current, double target)
{
    return std::abs(target - current) > 0.5;
}

qsizetype stepMatch(qsizetype current, qsizetype count, int delta)
{
    if (count <= 0)
        return -1;
    qsizetype c = current;
    // Without a valid current result the count starts just outside the list, so +1 lands on the
    // first result and -1 on the last.
    if (c < 0 || c >= count)
        c = delta > 0 ? -1 : count;
    // Adding `count` keeps the left side from going negative: of 5 results, -1 from 0 gives 4 and
    // +1 from 4 gives 0.
    return (c + delta + count) % count;
}

QString matchCounter(const QString& query, std::optional<qsizetype> count, std::optional<qsizetype> current)
{
    if (query.trimmed().isEmpty() || !count)
        return {};
    if (*count == 0)
        return QStringLiteral("No matches");
    return QStringLiteral("%1 of %2").arg(current.value_or(0) + 1).arg(*count);
}

bool retryOffered(const Message& message, const QString& lastId, const Agent& agent)
{
    if (message.id != lastId || agent.busy || message.role == MessageRole::session)
        return false;
    // For an mcp agent the error sits on a message that is not the agent's. For other kinds it is
    // the agent's own failed reply, except one that failed with followUpFailure.
    if (agent.kind == AgentKind::mcp)
        return message.role != MessageRole::agent && message.error.has_value();
    return message.role == MessageRole::agent && message.status == MessageStatus::error
           && message.error != followUpFailure;
}

RowActions rowActions(const Message& message, const QString& lastId, const Agent& agent,
                      const QString& removalQuestion)
{
    RowActions a;
    a.retry = retryOffered(message, lastId, agent);
    a.resend = message.isFailedUserMessage() && agent.kind != AgentKind::mcp;
    const bool held = message.status == MessageStatus::waiting || message.status == MessageStatus::queued;
    a.cancel = held;
    a.cancelQuestion = held ? removalQuestion : QString();
    a.edit = held && message.role == MessageRole::user;
    a.sendNow = canSendNow(message, agent);
    a.reply = !message.text.isEmpty();
    return a;
}

std::optional<QString> currentMark(const QList<Message>& thread, const QString& firstMark, const QString& lastMark,
                                   bool pinned, const QSet<QString>& visible)
{
    if (lastMark.isEmpty())
        return std::nullopt;
    // At the end of the list the last mark counts even when its message has scrolled off above, as
    // long as the thread's last message is on screen or nothing is known to be visible.
    if (pinned
        && (visible.isEmpty() || (!thread.isEmpty() && visible.contains(thread.last().id)) || visible.contains(lastMark)))
        return lastMark;
    qsizetype first = -1;
    for (qsizetype i = 0; i < thread.size(); ++i) {
        if (visible.contains(thread.at(i).id)) {
            first = i;
            break;
        }
    }
    if (first < 0)
        return lastMark;
    // Walks back from the topmost visible message to the user message that began that stretch:
    // with user messages at 2 and 8 and the first visible row at 6, the mark is the one at 2.
    for (qsizetype i = first; i >= 0; --i) {
        if (thread.at(i).role == MessageRole::user)
            return thread.at(i).id;
    }
    return firstMark;
}

QString emptyChatNote(const Agent& agent, const QList<Agent>& agents, const std::optional<QString>& leadAgentID)
{
    if (leadAgentID && *leadAgentID == agent.id)
        return agent.name
               + QStringLiteral(" is your lead agent: it can read your other agents' chats and hand work to them, and "
                                "they can write back to it here.");
    // A lead id that matches none of `agents` falls through to the plain sentence below.
    if (leadAgentID) {
        for (const Agent& lead : agents) {
            if (lead.id == *leadAgentID)
                return QStringLiteral("Chat with ") + agent.name + QStringLiteral(". ") + lead.name
                       + QStringLiteral(", your lead agent, can see this chat too.");
        }
    }
    return QStringLiteral("Chat with ") + agent.name + u'.';
}

QStringList suggestions()
{
    return {QStringLiteral("Add a clock with today's date to the workspace"),
            QStringLiteral("Build a to-do list that saves my items"),
            QStringLiteral("What can you see in the workspace right now?")};
}

QString escapeMarkdown(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Markdown takes a backslash as an escape only before ASCII punctuation; before any other
        // character it would show. Symbols are tested too because characters such as "`", "~" and
        // "|" are not punctuation to QChar. "a_b" becomes "a\_b".
        if (c.unicode() < 0x80 && (c.isPunct() || c.isSymbol()))
            out.append(u'\\');
        out.append(c);
    }
    return out;
}

QStringList externalSetupTexts(const QString& agentName, bool hasAddress)
{
    // The name stands inside bold markup, where an unescaped "**" in it would end the bold early.
    // Both branches return two texts, the opening and then the note on waiting messages.
    const QString name = escapeMarkdown(agentName);
    if (hasAddress)
        return {QStringLiteral("**") + name + QStringLiteral(" connects from its own app.** Add this address as a "
                                                             "custom MCP connector (Streamable HTTP) in ")
                    + name + u':',
                QStringLiteral("Messages you send here wait until ") + name
                    + QStringLiteral(" checks in. Ask it to “read my Ostrel inbox” to collect them. Treat the address "
                                     "like a password: it gives access to your workspace.")};
    return {QStringLiteral("**") + name
                + QStringLiteral(" connects from its own app.** Its address works like a password, so it is not shown "
                                 "here. To copy it, open this chat on the computer Ostrel runs on, or in the Ostrel app on a "
                                 "paired device."),
            QStringLiteral("Messages you send here wait until ") + name
                + QStringLiteral(" checks in. Ask it to “read my Ostrel inbox” to collect them.")};
}

} // namespace ostrel::chatrules
