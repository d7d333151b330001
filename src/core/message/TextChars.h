#pragma once
// Character tests shared by the markdown readers. They work on UTF-16 text
// but honour user-perceived characters where a line's meaning depends on
// them: a mark that combines with the character before it (an accent, a
// zero-width joiner, a variation selector) makes that character a different
// one, so "#\u0301 x" is no heading and " \u0301" is not white space.
//
// Pure functions, any thread.

#include <QString>
#include <QStringView>

namespace ostrel::textchars {

// The code point at `i` (a lone surrogate stands for itself) and its length
// in UTF-16 units.
inline char32_t codePointAt(QStringView s, qsizetype i, qsizetype* units = nullptr)
{
    const QChar c = s[i];
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
        if (units)
            *units = 2;
        return QChar::surrogateToUcs4(c, s[i + 1]);
    }
    if (units)
        *units = 1;
    return c.unicode();
}

// A code point that joins the character before it into one user-perceived
// character.
inline bool extendsCharacter(char32_t cp)
{
    if (cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF))
        return true;
    switch (QChar::category(cp)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// Whether the character that starts at `i` ends right there, i.e. nothing at
// `i + units` extends it.
inline bool endsAt(QStringView s, qsizetype next)
{
    return next >= s.size() || !extendsCharacter(codePointAt(s, next));
}

// Space separators and the tab: what trimming removes. No line breaks.
inline bool isTrimSpace(char32_t cp)
{
    return cp == u'\t' || QChar::category(cp) == QChar::Separator_Space;
}

// Trims space separators and tabs at both ends, leaving a space that a mark
// combines with (it is no longer white space).
inline QStringView trimmed(QStringView s)
{
    qsizetype begin = 0;
    while (begin < s.size()) {
        qsizetype units = 1;
        const char32_t cp = codePointAt(s, begin, &units);
        if (!isTrimSpace(cp) || !endsAt(s, begin + units))
            break;
        begin += units;
    }
    qsizetype end = s.size();
    while (end > begin) {
        qsizetype at = end - 1;
        if (s[at].isLowSurrogate() && at > begin && s[at - 1].isHighSurrogate())
            --at;
        if (!isTrimSpace(codePointAt(s, at)))
            break;
        end = at;
    }
    return s.sliced(begin, end - begin);
}

// Whether `s` starts with the whole characters of the ASCII `prefix`: the
// last one must not be extended by what follows it.
inline bool startsWithChars(QStringView s, QLatin1StringView prefix)
{
    return s.startsWith(prefix) && endsAt(s, prefix.size());
}

// Whether the UTF-16 unit at `i` is the ASCII character `c` as a whole
// user-perceived character.
inline bool isCharAt(QStringView s, qsizetype i, char16_t c)
{
    return i < s.size() && s[i] == c && endsAt(s, i + 1);
}

} // namespace ostrel::textchars
