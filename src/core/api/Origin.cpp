#include "api/Origin.h"

namespace ostrel {

namespace {

// The default port of a scheme that has origins of this kind, or -1.
int defaultPortOf(const QString& scheme)
{
    if (scheme == u"http" || scheme == u"ws")
        return 80;
    if (scheme == u"https" || scheme == u"wss")
        return 443;
    return -1;
}

} // namespace

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    if (a.isEmpty() || !a.isValid() || b.isEmpty() || !b.isValid())
        return false;
    const QString scheme = a.scheme().toLower();
    const int defaultPort = defaultPortOf(scheme);
    if (defaultPort < 0 || scheme != b.scheme().toLower())
        return false;
    const QString host = a.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty() || host != b.host(QUrl::FullyEncoded).toLower())
        return false;
    return a.port(defaultPort) == b.port(defaultPort);
}

} // namespace ostrel
