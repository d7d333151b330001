// The address functions of OstrelClient: no network, no state.

#include "api/OstrelClient.h"

namespace ostrel {

// The match is exact and on the whole host, so another 127.x address or this machine's own network
// name counts as remote. Both the http default and the looks query depend on addresses like these.
bool OstrelClient::isLoopback(const QUrl& url)
{
    // QUrl gives an IPv6 host without its brackets and folds a name to lower case, so "[::1]"
    // compares as "::1" and "LOCALHOST" as "localhost".
    const QString host = url.host(QUrl::FullyEncoded);
    return host == u"127.0.0.1" || host == u"localhost" || host == u"::1";
}

std::optional<QUrl> OstrelClient::normalizeAddress(const QString& text)
{
    QString t = text.trimmed();
    while (t.endsWith(QLatin1Char('/')))
        t.chop(1);
    if (t.isEmpty())
        return std::nullopt;

    if (!t.contains(QLatin1String("://"))) {
        QString typedHost = t;
        // The first non-empty piece between colons stands for the host, so "localhost:4000" is
        // judged by "localhost" and its port plays no part.
        for (const QString& piece : t.split(QLatin1Char(':'))) {
            if (!piece.isEmpty()) {
                typedHost = piece;
                break;
            }
        }
        // Only this machine is spoken to in the clear without asking.
        const bool local = typedHost == QLatin1String("localhost") || typedHost == QLatin1String("127.0.0.1");
        t.prepend(local ? QStringLiteral("http://") : QStringLiteral("https://"));
    }

    // Strict mode makes QUrl reject malformed text; the default mode would try to repair it.
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // QUrl folds the scheme to lower case; the scheme must be written exactly.
    const QString scheme = t.left(t.indexOf(QLatin1Char(':')));
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;

    // Rebuilding from parts drops any path, query, fragment and user name, so "/api" and a path
    // can follow directly.
    QUrl out;
    out.setScheme(scheme);
    out.setHost(url.host());
    if (url.port() >= 0)
        out.setPort(url.port());
    if (!out.isValid() || out.host().isEmpty())
        return std::nullopt;
    return out;
}

std::optional<QString> OstrelClient::nextPortAddress(const QString& text)
{
    std::optional<QUrl> url = normalizeAddress(text);
    if (!url)
        return std::nullopt;
    int port = url->port();
    if (port < 0)
        port = url->scheme() == QLatin1String("http") ? 80 : 443;
    // 65535 is the highest port, so it has no next one.
    if (port + 1 > 65535)
        return std::nullopt;
    url->setPort(port + 1);
    return absoluteText(*url);
}

QString OstrelClient::absoluteText(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

QString OstrelClient::eventsPath(const QUrl& baseURL)
{
    return isLoopback(baseURL) ? QStringLiteral("/events?looks=1")
                                                         : QStringLiteral("/events");
}

std::optional<QUrl> OstrelClient::attachmentURL(const QString& attachmentId) const
{
    auto path = apiPath(u"/attachments/%1", {attachmentId});
    if (!path)
        return std::nullopt;
    // An optional has no room for the reason, so a bad id and an address that cannot be made look
    // the same to the caller.
    auto url = addressOf(*path);
    return url ? std::optional<QUrl>(*url) : std::nullopt;
}

std::optional<QUrl> OstrelClient::backgroundImageURL(const QString& name) const
{
    auto path = apiPath(u"/settings/background/%1", {name});
    if (!path)
        return std::nullopt;
    auto url = addressOf(*path);
    return url ? std::optional<QUrl>(*url) : std::nullopt;
}

Result<QString, OstrelError> OstrelClient::secretPath(const QString& name)
{
    return apiPath(u"/secrets/%1", {name});
}

} // namespace ostrel
