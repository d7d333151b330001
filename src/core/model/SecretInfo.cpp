/*
 * Converts secret records to and from JSON, words the line that tells where a secret came from,
 * and holds the two name rules. normalizeName rewrites typed text into the permitted characters,
 * while isValidName judges length and first letter as well, so normalized text still has to be
 * checked.
 */
#include "model/SecretInfo.h"

#include <QTextBoundaryFinder>

namespace ostrel {

json::Decoded<SecretInfo> SecretInfo::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    SecretInfo s;
    r.required(QStringLiteral("name"), s.name);
    r.optional(QStringLiteral("description"), s.description);
    r.optional(QStringLiteral("savedBy"), s.savedBy);
    // Read independently of savedBy: shared without savedBy is accepted, and originText then
    // ignores it.
    r.optional(QStringLiteral("shared"), s.shared);
    r.required(QStringLiteral("updatedAt"), s.updatedAt);
    return r.finish(std::move(s));
}

QJsonObject SecretInfo::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("name"), name)
        .put(QStringLiteral("description"), description)
        .put(QStringLiteral("savedBy"), savedBy)
        .put(QStringLiteral("shared"), shared)
        .put(QStringLiteral("updatedAt"), updatedAt);
}

QString SecretInfo::originText(const QDateTime& now, const CalendarSettings& calendar) const
{
    QString origin;
    if (!savedBy)
        origin = QStringLiteral("Added by you");
    else
        origin = (shared.value_or(false) ? QStringLiteral("Shared") : QStringLiteral("Asked for"))
            + QStringLiteral(" by ") + *savedBy;
    const QString time = relativeTimeText(updatedAt, now, calendar);
    // Returning before the separator is added keeps a dangling dot off the end of the line.
    if (time.isEmpty())
        return origin;
    return origin + QStringLiteral(" · ") + time;
}

namespace {

bool isNameCharacter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

} // namespace

QString SecretInfo::normalizeName(const QString& typed)
{
    // Full upper-casing first ("ß" becomes "SS"), then one character per
    // grapheme, so an accented letter or a CR LF pair becomes a single "_".
    const QString upper = typed.toUpper();
    QString out;
    out.reserve(upper.size());
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, upper);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
        // A boundary at start encloses no characters; without this skip it would add a stray "_".
        if (end == start)
            continue;
        // The length test matters for decomposed letters: "E" followed by a combining accent is
        // two code units, so it becomes "_" although its first unit is allowed.
        const bool plain = end - start == 1 && isNameCharacter(upper.at(start).unicode());
        out.append(plain ? upper.at(start) : QChar(u'_'));
        start = end;
    }
    return out;
}

bool SecretInfo::isValidName(const QString& name)
{
    // Checked first, so that at(0) below is never reached with an empty name.
    if (name.size() < 2 || name.size() > 64)
        return false;
    const char16_t first = name.at(0).unicode();
    // Stricter than the loop below: "1ST" consists of permitted characters but is refused here
    // because it starts with a digit.
    if (first < u'A' || first > u'Z')
        return false;
    for (const QChar c : name) {
        if (!isNameCharacter(c.unicode()))
            return false;
    }
    return true;
}

} // namespace ostrel
