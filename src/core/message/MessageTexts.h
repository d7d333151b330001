#pragma once
// Texts the message views make from messages: the one-line preview of a
// quoted text and the name of a quote's author. Pure functions, any thread.

#include <QList>
#include <QString>

#include "model/Agent.h"
#include "model/Message.h"

namespace ostrel::messagetexts {

// One line of plain text: code blocks become " [code] ", links their text,
// the marks * _ ` # > go, runs of white space become one space, ends trimmed.
QString plainPreviewText(const QString& markdown);

// "You" for the user's (and a session's) words, the chat's agent for its own,
// the writing agent for a peer message, or "Another agent" when it is unknown.
QString quoteAuthor(const Quote& quote, const QString& agentName, const QList<Agent>& agents);

} // namespace ostrel::messagetexts
