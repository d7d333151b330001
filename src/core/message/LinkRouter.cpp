#include "message/LinkRouter.h"

#include <QDesktopServices>

#include "common/Following.h"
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

void LinkRouter::setUpstream(LinkRouter* upstream)
{
    if (m_upstream == upstream || upstream == this)
        return;
    m_upstream = upstream;
    follow(m_upstreamConnections, upstream, this, &LinkRouter::fileRulesChanged, &LinkRouter::fileRulesChanged);
    emit upstreamChanged();
    emit fileRulesChanged();
}

void LinkRouter::setMessage(const Message& message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
}

void LinkRouter::setRowText(RowText* text)
{
    if (m_rowText == text)
        return;
    m_rowText = text;
    emit rowTextChanged();
}

std::optional<Message> LinkRouter::rowMessage() const
{
    std::optional<Message> message = m_message;
    if (message && m_rowText)
        message->text = m_rowText->text();
    return message;
}

void LinkRouter::open(const QUrl& url, bool madeByApp)
{
    if (m_upstream)
        m_upstream->route(url, madeByApp, rowMessage());
    else
        route(url, madeByApp, std::nullopt);
}

void LinkRouter::openMenu(const QUrl& url, bool madeByApp)
{
    if (m_upstream)
        m_upstream->routeMenu(url, madeByApp, rowMessage());
    else
        routeMenu(url, madeByApp, std::nullopt);
}

void LinkRouter::routeMenu(const QUrl& url, bool madeByApp, const std::optional<Message>& message)
{
    if (routeOf(url, madeByApp) != Route::picture) {
        emit linkRefused(url);
        return;
    }
    const auto picture = internallinks::pictureLinkTarget(url);
    emit pictureMenuRequested(picture->target, picture->alt, message);
}

void LinkRouter::route(const QUrl& url, bool madeByApp, const std::optional<Message>& message)
{
    switch (routeOf(url, madeByApp)) {
    case Route::file: {
        const QString path =
            url.scheme().toLower() == u"file" ? url.toLocalFile() : *internallinks::fileLinkPath(url);
        if (message)
            emit messageFileRequested(path, *message);
        else
            emit fileLinkRequested(path);
        return;
    }
    case Route::picture: {
        const auto picture = internallinks::pictureLinkTarget(url);
        if (message)
            emit messagePictureRequested(picture->target, picture->alt, *message);
        else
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
