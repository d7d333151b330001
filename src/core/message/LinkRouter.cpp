#include "message/LinkRouter.h"

#include <QDesktopServices>

#include "message/InternalLinks.h"

namespace ostrel {

LinkRouter::LinkRouter(QObject* parent)
    : QObject(parent)
{
}

LinkRouter::Route LinkRouter::routeOf(const QUrl& url, bool madeByApp)
{
    if (!url.isValid())
        return Route::refused;
    const QString scheme = url.scheme().toLower();
    if (scheme == internallinks::fileScheme)
        return madeByApp && internallinks::fileLinkPath(url) ? Route::file : Route::refused;
    if (scheme == internallinks::pictureScheme)
        return madeByApp && internallinks::pictureLinkTarget(url) ? Route::picture : Route::refused;
    if (scheme == u"file") {
        const QString host = url.host().toLower();
        return (host.isEmpty() || host == u"localhost") && !url.path().isEmpty() ? Route::file : Route::refused;
    }
    if ((scheme == u"http" || scheme == u"https") && !url.host().isEmpty())
        return Route::desktop;
    if (scheme == u"mailto" && !url.path().isEmpty())
        return Route::desktop;
    return Route::refused;
}

void LinkRouter::setOpensDesktop(bool opens)
{
    if (m_opensDesktop == opens)
        return;
    m_opensDesktop = opens;
    emit opensDesktopChanged();
}

void LinkRouter::setFileRules(const InlineFileRules* rules)
{
    m_fileRules = rules;
    emit fileRulesChanged();
}

void LinkRouter::open(const QUrl& url, bool madeByApp)
{
    switch (routeOf(url, madeByApp)) {
    case Route::file:
        if (url.scheme().toLower() == u"file")
            emit fileLinkRequested(url.toLocalFile());
        else
            emit fileLinkRequested(*internallinks::fileLinkPath(url));
        return;
    case Route::picture: {
        const auto picture = internallinks::pictureLinkTarget(url);
        emit pictureLinkRequested(picture->target, picture->alt);
        return;
    }
    case Route::desktop:
        emit desktopLinkRequested(url);
        if (m_opensDesktop)
            QDesktopServices::openUrl(url);
        return;
    case Route::refused:
        emit linkRefused(url);
        return;
    }
}

} // namespace ostrel
