#pragma once
// What the chat search builds on the text matcher (message/TextMatch.h):
// where in a message's text the first match lies, and which messages of a
// thread match.
//
// Pure functions; any thread.

#include <QList>
#include <QString>
#include <QStringList>

#include "message/TextMatch.h"
#include "model/Message.h"

namespace ostrel::chatsearch {

// Lines of a text: estimated for wrapping text, counted at line feeds otherwise.
int searchLineCount(const QString& text, bool wraps);

// Where in the text its first match lies, from 0 (first line) up to below 1.
double searchMatchPlace(const QString& query, const QString& text, bool wraps);

// The ids of the messages, in the order given, any of whose searchable
// texts contains the trimmed query.
QStringList messagesMatchingSearch(const QString& query, const QList<Message>& messages);

} // namespace ostrel::chatsearch
