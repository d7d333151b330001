#pragma once
// The text matcher of searches: a query matches a text when the text contains
// it ignoring letter case, diacritics and character width, with no locale;
// matching also tries the text with its markdown links, asterisks,
// backquotes and "~~" stripped. Ranges found are ranges of the text as
// given, so views can mark them.
//
// Pure functions; any thread.

#include <QList>
#include <QString>
#include <QStringView>

namespace ostrel::textmatch {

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

} // namespace ostrel::textmatch
