#pragma once
// How the command palette ranks its entries against what the user typed,
// and how its highlight moves. Pure functions; main thread.

#include <QList>
#include <QString>

#include "commands/PaletteCommands.h"

namespace ostrel::PaletteRanking {

// The typed text with spaces and tabs trimmed from both ends (line breaks
// stay), lower-cased.
QString normalizeQuery(const QString& typed);

// 4: the text starts with `query`; 3: a later word starts with it; 2: it is
// somewhere in the text; 1: its characters occur in order; 0: none of these.
// The text is lower-cased; `query` must be already. Works on user-perceived
// characters, with canonically equivalent forms equal.
int matchScore(const QString& query, const QString& text);

// The positions in `commands` of the entries to show for the typed text, best
// first; equal scores keep the builder's order. An empty query shows all.
QList<int> matches(const QList<PaletteCommand>& commands, const QString& typed);

// The highlight after moving by `step` over `count` rows, wrapping around;
// unchanged over no rows.
int move(int active, int step, int count);

// The highlight after the typed text changed.
int resetActive(const QString& typed, int initialActive, int commandCount);

// Whether the visible row at `row` gets a heading above it: only while the
// field is completely empty, above the first row and where the group changes.
bool showsHeading(const QString& typed, const QList<PaletteCommand>& visible, int row);

} // namespace ostrel::PaletteRanking
