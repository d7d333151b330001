/*
 * Builds request paths from a pattern and ids, encoding every id before any text is put together,
 * so one refused id fails the whole path.
 */
#include "api/ApiPath.h"

#include <QList>
#include <QUrl>

namespace ostrel {

Result<QString, OstrelError> pathSegment(const QString& id)
{
    // Percent-encoding leaves dots as they are, so "." and ".." have to be refused here.
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..")) {
        return OstrelError{QStringLiteral("The request was not sent: an id cannot be empty, “.” or “..”."),
                           std::nullopt, std::nullopt};
    }
    // The encoded form is plain ASCII, so Latin-1 loses nothing: "a/b" becomes "a%2Fb".
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

Result<QString, OstrelError> apiPath(QStringView pattern, std::initializer_list<QString> ids)
{
    QList<QString> segments;
    for (const QString& id : ids) {
        auto segment = pathSegment(id);
        if (!segment)
            return segment.error();
        segments.append(std::move(segment).value());
    }
    // One pass, so a "%2F" inside an encoded id is never read as a placeholder.
    QString out;
    out.reserve(pattern.size() + 64);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // A placeholder is "%" and one digit, so a pattern can name at most nine ids, and "%10"
        // reads as "%1" followed by "0".
        if (c == QLatin1Char('%') && i + 1 < pattern.size() && pattern.at(i + 1).isDigit()) {
            const int index = pattern.at(i + 1).digitValue() - 1;
            Q_ASSERT(index >= 0 && index < segments.size());
            if (index >= 0 && index < segments.size()) {
                out += segments.at(index);
                // Skips the digit as well; the loop's own step only passes the "%".
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace ostrel
