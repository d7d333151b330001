/*
 * Turns typed text into an ordered list of row positions and works out where the highlight and the
 * group headings go. `matches` normalises the text once, scores each entry with `matchScore` and
 * sorts positions rather than commands, so a result indexes the list the caller passed in. Nothing
 * is kept between calls.
 */
#include "PaletteRanking.h"

#include <algorithm>

#include <QStringList>
#include <QTextBoundaryFinder>

namespace ostrel::PaletteRanking {

namespace {

// The user-perceived characters of a text, each in its composed form.
QStringList characters(const QString& text)
{
    // Composing first makes a letter followed by a combining accent equal to the single accented
    // character.
    const QString composed = text.normalized(QString::NormalizationForm_C);
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, composed);
    qsizetype from = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype to = finder.position();
        out.append(composed.mid(from, to - from));
        from = to;
    }
    return out;
}

bool startsAt(const QStringList& text, qsizetype at, const QStringList& query)
{
    // Keeps `text[at + i]` in range below. An empty query passes at any position up to the end.
    if (at + query.size() > text.size())
        return false;
    for (qsizetype i = 0; i < query.size(); ++i) {
        if (text[at + i] != query[i])
            return false;
    }
    return true;
}

bool isTrimmed(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

QString normalizeQuery(const QString& typed)
{
    qsizetype from = 0;
    qsizetype to = typed.size();
    while (from < to && isTrimmed(typed[from]))
        ++from;
    while (to > from && isTrimmed(typed[to - 1]))
        --to;
    return typed.mid(from, to - from).toLower();
}

int matchScore(const QString& query, const QString& text)
{
    const QStringList q = characters(query);
    const QStringList t = characters(text.toLower());
    if (startsAt(t, 0, q))
        return 4;
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        if (t[i] == u" " && startsAt(t, i + 1, q))
            return 3;
    }
    for (qsizetype i = 1; i < t.size(); ++i) {
        if (startsAt(t, i, q))
            return 2;
    }
    // Each query character takes the earliest match left: "nwt" finds n, w and t in "new thread"
    // and scores 1.
    qsizetype at = 0;
    for (const QString& c : q) {
        while (at < t.size() && t[at] != c)
            ++at;
        if (at == t.size())
            return 0;
        ++at;
    }
    return 1;
}

QList<int> matches(const QList<PaletteCommand>& commands, const QString& typed)
{
    QList<int> out;
    const QString q = normalizeQuery(typed);
    if (q.isEmpty()) {
        for (int i = 0; i < commands.size(); ++i)
            out.append(i);
        return out;
    }
    QList<std::pair<int, int>> scored; // score, position
    for (int i = 0; i < commands.size(); ++i) {
        const PaletteCommand& command = commands[i];
        const int label = matchScore(q, command.label);
        const int combined =
            matchScore(q, command.group + QLatin1Char(' ') + command.label + QLatin1Char(' ') + command.keywords);
        // A match that needs the group or keywords counts one less: "chat" against group "Chat",
        // label "New Thread" gives max(0, 4 - 1) = 3. Characters merely in order across the
        // combined text give 1 - 1 = 0 and drop out.
        const int score = std::max(label, combined - 1);
        if (score > 0)
            scored.append({score, i});
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [score, position] : scored)
        out.append(position);
    return out;
}

int move(int active, int step, int count)
{
    if (count <= 0)
        return active;
    // The second modulo handles steps backwards: from row 0 by -1 over 5 rows, -1 + 5 gives 4.
    return ((active + step) % count + count) % count;
}

int resetActive(const QString& typed, int initialActive, int commandCount)
{
    if (!typed.isEmpty())
        return 0;
    return initialActive >= 0 && initialActive < commandCount ? initialActive : 0;
}

bool showsHeading(const QString& typed, const QList<PaletteCommand>& visible, int row)
{
    // Tests the raw text, so a single space already hides the headings although `matches` still
    // lists everything.
    if (!typed.isEmpty() || row < 0 || row >= visible.size())
        return false;
    return row == 0 || visible[row].group != visible[row - 1].group;
}

} // namespace ostrel::PaletteRanking
