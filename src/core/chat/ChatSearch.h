#pragma once
// The chat search's matching rule and what is built on it: a query matches a
// text when the text contains it ignoring letter case, diacritics and
// character width, with no locale; matching also tries the text with its
// markdown links, asterisks, backquotes and "~~" stripped. Ranges found are
// ranges of the text as given, so views can mark them.
//
// Pure functions; any thread.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "model/Message.h"

namespace ostrel::chatsearch {

struct Range {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const Range&) const = default;
};

// The text folded for comparison: every character decomposed by
// compatibility (full-width forms become their plain ones), combining marks
// dropped, case folded. `from` and `to`, when given, receive for each folded
// UTF-16 unit the range of the source text it came from.
QString fold(QStringView text, QList<qsizetype>* from = nullptr, QList<qsizetype>* to = nullptr);

// Whether `text` contains `query` under the matching rule. An empty query is
// contained nowhere.
bool contains(QStringView text, QStringView query);

// Every occurrence of `query` in `text`, left to right, never overlapping.
QList<Range> matchRanges(QStringView text, QStringView query);

// Markdown links replaced by their text; asterisks, backquotes and "~~" removed.
QString strippedSearchText(const QString& text);

// Whether the text, or its stripped form, contains the query.
bool textMatchesSearch(const QString& query, const QString& text);

// Lines of a text: estimated for wrapping text, counted at line feeds otherwise.
int searchLineCount(const QString& text, bool wraps);

// Where in the text its first match lies, from 0 (first line) up to below 1.
double searchMatchPlace(const QString& query, const QString& text, bool wraps);

// The ids of the messages, in the order given, any of whose searchable
// texts contains the trimmed query.
QStringList messagesMatchingSearch(const QString& query, const QList<Message>& messages);

} // namespace ostrel::chatsearch
