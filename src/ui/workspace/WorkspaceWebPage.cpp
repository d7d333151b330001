/*
 * Relays between a web view and the canvas that drives it. Commands leave as signals for the view
 * to carry out, and the view's reports come in through methods that turn the engine's plain
 * integers into the canvas's enums before passing them on. Script results find their way back by
 * token, through a table of waiting callbacks. The canvas is held weakly, so each report checks
 * for it first and is dropped once it is gone.
 */
#include "workspace/WorkspaceWebPage.h"

#include <QQuickWindow>
// Only the enums of these are used: the web engine's library is loaded by the
// view's QML import when a Workspace is first shown, never at start.
#include <QtWebEngineCore/qwebengineloadinginfo.h>
#include <QtWebEngineCore/qwebenginenavigationrequest.h>

namespace ostrel {

namespace {

using Status = WorkspaceCanvas::LoadStatus;
using Domain = WorkspaceLoadFailure::Domain;
using Navigation = WorkspacePolicy::Navigation;
using EngineInfo = QWebEngineLoadingInfo;
using EngineNavigation = QWebEngineNavigationRequest;

// The conversions below cast integers straight to these enums, so equal numbering is what makes
// them right; a mismatch stops the build.
static_assert(int(Status::started) == EngineInfo::LoadStartedStatus);
static_assert(int(Status::stopped) == EngineInfo::LoadStoppedStatus);
static_assert(int(Status::succeeded) == EngineInfo::LoadSucceededStatus);
static_assert(int(Status::failed) == EngineInfo::LoadFailedStatus);

static_assert(int(Domain::none) == EngineInfo::NoErrorDomain);
static_assert(int(Domain::internal) == EngineInfo::InternalErrorDomain);
static_assert(int(Domain::connection) == EngineInfo::ConnectionErrorDomain);
static_assert(int(Domain::certificate) == EngineInfo::CertificateErrorDomain);
static_assert(int(Domain::http) == EngineInfo::HttpErrorDomain);
static_assert(int(Domain::ftp) == EngineInfo::FtpErrorDomain);
static_assert(int(Domain::dns) == EngineInfo::DnsErrorDomain);
static_assert(int(Domain::httpStatus) == EngineInfo::HttpStatusCodeDomain);

static_assert(int(Navigation::linkClicked) == EngineNavigation::LinkClickedNavigation);
static_assert(int(Navigation::typed) == EngineNavigation::TypedNavigation);
static_assert(int(Navigation::formSubmitted) == EngineNavigation::FormSubmittedNavigation);
static_assert(int(Navigation::backForward) == EngineNavigation::BackForwardNavigation);
static_assert(int(Navigation::reload) == EngineNavigation::ReloadNavigation);
static_assert(int(Navigation::other) == EngineNavigation::OtherNavigation);
static_assert(int(Navigation::redirect) == EngineNavigation::RedirectNavigation);

// A value the engine may add later reads as the nearest meaning we know.
Status statusOf(int status)
{
    // One past `failed` reads as `stopped`, so an unknown status counts as neither a success nor a
    // failure.
    return status >= int(Status::started) && status <= int(Status::failed) ? Status(status) : Status::stopped;
}

Domain domainOf(int domain)
{
    // An unknown domain must not fall back to `none`, which would make an error look like no
    // error.
    return domain >= int(Domain::none) && domain <= int(Domain::httpStatus) ? Domain(domain) : Domain::internal;
}

Navigation navigationOf(int type)
{
    // `redirect`, not `other`, is the upper bound, being the highest value known here.
    return type >= int(Navigation::linkClicked) && type <= int(Navigation::redirect) ? Navigation(type)
                                                                                       : Navigation::other;
}

} // namespace

WorkspaceWebPage::WorkspaceWebPage(QObject* parent) : WorkspacePage(parent) {}

void WorkspaceWebPage::setItem(QQuickItem* item)
{
    if (m_item == item)
        return;
    m_item = item;
    emit itemChanged();
}

void WorkspaceWebPage::setCanvas(WorkspaceCanvas* canvas)
{
    if (m_canvas == canvas)
        return;
    // Only stored here; adoption waits for componentComplete().
    m_canvas = canvas;
    emit canvasChanged();
}

void WorkspaceWebPage::setUrl(const QUrl& url)
{
    if (m_url == url)
        return;
    // Stored before anyone is told, so a listener or the canvas that calls url() back gets the new
    // address.
    m_url = url;
    emit urlChanged();
    if (m_canvas)
        m_canvas->urlChanged();
}

void WorkspaceWebPage::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void WorkspaceWebPage::componentComplete()
{
    // Runs after the view's initial bindings are set. WorkspaceWebViews checks for this adoption
    // right after creating the view and deletes a view that the canvas did not take.
    if (m_canvas)
        m_canvas->adopt(this);
}

void WorkspaceWebPage::load(const QUrl& url)
{
    // `m_url` stays as it is; it changes only through setUrl().
    emit loadWanted(url);
}

void WorkspaceWebPage::reload(bool bypassCache)
{
    emit reloadWanted(bypassCache);
}

void WorkspaceWebPage::stop()
{
    emit stopWanted();
}

WorkspacePagePlace WorkspaceWebPage::place() const
{
    WorkspacePagePlace place;
    if (!m_item)
        return place;
    place.size = m_item->size();
    // Scene coordinates include every parent's offset: an item at (10, 20) in an unscaled parent
    // at (100, 50) gives (110, 70).
    place.origin = m_item->mapToScene(QPointF(0, 0));
    if (const QQuickWindow* window = m_item->window())
        place.window = window->size();
    return place;
}

void WorkspaceWebPage::runScript(const QString& script, int world, std::function<void(const QVariant&)> done)
{
    const int token = ++m_tokens;
    // Stored before the signal goes out, since a directly connected view may answer during the
    // emit.
    if (done)
        m_scripts.insert(token, std::move(done));
    emit scriptWanted(script, world, token);
}

void WorkspaceWebPage::scriptDone(int token, const QVariant& result)
{
    // Taken out before the call, so a repeated or unknown token yields an empty function and does
    // nothing, and the callback may itself call runScript().
    const auto done = m_scripts.take(token);
    if (done)
        done(result);
}

void WorkspaceWebPage::loadingReported(int status, int errorDomain, int errorCode, const QString& errorString)
{
    if (m_canvas)
        m_canvas->loadingChanged(statusOf(status), domainOf(errorDomain), errorCode, errorString);
}

bool WorkspaceWebPage::allowsNavigation(const QUrl& url, int navigationType, bool isMainFrame)
{
    // With no canvas to decide, the navigation is refused.
    return m_canvas && m_canvas->allowsNavigation(url, navigationOf(navigationType), isMainFrame);
}

void WorkspaceWebPage::newWindowRequested(const QUrl& url, bool userInitiated)
{
    if (m_canvas)
        m_canvas->newWindowRequested(url, userInitiated);
}

void WorkspaceWebPage::progressChanged(int percent)
{
    if (m_canvas)
        m_canvas->progressChanged(percent);
}

void WorkspaceWebPage::renderProcessEnded()
{
    if (m_canvas)
        m_canvas->renderProcessEnded();
}

} // namespace ostrel
