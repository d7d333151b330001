/*
 * Sorts an address the page wants to visit into loading in place, opening in the desktop's
 * application, or being dropped. navigation() combines the other checks: isWorkspace() says
 * whether the address is at home, and two scheme lists say who can take it. opensOutside() is
 * separate and answers for new windows.
 */
#include "workspace/WorkspacePolicy.h"

namespace ostrel {

const QStringList& WorkspacePolicy::outsideSchemes()
{
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};
    return schemes;
}

namespace {

// The port as written: an explicit default port is not the same as none.
bool portWrittenAlike(const QUrl& a, const QUrl& b)
{
    return a.port() == b.port();
}

} // namespace

bool WorkspacePolicy::isWorkspace(const QUrl& url, const std::optional<QUrl>& shown)
{
    if (!shown)
        return false;
    return url.scheme() == shown->scheme() && url.host() == shown->host() && portWrittenAlike(url, *shown);
}

namespace {

// What the web engine loads itself; it hands any other scheme to the desktop.
bool loadedByTheEngine(const QString& scheme)
{
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("about"),
                                     QStringLiteral("data"),  QStringLiteral("blob"),  QStringLiteral("javascript"),
                                     QStringLiteral("ws"),    QStringLiteral("wss"),   QStringLiteral("file")};
    return schemes.contains(scheme);
}

} // namespace

WorkspacePolicy::Decision WorkspacePolicy::navigation(const QUrl& url, Navigation type, bool isMainFrame,
                                                      const std::optional<QUrl>& shown)
{
    if (url.isEmpty() || !url.isValid())
        return Decision::cancel;
    // Redirects, typed addresses and subframes skip the outside test: https then loads in place,
    // while mailto, which is not in the engine's list, is cancelled.
    const bool examined = type == Navigation::linkClicked && isMainFrame;
    if (examined && !isWorkspace(url, shown) && outsideSchemes().contains(url.scheme()))
        return Decision::openOutside;
    return loadedByTheEngine(url.scheme()) ? Decision::allow : Decision::cancel;
}

bool WorkspacePolicy::opensOutside(const QUrl& url, bool userInitiated)
{
    return userInitiated && url.isValid() && outsideSchemes().contains(url.scheme());
}

} // namespace ostrel
