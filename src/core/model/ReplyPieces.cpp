#include "model/ReplyPieces.h"

#include <algorithm>
#include <numeric>

namespace ostrel {

namespace {

// White space for deciding that a run of text is blank: the Unicode space
// separators, tab, the line breaks U+000A to U+000D, U+0085, U+2028 and
// U+2029. Deliberately not QChar::isSpace, whose set follows Qt's tables.
bool isBlankUnit(char16_t u)
{
    if (u == 0x09 || (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029)
        return true;
    return QChar::category(char32_t(u)) == QChar::Separator_Space;
}

bool isBlank(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return isBlankUnit(c.unicode()); });
}

bool isLowSurrogate(char16_t u) { return (u & 0xFC00) == 0xDC00; }
bool isHighSurrogate(char16_t u) { return (u & 0xFC00) == 0xD800; }

// The code units [from, to) as text, each unpaired surrogate replaced by U+FFFD.
QString slice(const QString& text, qsizetype from, qsizetype to)
{
    QString out;
    out.reserve(to - from);
    for (qsizetype i = from; i < to; ++i) {
        const char16_t u = text.at(i).unicode();
        if (isHighSurrogate(u) && i + 1 < to && isLowSurrogate(text.at(i + 1).unicode())) {
            out.append(QChar(u)).append(text.at(i + 1));
            ++i;
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            out.append(QChar(QChar::ReplacementCharacter));
        } else {
            out.append(QChar(u));
        }
    }
    return out;
}

} // namespace

QString ReplyPiece::text() const
{
    const auto* t = std::get_if<QString>(&value);
    return t ? *t : QString();
}

PlacedPart ReplyPiece::part() const
{
    const auto* p = std::get_if<PlacedPart>(&value);
    return p ? *p : PlacedPart{};
}

QList<ReplyPiece> Message::replyPieces() const
{
    const qsizetype n = text.size();
    QList<ReplyPiece> pieces;

    auto appendText = [&](qsizetype from, qsizetype to) {
        QString run = slice(text, from, to);
        if (!isBlank(run))
            pieces.append(ReplyPiece::fromText(std::move(run)));
    };

    // Equal offsets keep the order of the list.
    QList<qsizetype> order(parts.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [this](qsizetype a, qsizetype b) { return parts.at(a).at < parts.at(b).at; });

    qsizetype cursor = 0;
    for (qsizetype index : order) {
        const PlacedPart& placed = parts.at(index);
        // Clamp in 64 bits before narrowing: `at` comes from the server as is.
        qsizetype split = qsizetype(std::clamp<qint64>(placed.at, cursor, n));
        // Never cut a surrogate pair: the character stays with the text before the part.
        if (split > cursor && split < n && isLowSurrogate(text.at(split).unicode())) {
            while (split < n && isLowSurrogate(text.at(split).unicode()))
                ++split;
        }
        if (split > cursor) {
            appendText(cursor, split);
            cursor = split;
        }
        pieces.append(ReplyPiece::fromPart(placed));
    }
    if (cursor < n)
        appendText(cursor, n);
    return pieces;
}

void Message::upsertPart(const PlacedPart& placed)
{
    const QString id = placed.id();
    for (PlacedPart& existing : parts) {
        if (existing.id() == id) {
            existing.part = placed.part;
            return;
        }
    }
    parts.append(placed);
}

} // namespace ostrel
