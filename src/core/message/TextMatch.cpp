/*
 * Finds text regardless of case, accents and width by folding both query and text to a plain form
 * and searching that. fold walks the code points and appendFolded writes their units, optionally
 * recording where each came from; matchRanges uses those records to turn hits back into source
 * ranges. textMatchesSearch repeats the test on the text without its markdown marks.
 */
#include "message/TextMatch.h"

#include <QRegularExpression>


namespace ostrel::textmatch {

namespace {

// Appends zero or more units for the source code point at [start, end): a lone accent gives none,
// while U+FB03 (the ffi ligature) gives three that all map to the same range. `from` and `to` must
// both be given or both be null, since only `from` is tested.
void appendFolded(QString& out, char32_t c, qsizetype start, qsizetype end, QList<qsizetype>* from,
                  QList<qsizetype>* to)
{
    const auto push = [&](QChar unit) {
        out.append(unit);
        if (from) {
            from->append(start);
            to->append(end);
        }
    };
    if (c < 0x80) {
        push(QChar(char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c)));
        return;
    }
    const QString one = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
    for (qsizetype i = 0; i < one.size();) {
        char32_t d = one.at(i).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(d) && i + 1 < one.size() && one.at(i + 1).isLowSurrogate()) {
            d = QChar::surrogateToUcs4(one.at(i), one.at(i + 1));
            width = 2;
        }
        i += width;
        const QChar::Category category = QChar::category(d);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing)
            continue;
        const char32_t folded = QChar::toCaseFolded(d);
        if (QChar::requiresSurrogates(folded)) {
            push(QChar(QChar::highSurrogate(folded)));
            push(QChar(QChar::lowSurrogate(folded)));
        } else {
            push(QChar(char16_t(folded)));
        }
    }
}

const QRegularExpression& linkPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\[([^\\]]*)\\]\\([^)]*\\)"));
    return pattern;
}

} // namespace

QString fold(QStringView text, QList<qsizetype>* from, QList<qsizetype>* to)
{
    QString out;
    out.reserve(text.size());
    if (from) {
        from->clear();
        to->clear();
        from->reserve(text.size());
        to->reserve(text.size());
    }
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text.at(i).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        }
        appendFolded(out, c, i, i + width, from, to);
        i += width;
    }
    return out;
}

bool contains(QStringView text, QStringView query)
{
    if (query.isEmpty())
        return false;
    const QString q = fold(query);
    // A query of combining marks alone folds to nothing, and QString::contains would find an empty
    // string in any text.
    return !q.isEmpty() && fold(text).contains(q);
}

QList<Range> matchRanges(QStringView text, QStringView query)
{
    QList<Range> out;
    const QString q = fold(query);
    if (q.isEmpty())
        return out;
    QList<qsizetype> from;
    QList<qsizetype> to;
    const QString folded = fold(text, &from, &to);
    qsizetype at = 0;
    while (at < folded.size()) {
        const qsizetype found = folded.indexOf(q, at);
        if (found < 0)
            break;
        const qsizetype last = found + q.size() - 1;
        // Accents written as separate marks after the match belong to it.
        qsizetype end = to.at(last);
        while (end < text.size() && QChar::category(text.at(end).unicode()) == QChar::Mark_NonSpacing)
            ++end;
        out.append(Range{from.at(found), end - from.at(found)});
        // Searching "f" in U+FB03, the hit has to = 1 and the two units after it have from = 0, so
        // both are skipped and one range results, not three.
        at = found + q.size();
        // A match that ends inside a source character that folded to several
        // units must not start the next one inside the same character.
        while (at < folded.size() && from.at(at) < to.at(last))
            ++at;
    }
    return out;
}

QString strippedSearchText(const QString& text)
{
    static const QRegularExpression marks(QStringLiteral("[*`]|~~"));
    QString out = text;
    out.replace(linkPattern(), QStringLiteral("\\1"));
    out.remove(marks);
    return out;
}

bool textMatchesSearch(const QString& query, const QString& text)
{
    if (query.isEmpty())
        return false;
    const QString q = fold(query);
    if (q.isEmpty())
        return false;
    // The text as given is tried first, so a query for a link's address or a literal asterisk can
    // still match.
    return fold(text).contains(q) || fold(strippedSearchText(text)).contains(q);
}

} // namespace ostrel::textmatch
