/*
 * Drives one web page through the WorkspacePage given to adopt() and translates what that page
 * reports into calls on the loader. A load starts from a host's update() or from the loader's own
 * callback, loadShown(). Its outcome comes back through loadingChanged(), progressChanged() and
 * urlChanged(), which lead to commit(), finished() or fail(). Nothing loads before adopt(), and
 * update() heeds only the host last passed to attach(). Timers and script answers hold a weak
 * pointer and a number, so one that comes late finds itself outdated and does nothing.
 */
#include "workspace/WorkspaceCanvas.h"

#include <utility>

#include <QJSValue>
#include <QQmlEngine>
#include <QVariant>

#include "platform/FileDesk.h"
#include "platform/Scheduler.h"
#include "store/OstrelStore.h"
#include "store/Completion.h"
#include "workspace/LiveCanvas.h"
#include "settings/ViewServices.h"
#include "workspace/WorkspaceLooks.h"
#include "workspace/WorkspacePolicy.h"

namespace ostrel {

namespace {

// The words the desktop's browsers use for a load that gave up waiting.
const QString timedOutText = QStringLiteral("The request timed out.");

} // namespace

WorkspaceCanvas::WorkspaceCanvas(Scheduler& scheduler, QObject* parent, WorkspaceKeys* keys, ViewServices* services)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_loader(new WorkspaceLoader(scheduler, this))
    , m_bridge(new WorkspaceBridge(this))
    , m_haptics(nullptr)
    , m_keys(keys)
    , m_services(services)
    , m_location(nullptr)
    , m_open([this](const QUrl& url) {
        if (FileDesk* desk = m_services ? m_services->fileDesk() : nullptr)
            desk->open(url);
    })
{
    QPointer<WorkspaceCanvas> self(this);
    // The result matters to the loader: it counts a retry and marks itself loading only when this
    // returns true.
    m_loader->setLoad([self] { return self && self->loadShown(); });
    m_bridge->setPageUrl([self] {
        if (!self || !self->m_page)
            return QUrl();
        return self->m_page->url();
    });
    // Pages are answered against what the canvas shows at that moment.
    const auto shownAddress = [self]() -> std::optional<QUrl> {
        if (!self)
            return std::nullopt;
        return self->workspaceAddress();
    };
    // Made here and not in the initializer list, because it needs the address callback built just
    // above.
    m_haptics = new WorkspaceHaptics(shownAddress, scheduler, this);
    m_location = new WorkspaceLocationBridge(shownAddress, this);
    m_bridge->addHandler(m_location->handler());
    connect(this, &WorkspaceCanvas::pageReset, m_location, &WorkspaceLocationBridge::pageReset);
    addBridges();
}

// This is the address a host asked for, not where the user has since navigated; place() reads the
// page's own url for that.
std::optional<QUrl> WorkspaceCanvas::workspaceAddress() const
{
    if (!m_shown)
        return std::nullopt;
    return m_shown->first;
}

// Neither handler sends a reply. The shortcut handler checks the sender itself, while play() makes
// the same check for haptics.
void WorkspaceCanvas::addBridges()
{
    QPointer<WorkspaceCanvas> self(this);
    WorkspaceBridge::Handler keys;
    keys.name = QStringLiteral("ostrelKeys");
    keys.handle = [self](const WorkspaceBridgeMessage& message, const WorkspaceBridge::Reply&) {
        // Only the Workspace's own page names shortcuts for the app's menus.
        if (!self || !self->m_keys
            || !WorkspaceHaptics::fromWorkspaceMainFrame(message.frame, self->workspaceAddress()))
            return;
        self->m_keys->receiveShortcuts(message.body);
    };
    m_bridge->addHandler(std::move(keys));
    WorkspaceBridge::Handler haptics;
    haptics.name = QStringLiteral("ostrelHaptics");
    haptics.handle = [self](const WorkspaceBridgeMessage& message, const WorkspaceBridge::Reply&) {
        if (self)
            self->m_haptics->play(message.body, message.frame);
    };
    m_bridge->addHandler(std::move(haptics));
}

// ---- the place of a look ---------------------------------------------------------------

struct WorkspaceCanvas::KeptRead {
    // Held by both the map and the waiting coroutine, so the entries can still be read after the
    // map has dropped them.
    Completion done;
    QMap<QString, QString> entries;
};

WorkspaceCanvas::~WorkspaceCanvas()
{
    // Its fallback timer goes with the canvas: a read still waiting would
    // never end, and every look queued behind it would wait for good.
    for (const auto& entry : std::exchange(m_keptReads, {}))
        entry.second->done.complete();
}

QCoro::Task<std::optional<LookPlace>> WorkspaceCanvas::place(QUrl workspace)
{
    if (!m_page)
        co_return std::nullopt;
    const QUrl current = m_page->url();
    // Only scheme, host and port are compared, so a page at any path of that Workspace counts as
    // showing it.
    if (current.isEmpty() || current.scheme() != workspace.scheme()
        || current.host(QUrl::FullyEncoded) != workspace.host(QUrl::FullyEncoded) || current.port() != workspace.port())
        co_return std::nullopt;

    LookPlace place;
    place.path = WorkspaceLooks::placePath(current);
    const WorkspacePagePlace facts = m_page->place();
    place.size = WorkspaceLooks::placeSize(facts.size.width(), facts.size.height(), 0);
    place.origin = facts.origin;
    // A window with a zero side is left unset rather than passed on as a size.
    if (facts.window.width() > 0 && facts.window.height() > 0)
        place.window = facts.window;
    // The wait below can last a second and the canvas may be gone after it, so everything read
    // from the page is gathered before it.
    QPointer<WorkspaceCanvas> self(this);
    QMap<QString, QString> kept = co_await readKeptStorage();
    if (!self)
        co_return std::nullopt;
    place.kept = std::move(kept);
    co_return place;
}

QString WorkspaceCanvas::keptStorageReader()
{
    // Takes the exact theme key and every key with the spaces prefix. If storage throws, the
    // entries collected so far are still returned.
    return QStringLiteral(
        "(function () { const out = {}; try { for (let i = 0; i < localStorage.length; ++i) {"
        " const key = localStorage.key(i);"
        " if (key === 'ostrel.theme' || key.startsWith('ostrel.spaces.')) out[key] = localStorage.getItem(key); }"
        " } catch (e) {} return out; })()");
}

// Three things can end a read: the script's answer, the one-second timer or the destructor. Each
// takes the entry out of m_keptReads, so whichever comes first is the only one to complete it.
QCoro::Task<QMap<QString, QString>> WorkspaceCanvas::readKeptStorage()
{
    if (!m_page)
        co_return QMap<QString, QString>();
    const int token = ++m_keptTokens;
    auto read = std::make_shared<KeptRead>();
    // Registered before the script is started, so that its answer finds the entry.
    m_keptReads[token] = read;
    QPointer<WorkspaceCanvas> self(this);
    // A page that never answers gives nothing after a second; a late answer is dropped.
    m_scheduler.after(std::chrono::seconds(1), this, [self, token] {
        if (!self)
            return;
        auto it = self->m_keptReads.find(token);
        if (it == self->m_keptReads.end())
            return;
        it->second->done.complete();
        self->m_keptReads.erase(it);
    });
    m_page->runScript(keptStorageReader(), m_bridge->world(), [self, token](const QVariant& entries) {
        if (self)
            self->keptRead(token, entries);
    });
    co_await read->done;
    // Read through the shared pointer and not the map: the entry has been removed by now, and the
    // canvas may be gone too.
    QMap<QString, QString> entries = read->entries;
    co_return entries;
}

void WorkspaceCanvas::keptRead(int token, const QVariant& entries)
{
    auto it = m_keptReads.find(token);
    if (it == m_keptReads.end())
        return;
    std::shared_ptr<KeptRead> read = it->second;
    m_keptReads.erase(it);
    // Anything but a map of texts reads as nothing.
    QVariant answer = entries;
    // A script result may come wrapped in a QJSValue; unwrapping it first lets the type check
    // below see the map inside.
    if (answer.typeId() == qMetaTypeId<QJSValue>())
        answer = answer.value<QJSValue>().toVariant();
    QMap<QString, QString> kept;
    // One value that is not text discards the whole answer: a theme of "dark" beside a number
    // gives an empty map, not just the theme.
    bool texts = answer.typeId() == QMetaType::QVariantMap;
    const QVariantMap map = answer.toMap();
    for (auto entry = map.begin(); texts && entry != map.end(); ++entry) {
        if (entry.value().typeId() != QMetaType::QString)
            texts = false;
        else
            kept.insert(entry.key(), entry.value().toString());
    }
    if (texts)
        read->entries = std::move(kept);
    read->done.complete();
}

// The first reason stands and later calls are ignored. The failure is made as not unreachable, so
// the loader shows it without scheduling a retry.
void WorkspaceCanvas::refuseWebEngine(const QString& why)
{
    if (m_webEngineRefused)
        return;
    m_webEngineRefused = true;
    m_loader->fail(WorkspaceLoadFailure::make(why, false));
    emit webEngineRefusedChanged();
}

void WorkspaceCanvas::adopt(WorkspacePage* page)
{
    // One web view for the canvas's life.
    if (!page || m_page)
        return;
    QObject* view = page->view();
    if (view) {
        // Without this the QML engine could garbage-collect the view once no script refers to it;
        // the parent set next ties its life to the canvas.
        QQmlEngine::setObjectOwnership(view, QQmlEngine::CppOwnership);
        view->setParent(this);
    }
    m_page = page;
    if (m_keys)
        m_keys->setPage(page);
    emit webViewChanged();
}

void WorkspaceCanvas::attach(QObject* host)
{
    m_holder = host;
    if (m_services)
        m_services->liveCanvas().setCanvas(this);
}

void WorkspaceCanvas::update(QObject* host, const QUrl& url, int reloads)
{
    if (!m_page || !isHolder(host) || url.isEmpty())
        return;
    const std::pair<QUrl, int> wanted{url, reloads};
    if (m_shown == wanted)
        return;
    // Recorded before loading, because allowsNavigation() judges navigations against m_shown and
    // must already see the new address. A raised count with the same address, (url, 0) then (url,
    // 1), gets here and ends in a reload.
    m_shown = wanted;
    load(url);
}

void WorkspaceCanvas::setInWindow(bool inWindow)
{
    if (m_inWindow == inWindow)
        return;
    // Set before resume(), which may call back into loadShown(), and that refuses to load outside
    // a window.
    m_inWindow = inWindow;
    if (!inWindow) {
        m_wasHidden = true;
        return;
    }
    const bool webViewLoading = m_page && m_page->loading();
    // On the first entry m_wasHidden is false, so only an existing failure starts a load; after a
    // hide, a stalled load is started again as well.
    m_loader->resume(m_wasHidden, webViewLoading);
    m_wasHidden = false;
}

bool WorkspaceCanvas::loadShown()
{
    if (!m_page || !m_inWindow || !m_shown)
        return false;
    load(m_shown->first);
    return true;
}

void WorkspaceCanvas::load(const QUrl& url)
{
    if (!m_page)
        return;
    // The same address again is a reload that skips the cache.
    if (m_page->url() == url)
        m_page->reload(true);
    else
        m_page->load(url);
    ++m_loadRequests;
    emit loadRequestsChanged();
}

bool WorkspaceCanvas::allowsNavigation(const QUrl& url, WorkspacePolicy::Navigation navigationType, bool isMainFrame)
{
    const std::optional<QUrl> shown = m_shown ? std::optional<QUrl>(m_shown->first) : std::nullopt;
    switch (WorkspacePolicy::navigation(url, navigationType, isMainFrame, shown)) {
    case WorkspacePolicy::Decision::allow:
        return true;
    case WorkspacePolicy::Decision::openOutside:
        // The address is handed on and still refused here, so the page in the web view stays where
        // it is.
        if (m_open)
            m_open(url);
        return false;
    case WorkspacePolicy::Decision::cancel:
        return false;
    }
    return false;
}

// No second web view is ever made: the address either goes to the opener or is dropped.
void WorkspaceCanvas::newWindowRequested(const QUrl& url, bool userInitiated)
{
    if (WorkspacePolicy::opensOutside(url, userInitiated) && m_open)
        m_open(url);
}

bool WorkspaceCanvas::grantsFeature(int) const
{
    // Camera, microphone, screen capture, notifications and the engine's own
    // location: the page gets none of them.
    return false;
}

void WorkspaceCanvas::loadingChanged(LoadStatus status, WorkspaceLoadFailure::Domain errorDomain, int errorCode,
                                     const QString& errorString)
{
    using Domain = WorkspaceLoadFailure::Domain;
    switch (status) {
    case LoadStatus::started:
        // The next page registers its own shortcuts. Emptied here and not
        // when the page arrives: a reload of the same address shows its
        // arrival only once it has loaded, after its scripts registered.
        if (m_keys)
            m_keys->setNamed({});
        // Back to zero so that the new load's first percentages count as progress, even if the
        // last load had reached 100.
        m_lastProgress = 0;
        m_loader->started();
        watchLoad();
        return;
    case LoadStatus::succeeded:
        // Zero disarms the no-progress timer. commit() does nothing if urlChanged() already
        // committed this load.
        m_watch = 0;
        commit();
        m_loader->finished();
        return;
    case LoadStatus::stopped:
        return;
    case LoadStatus::failed:
        break;
    }
    // An error status from the server is a page that arrived.
    if (errorDomain == Domain::httpStatus) {
        m_watch = 0;
        commit();
        m_loader->finished();
        return;
    }
    // An aborted load was replaced by a newer one, or stopped.
    if (WorkspaceLoadFailure::isCancellation(errorCode))
        return;
    m_watch = 0;
    const bool unreachable = WorkspaceLoadFailure::isUnreachable(errorDomain, errorCode);
    // A page that has already arrived stays up after such an error, with no failure shown. An
    // unreachable host, such as code -105 in the dns domain, still fails and is retried.
    if (m_loader->committed() && !unreachable) {
        m_loader->setLoading(false);
        return;
    }
    m_loader->fail(WorkspaceLoadFailure::make(errorString, unreachable));
}

void WorkspaceCanvas::progressChanged(int percent)
{
    // Only a rise counts: going from 30 to 31 grants another full limit, while a repeated 30 does
    // not. A slow load that keeps advancing may therefore run longer than loadLimit.
    if (!m_loader->loading() || percent <= m_lastProgress)
        return;
    m_lastProgress = percent;
    watchLoad();
}

void WorkspaceCanvas::urlChanged()
{
    // An address change outside a load, or after its commit, is movement within the same document
    // and must not reset the bridge.
    if (m_loader->loading() && !m_loader->committed())
        commit();
}

void WorkspaceCanvas::commit()
{
    // Runs once per load, since the loader's started() clears the flag. The flag is set last, so
    // whoever reacts to it finds the bridge already reset.
    if (m_loader->committed())
        return;
    m_bridge->pageReset();
    emit pageReset();
    m_loader->setCommitted(true);
}

// Repeats the resets of commit() without its guard, because the lost page had usually committed.
// The reload then reports its own start.
void WorkspaceCanvas::renderProcessEnded()
{
    m_bridge->pageReset();
    if (m_keys)
        m_keys->setNamed({});
    emit pageReset();
    m_loader->setLoading(false);
    if (m_page)
        m_page->reload(false);
}

void WorkspaceCanvas::ask(const QString& message, bool cancellable, bool inWindow)
{
    if (!inWindow || m_asking) {
        emit answered(false);
        return;
    }
    m_asking = true;
    m_askMessage = message;
    m_askCancellable = cancellable;
    emit askingChanged();
}

void WorkspaceCanvas::answer(bool ok)
{
    if (!m_asking)
        return;
    // Cleared before answered is emitted, so a handler of that signal can ask the next question at
    // once.
    m_asking = false;
    emit askingChanged();
    emit answered(ok);
}

bool WorkspaceCanvas::reconnected(int oldStatus, int newStatus)
{
    const int ready = int(OstrelStore::Status::ready);
    // Only the step into ready counts; ready to ready is no reconnection. retryNow() then acts
    // only if a failure is present and no load is under way.
    return newStatus == ready && oldStatus != ready;
}

void WorkspaceCanvas::statusChanged(int oldStatus, int newStatus)
{
    if (reconnected(oldStatus, newStatus))
        m_loader->retryNow();
}

// Timers are not cancelled but outnumbered. If a load starts as number 5 and progress at 20 s
// makes it 6, the timer of 5 fires at 60 s and does nothing, and that of 6 ends the load at 80 s.
void WorkspaceCanvas::watchLoad()
{
    const quint64 number = ++m_watchCounter;
    m_watch = number;
    QPointer<WorkspaceCanvas> self(this);
    m_scheduler.after(loadLimit, this, [self, number] {
        if (!self || self->m_watch != number || !self->m_loader->loading())
            return;
        // Disarmed before the page is stopped. The failure counts as unreachable, so the loader
        // schedules a retry.
        self->m_watch = 0;
        if (self->m_page)
            self->m_page->stop();
        self->m_loader->fail(WorkspaceLoadFailure::make(timedOutText, true));
    });
}

} // namespace ostrel
