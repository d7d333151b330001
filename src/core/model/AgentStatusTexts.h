#pragma once
// The short texts that describe an agent: what it runs on, what kind it is,
// what it is doing, how full its session is and how it keeps its context;
// plus the two number helpers they use. Pure functions of their arguments,
// callable from any thread.
//
// The runs-on flag comes from the server setting `showRunsOn`, an absent
// setting counting as true; the lead flag says whether the agent leads.

#include <optional>

#include <QSet>
#include <QString>

#include "model/Agent.h"

namespace ostrel {

// An agent's status as its dot and texts show it. Never sent or stored.
enum class DotState { idle, working, asking, waiting, error, unread };

// The agent's state, except that an idle agent with unread messages is unread.
DotState dotState(const Agent& agent, const QSet<QString>& agentsWithUnread);

// used ÷ window, capped at 1; none without a reading or without a window > 0.
std::optional<double> sessionFraction(const Agent& agent);
// The fraction is known and at least 0.8.
bool isSessionFull(const Agent& agent);

// "13%" for 0.125: whole percent, halves away from zero.
QString percentText(double fraction);
// "999", "1k", "999k", "1M", "1.1M".
QString tokenCountText(qint64 count);

// Provider, model and effort; the short form drops the harness and keeps only
// the last " · " item of the model.
QString runsOnText(const Agent& agent, bool shortForm);
// The rail row's help text: the kind's label (except for Claude Code and
// Codex) before the long runs-on text.
QString kindLine(const Agent& agent);
// The kind's name in an agent's kind line; empty for the two runtimes, whose
// harness tag names them.
QString kindLabel(AgentKind kind);
// The rail's line under the agent's name; none when there is nothing to say.
std::optional<QString> statusLine(const Agent& agent, DotState dot, bool runsOn);
// The palette's line: "Lead" and the state, or the long runs-on text.
QString paletteStatusText(const Agent& agent, DotState dot, bool lead, bool runsOn);
// "Session 80% full" once the session is full, else none.
std::optional<QString> sessionFullText(const Agent& agent);
// The session sheet's sentence about how the agent keeps its context.
QString contextUseText(const Agent& agent);

} // namespace ostrel
