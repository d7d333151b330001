/*
 * Turns an agent's state, session reading and runtime into short display texts. Callers first
 * reduce the agent and the unread set to a dot with dotState, then pass that dot to statusLine or
 * paletteStatusText, where an active state wins over the other texts. Session texts build on
 * sessionFraction, and the runs-on texts join their items with one shared separator. Nothing is
 * cached, so each call reflects just the agent it is given.
 */
#include "model/AgentStatusTexts.h"

#include <algorithm>

#include <QStringList>
#include <QTextBoundaryFinder>

#include "common/Numbers.h"

namespace ostrel {

namespace {

// Used both to join items and to split a model's text in runsOnText, so changing it also changes
// what the short form cuts off.
const QString separator = QStringLiteral(" · ");

// The text of a state that wins over everything else, or none for idle/unread.
std::optional<QString> stateText(DotState dot)
{
    switch (dot) {
    case DotState::working:
        return QStringLiteral("Working…");
    case DotState::asking:
        return QStringLiteral("Waiting for decision");
    case DotState::waiting:
        return QStringLiteral("Message waiting");
    case DotState::error:
        return QStringLiteral("Last reply failed");
    case DotState::idle:
    case DotState::unread:
        break;
    }
    return std::nullopt;
}

// The first user-perceived character upper-cased, the rest as it is.
QString capitalisedFirst(const QString& text)
{
    if (text.isEmpty())
        return text;
    // Works on graphemes, so a letter followed by a combining accent is upper-cased as one unit;
    // "high" becomes "High".
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = finder.toNextBoundary();
    // Without a usable boundary the whole text is upper-cased, which keeps the cuts below inside
    // the text.
    if (end <= 0)
        end = text.size();
    return text.first(end).toUpper() + text.sliced(end);
}

QString effortItem(const QString& effort)
{
    // Plain capitalising would give "Xhigh", so this effort has its own wording.
    if (effort == u"xhigh")
        return QStringLiteral("Extra high");
    return capitalisedFirst(effort);
}

QString sessionFullSentence(double fraction)
{
    return QStringLiteral("Session ") + percentText(fraction) + QStringLiteral(" full");
}

} // namespace

QString kindLabel(AgentKind kind)
{
    switch (kind) {
    case AgentKind::openai:
        return QStringLiteral("API");
    case AgentKind::command:
        return QStringLiteral("Command line");
    case AgentKind::acp:
        return QStringLiteral("ACP");
    case AgentKind::mcp:
        return QStringLiteral("External app");
    case AgentKind::claudeCode:
    case AgentKind::codex:
        break;
    }
    // Reached for Claude Code and Codex; kindLine tests for both kinds first, so it never puts a
    // separator after this empty label.
    return {};
}

DotState dotState(const Agent& agent, const QSet<QString>& agentsWithUnread)
{
    switch (agent.state) {
    case AgentState::working:
        return DotState::working;
    case AgentState::asking:
        return DotState::asking;
    case AgentState::waiting:
        return DotState::waiting;
    case AgentState::error:
        return DotState::error;
    case AgentState::idle:
        break;
    }
    // Unread messages count only here, after every other state has returned; a working agent with
    // unread messages still shows as working.
    return agentsWithUnread.contains(agent.id) ? DotState::unread : DotState::idle;
}

std::optional<double> sessionFraction(const Agent& agent)
{
    // The order matters: the reading and its window must exist before the window is compared, and
    // a window of zero must not reach the division.
    if (!agent.context || !agent.context->window || *agent.context->window <= 0)
        return std::nullopt;
    const double f = double(agent.context->used) / double(*agent.context->window);
    // Only the top is capped: 250,000 used of 200,000 gives 1.25 and is returned as 1.0.
    return std::min(f, 1.0);
}

bool isSessionFull(const Agent& agent)
{
    const auto f = sessionFraction(agent);
    // Compares the unrounded fraction, so 159,200 of 200,000 (0.796) is not full although
    // percentText would show it as "80%".
    return f && *f >= 0.8;
}

QString percentText(double fraction)
{
    // A wildly wrong reading can put the product past the integer range or
    // make it NaN; the helper pins it rather than converting blindly.
    return QString::number(roundedInt64(fraction * 100.0)) + u'%';
}

QString tokenCountText(qint64 count)
{
    if (count <= 999)
        return QString::number(count);
    // The limit is the last count that rounds to 999k. 999,500 would round to "1000k", so it goes
    // on to the millions and comes out as "1M".
    if (count <= 999499)
        return QString::number(roundedInt64(double(count) / 1000.0)) + u'k';
    // Rounds to tenths of a million in whole numbers: 1,149,999 gives 11 tenths, shown as "1.1M",
    // while 1,040,000 gives 10 and drops the zero digit to read "1M".
    const qint64 tenths = roundedInt64(double(count) / 100000.0);
    const qint64 whole = tenths / 10;
    const qint64 digit = tenths % 10;
    if (digit != 0)
        return QString::number(whole) + u'.' + QString::number(digit) + u'M';
    return QString::number(whole) + u'M';
}

QString runsOnText(const Agent& agent, bool shortForm)
{
    const RunsOn& on = agent.runsOn;
    QStringList items;
    switch (agent.kind) {
    case AgentKind::openai:
        items << on.model.value_or(QStringLiteral("No model chosen"));
        if (on.detail)
            items << *on.detail;
        break;
    case AgentKind::command:
        items << on.detail.value_or(QStringLiteral("Command line"));
        break;
    case AgentKind::mcp:
        items << on.app.value_or(QStringLiteral("External app"));
        break;
    case AgentKind::claudeCode:
    case AgentKind::codex:
    case AgentKind::acp:
        // Only these three kinds heed `shortForm`; the cases above give the same text for both
        // forms.
        if (on.harness && !shortForm)
            items << *on.harness;
        // The model always adds an item, so the text is never empty for these kinds. Splitting a
        // model that has no separator yields the model itself, so taking the last part works there
        // too.
        if (!on.model)
            items << QStringLiteral("Default model");
        else if (shortForm)
            items << on.model->split(separator).constLast();
        else
            items << *on.model;
        // An empty effort still takes its place between separators.
        if (on.effort)
            items << effortItem(*on.effort);
        break;
    }
    return items.join(separator);
}

QString kindLine(const Agent& agent)
{
    // These kinds have an empty label, and going on would start the line with a bare separator.
    if (agent.kind == AgentKind::claudeCode || agent.kind == AgentKind::codex)
        return runsOnText(agent, false);
    return kindLabel(agent.kind) + separator + runsOnText(agent, false);
}

std::optional<QString> statusLine(const Agent& agent, DotState dot, bool runsOn)
{
    if (auto text = stateText(dot))
        return text;
    // A full session implies a known fraction, so the dereference holds. It ranks below the dot's
    // state and above the runs-on text.
    if (isSessionFull(agent))
        return sessionFullSentence(*sessionFraction(agent));
    if (runsOn)
        return runsOnText(agent, true);
    return std::nullopt;
}

QString paletteStatusText(const Agent& agent, DotState dot, bool lead, bool runsOn)
{
    QStringList items;
    if (lead)
        items << QStringLiteral("Lead");
    // The state replaces the runs-on text but not "Lead", and a full session is not mentioned.
    // With none of them to show, the result is an empty text.
    if (auto text = stateText(dot))
        items << *text;
    else if (runsOn)
        items << runsOnText(agent, false);
    return items.join(separator);
}

std::optional<QString> sessionFullText(const Agent& agent)
{
    if (!isSessionFull(agent))
        return std::nullopt;
    return sessionFullSentence(*sessionFraction(agent));
}

QString contextUseText(const Agent& agent)
{
    const QString& name = agent.name;
    if (const auto& context = agent.context) {
        // Without a usable window there is no percentage to give, so only the token count is
        // stated.
        if (!context->window || *context->window < 1) {
            return name + QStringLiteral("’s session holds ") + tokenCountText(context->used)
                + QStringLiteral(" tokens.");
        }
        // The cap applies to the percentage alone: 250,000 of 200,000 reads "100%" but still lists
        // "250k of 200k tokens".
        const double fraction = std::min(double(context->used) / double(*context->window), 1.0);
        return percentText(fraction) + QStringLiteral(" of ") + name + QStringLiteral("’s context is in use (")
            + tokenCountText(context->used) + QStringLiteral(" of ") + tokenCountText(*context->window)
            + QStringLiteral(" tokens).");
    }
    // With no reading at all, the sentence depends on how each kind keeps its context.
    switch (agent.kind) {
    case AgentKind::claudeCode:
    case AgentKind::codex:
    case AgentKind::acp:
        return QStringLiteral("Ostrel has no reading of ") + name
            + QStringLiteral("’s session yet. It gets one after the next reply.");
    case AgentKind::openai:
    case AgentKind::command:
        return name + QStringLiteral(" is handed the recent messages of this session with every message.");
    case AgentKind::mcp:
        return name + QStringLiteral(" keeps its own memory in its app.");
    }
    return {};
}

} // namespace ostrel
