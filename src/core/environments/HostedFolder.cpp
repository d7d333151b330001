/*
 * Decodes the folder answer and checks it against the address in use by comparing spelled-out
 * text, so a match needs the same literal host and port, not just an equivalent address.
 */
#include "environments/HostedFolder.h"

namespace ostrel {

namespace {

QString withoutTrailingSlash(QString text)
{
    if (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

} // namespace

json::Decoded<HostedFolder> HostedFolder::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    HostedFolder f;
    r.required(QStringLiteral("instanceId"), f.instanceId);
    r.optional(QStringLiteral("origin"), f.origin);
    r.required(QStringLiteral("folder"), f.folder);
    r.required(QStringLiteral("mac"), f.mac);
    return r.finish(std::move(f));
}

bool HostedFolder::isLoopback(const std::optional<QUrl>& url)
{
    if (!url)
        return false;
    if (url->scheme() != u"http")
        return false;
    if (url->host(QUrl::FullyEncoded) != u"127.0.0.1")
        return false;
    if (url->port() < 0)
        return false;
    // Comparing the whole text with one rebuilt from the port rules out what the earlier checks
    // miss: an address on port 8800 with the path "/x" keeps that path and so differs from the
    // rebuilt text.
    return withoutTrailingSlash(url->toString(QUrl::FullyEncoded))
        == QStringLiteral("http://127.0.0.1:") + QString::number(url->port());
}

bool HostedFolder::matches(const std::optional<QUrl>& url) const
{
    if (!origin || !isLoopback(url) || instanceId.isEmpty())
        return false;
    if (withoutTrailingSlash(url->toString(QUrl::FullyEncoded)) != *origin)
        return false;
    if (!folder.startsWith(u'/') || folder.contains(QChar(u'\0')))
        return false;
    // Whole pieces are compared, so "/a/../b" is refused while "/a/..b" passes.
    const QStringList pieces = folder.split(u'/', Qt::SkipEmptyParts);
    return !pieces.contains(QStringLiteral(".."));
}

} // namespace ostrel
