#include "message/InternalLinks.h"

#include <QUrlQuery>

namespace ostrel::internallinks {

namespace {

QUrl makeURL(QLatin1StringView scheme, std::initializer_list<std::pair<QLatin1StringView, QString>> items)
{
    QByteArray query;
    for (const auto& [key, value] : items) {
        if (!query.isEmpty())
            query += '&';
        query += QByteArray(key.data(), key.size()) + '=' + QUrl::toPercentEncoding(value);
    }
    QUrl url;
    url.setScheme(scheme);
    url.setHost(QStringLiteral("open"));
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

// The first item named `key`, decoded; none when there is no such item.
std::optional<QString> firstItem(const QUrl& url, QLatin1StringView key)
{
    const QString query = url.query(QUrl::FullyEncoded);
    for (QStringView pair : QStringView(query).split(u'&')) {
        const qsizetype eq = pair.indexOf(u'=');
        const QStringView name = eq < 0 ? pair : pair.first(eq);
        if (name != key)
            continue;
        if (eq < 0)
            return QString();
        return QUrl::fromPercentEncoding(pair.sliced(eq + 1).toUtf8());
    }
    return std::nullopt;
}

} // namespace

QUrl makeFileURL(const QString& path)
{
    return makeURL(fileScheme, {{QLatin1StringView("path"), path}});
}

QUrl makePictureURL(const QString& target, const QString& alt)
{
    return makeURL(pictureScheme, {{QLatin1StringView("target"), target}, {QLatin1StringView("alt"), alt}});
}

std::optional<QString> fileLinkPath(const QUrl& url)
{
    if (url.scheme().toLower() != fileScheme)
        return std::nullopt;
    return firstItem(url, QLatin1StringView("path"));
}

std::optional<PictureTarget> pictureLinkTarget(const QUrl& url)
{
    if (url.scheme().toLower() != pictureScheme)
        return std::nullopt;
    const auto target = firstItem(url, QLatin1StringView("target"));
    if (!target || target->isEmpty())
        return std::nullopt;
    return PictureTarget{*target, firstItem(url, QLatin1StringView("alt")).value_or(QString())};
}

} // namespace ostrel::internallinks
