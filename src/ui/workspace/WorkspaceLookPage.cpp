/*
 * Draws a web page in a transparent off-screen window and returns a picture of it. LookPages makes
 * one QML engine on first use and a new WorkspaceLookPage for each job, whose draw() coroutine
 * loads the address, waits for an outcome, polls until the page settles, paints a backdrop if one
 * is given and grabs the window. Load reports, the renderer's end, the time limit and cancellation
 * meet in finish(), which wakes draw(). Requests are judged by the interceptor, navigations also
 * by allowsNavigation(), both through LookPageRules. The page may go during a wait, so the
 * coroutines watch it through a QPointer.
 */
#include "workspace/WorkspaceLookPage.h"

#include <utility>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInfo>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

#include "UiTypes.h"
#include "platform/Scheduler.h"
#include "store/Completion.h"

namespace ostrel {

namespace {

// The fully encoded host is the ASCII form, so an international name compares equal however it was
// written.
bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host(QUrl::FullyEncoded) == b.host(QUrl::FullyEncoded)
           && a.port() == b.port();
}

// The script world the backdrop is painted from; the page's own scripts
// cannot reach it.
constexpr int kBackdropWorld = 8;
constexpr int kMainWorld = QWebEngineScript::MainWorld;
// 40 tries 50 ms apart: a backdrop that stays unfinished holds the drawing up for about two
// seconds, besides the time the scripts take.
constexpr std::chrono::milliseconds kBackdropWait{50};
constexpr int kBackdropTries = 40;

} // namespace

// ---- the interceptor --------------------------------------------------------------------

LookInterceptor::LookInterceptor(QUrl look, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), m_look(std::move(look)), m_rules(LookPageRules::contentRules(m_look))
{
}

void LookInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QUrl url = info.requestUrl();
    const bool http = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    // The rules see web, socket and file-transfer loads; anything else the
    // engine loads itself (data, blob) stays inside the page.
    if (LookPageRules::blocks(m_rules, url)) {
        info.block(true);
        return;
    }
    const auto type = info.resourceType();
    const bool mainFrame = type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
    // Only documents, top-level or framed, count as navigations; images, scripts and other
    // resources are judged by their address alone.
    if (mainFrame || type == QWebEngineUrlRequestInfo::ResourceTypeSubFrame) {
        LookPageRules::Navigation navigation;
        navigation.url = url;
        navigation.method = QString::fromLatin1(info.requestMethod());
        navigation.form = info.navigationType() == QWebEngineUrlRequestInfo::NavigationTypeFormSubmitted;
        navigation.mainFrame = mainFrame;
        if (!LookPageRules::allowsNavigation(navigation, m_look)) {
            info.block(true);
            return;
        }
    }
    // The header goes out only with the top document and only to the look's own origin; frames,
    // other resources and foreign sites are asked without it.
    if (mainFrame && http && sameOrigin(url, m_look))
        info.setHttpHeader("X-Ostrel-Look", "1");
}

// ---- the page -------------------------------------------------------------------------------

WorkspaceLookPage::WorkspaceLookPage(LookJob job, QQmlEngine& engine, Scheduler& scheduler)
    : m_job(std::move(job)), m_scheduler(scheduler), m_loaded(std::make_shared<Completion>())
{
    m_window = std::make_unique<QQuickWindow>();
    // draw() really shows this window, so it takes no focus or input, stands far outside the usual
    // screen area and is fully transparent.
    m_window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
                       | Qt::WindowTransparentForInput | Qt::BypassWindowManagerHint);
    m_window->setColor(Qt::transparent);
    m_window->setGeometry(-30000, -30000, m_job.size.width(), m_job.size.height());
    m_window->setOpacity(0);

    const std::unique_ptr<QQmlComponent> component = uiComponent(engine, QLatin1StringView("LookWebView"));
    QObject* view = component->create();
    auto* item = qobject_cast<QQuickItem*>(view);
    // The view's own profile and page, declared in it.
    auto* profile = item ? item->findChild<QQuickWebEngineProfile*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    auto* page = item ? item->findChild<LookWebPage*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    // Without all three parts m_view and m_page stay null, and draw() answers notKept() before it
    // loads anything.
    if (!item || !profile || !page) {
        delete view;
        return;
    }
    // The QML engine's garbage collector must leave the item alone: the window owns it as its
    // QObject parent, while the parent item only gives it a place in the scene.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParentItem(m_window->contentItem());
    item->setParent(m_window.get());
    m_view = item;
    m_page = page;
    page->setClient(this);

    m_interceptor = new LookInterceptor(m_job.url, this);
    profile->setUrlRequestInterceptor(m_interceptor);
    // Both scripts must be in place before draw() loads the address, as they run when a document
    // is made. The first goes into every frame, the second into the main frame only.
    page->addUserScript(QStringLiteral("ostrel-look"), LookPageRules::instrumentationScript(), false);
    page->addUserScript(QStringLiteral("ostrel-look-kept"), LookPageRules::keptStorageScript(m_job.kept), true);
}

WorkspaceLookPage::~WorkspaceLookPage()
{
    if (m_page) {
        // The client is cleared before stop(), so a report set off by stopping no longer reaches
        // this object while it is being destroyed.
        m_page->setClient(nullptr);
        m_page->stop();
    }
    // The profile must outlive its page; both go with the view.
    if (auto* profile = m_view ? m_view->findChild<QQuickWebEngineProfile*>(QString(), Qt::FindDirectChildrenOnly) : nullptr)
        profile->setUrlRequestInterceptor(nullptr);
    m_window->hide();
    // Evaluations still owed end with nothing.
    for (const std::shared_ptr<Completion>& done : std::exchange(m_evaluations, {}))
        done->complete();
}

// Ends the wait for the load; the first outcome stands and later calls do nothing. m_outcome has
// two levels: unset while loading, set but holding nothing after success, set and holding an error
// after a failure.
void WorkspaceLookPage::finish(std::optional<LookError> failure)
{
    if (m_outcome)
        return;
    m_outcome = std::move(failure);
    m_loaded->complete();
}

void WorkspaceLookPage::loadingChanged(int status, int errorDomain, int errorCode, const QString& errorString)
{
    switch (QWebEngineLoadingInfo::LoadStatus(status)) {
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        finish(std::nullopt);
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // An error status of the page itself is a page the server served:
        // drawn, unless it says the look is forbidden or the server failed.
        if (errorDomain == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
            if (auto failure = LookPageRules::responseFailure(errorCode, true))
                finish(LookError{*failure});
            else
                finish(std::nullopt);
            return;
        }
        finish(LookError{errorString.isEmpty() ? LookError::noPicture().message : errorString});
        return;
    // Neither status is an outcome. After a stopped load, draw() goes on waiting until the time
    // limit or a cancellation calls finish().
    case QWebEngineLoadingInfo::LoadStartedStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        return;
    }
}

void WorkspaceLookPage::renderProcessEnded()
{
    finish(LookError::stopped());
}

// No request method is known here, so that field keeps its default; the interceptor makes the same
// check with the method filled in.
bool WorkspaceLookPage::allowsNavigation(const QUrl& url, int navigationType, bool isMainFrame) const
{
    LookPageRules::Navigation navigation;
    navigation.url = url;
    navigation.form = navigationType == QWebEngineNavigationRequest::FormSubmittedNavigation;
    navigation.mainFrame = isMainFrame;
    return LookPageRules::allowsNavigation(navigation, m_job.url);
}

// Turns the callback of runScript() into a value to await. The callback stores the result before
// it completes `done`; both are shared, so they outlive the page. If the page goes before an
// answer comes, the destructor completes `done` and the caller gets an invalid QVariant.
QCoro::Task<QVariant> WorkspaceLookPage::evaluate(QString script, int world)
{
    auto done = std::make_shared<Completion>();
    auto value = std::make_shared<QVariant>();
    m_evaluations.append(done);
    QPointer<WorkspaceLookPage> self(this);
    auto answered = [self, done, value](const QVariant& result) {
        *value = result;
        // Taken off the list, so the destructor does not complete it a second time.
        if (self)
            self->m_evaluations.removeOne(done);
        done->complete();
    };
    if (m_page)
        m_page->runScript(script, world, std::move(answered));
    else
        done->complete();
    co_await *done;
    QVariant result = *value;
    co_return result;
}

QCoro::Task<WorkspaceLooks::Picture> WorkspaceLookPage::draw(std::optional<QImage> over,
                                                             std::shared_ptr<LookCancel> cancel)
{
    using Picture = WorkspaceLooks::Picture;
    if (!m_view || !m_page)
        co_return Picture(LookError::notKept());
    QPointer<WorkspaceLookPage> self(this);

    m_window->show();
    // The load limit and a withdrawal both end the wait.
    auto loaded = m_loaded;
    // The timer is not withdrawn when the load ends; if it fires later, finish() finds an outcome
    // already set and ignores it.
    m_scheduler.after(LookPageRules::loadLimit, this, [self] {
        if (self)
            self->finish(LookError::tooLong());
    });
    cancel->onCancel([self] {
        if (self)
            self->finish(LookError::cancelled());
    });
    m_page->load(m_job.url);
    // `loaded` is this coroutine's own share of the completion, so it stays alive even if the page
    // is deleted during the wait.
    co_await *loaded;
    // `self` is tested before any member is touched, and a cancellation wins even over a load that
    // succeeded.
    if (!self || cancel->isCancelled())
        co_return Picture(LookError::cancelled());
    if (m_outcome && *m_outcome)
        co_return Picture(**m_outcome);

    // Read once; the poll runs it every few hundred milliseconds.
    LookPageRules::Poll poll = [self, script = LookPageRules::pollScript()]() -> QCoro::Task<QVariant> {
        if (!self)
            co_return QVariant();
        QVariant answer = co_await self->evaluate(script, kMainWorld);
        co_return answer;
    };
    const bool settled = co_await LookPageRules::settle(m_scheduler, std::move(poll), cancel);
    if (!self || !settled)
        co_return Picture(LookError::cancelled());

    if (over) {
        // A picture that gives no PNG data is passed over, and the page is drawn without a
        // backdrop.
        if (auto png = lookPNGData(*over, m_job.size.width(), m_job.size.height())) {
            co_await evaluate(LookPageRules::backdropScript(QString::fromLatin1(png->toBase64())), kBackdropWorld);
            // Painting waits for the picture to decode; a page that never
            // reports is drawn without it.
            bool painted = false;
            for (int i = 0; i < kBackdropTries && self; ++i) {
                const QVariant state
                    = co_await evaluate(QStringLiteral("window.__ostrelBackdrop"), kBackdropWorld);
                if (!self)
                    break;
                // Only the string "painting" keeps the loop going. The boolean true means painted;
                // false, an undefined value or the invalid answer of a lost script ends the wait
                // with `painted` still false, which also skips the last pause.
                if (state.toString() != QLatin1String("painting")) {
                    painted = state.typeId() == QMetaType::Bool && state.toBool();
                    break;
                }
                if (!co_await LookPageRules::sleep(m_scheduler, kBackdropWait, cancel))
                    co_return Picture(LookError::cancelled());
            }
            if (!self)
                co_return Picture(LookError::cancelled());
            // The engine shows the painted page a few frames later.
            if (painted && !co_await LookPageRules::sleep(m_scheduler, LookPageRules::lastWait, cancel))
                co_return Picture(LookError::cancelled());
        }
    }

    QImage snapshot = m_window->grabWindow();
    m_window->hide();
    if (snapshot.isNull())
        co_return Picture(LookError::noPicture());
    co_return Picture(snapshot);
}

// ---- the pages ------------------------------------------------------------------------------

LookPages::LookPages(Scheduler& scheduler, QObject* parent) : QObject(parent), m_scheduler(scheduler) {}

LookPages::~LookPages() = default;

QCoro::Task<WorkspaceLooks::Picture> LookPages::draw(LookJob job, std::optional<QImage> over,
                                                     std::shared_ptr<LookCancel> cancel)
{
    if (!m_engine) {
        m_engine = std::make_unique<QQmlEngine>();
        // Where the app's own modules are embedded.
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }
    // This coroutine's frame owns the page, so its window and view last until the picture is out
    // and go when the frame does.
    auto page = std::make_unique<WorkspaceLookPage>(std::move(job), *m_engine, m_scheduler);
    WorkspaceLooks::Picture picture = co_await page->draw(std::move(over), std::move(cancel));
    co_return picture;
}

WorkspaceLooks::Draw LookPages::drawer()
{
    // The returned function may be kept longer than this object; called after that, it answers
    // noPicture().
    return [self = QPointer<LookPages>(this)](LookJob job, std::optional<QImage> over,
                                             std::shared_ptr<LookCancel> cancel) -> QCoro::Task<WorkspaceLooks::Picture> {
        if (!self)
            co_return WorkspaceLooks::Picture(LookError::noPicture());
        WorkspaceLooks::Picture picture = co_await self->draw(std::move(job), std::move(over), std::move(cancel));
        co_return picture;
    };
}

} // namespace ostrel
