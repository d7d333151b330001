// Environments: the stores, the selection, removal, saving and starting.

#include "environments/Environments.h"

#include <QJSEngine>

#include "platform/DeviceKeyStore.h"
#include "services/LocalServerControl.h"
#include "settings/Defaults.h"
#include "settings/ViewServices.h"
#include "store/StoreChats.h"

namespace ostrel {

// Also the address that `useThisComputer` falls back to and that `defaultName` compares whole:
// loopback on another port, such as 9000, counts as a different server.
QUrl Environments::localURL()
{
    return QUrl(QStringLiteral("http://127.0.0.1:8800"));
}

Environments* Environments::create(QQmlEngine* engine, QJSEngine*)
{
    // The engine's own services, not a search through parents.
    ViewServices* services = ViewServices::of(engine);
    // Null when the engine has no services, so QML then gets no singleton rather than a second set
    // of environments.
    Environments* environments = services ? services->environments() : nullptr;
    // The app's services own this object. Without the explicit ownership the QML engine could
    // delete what every window shares.
    if (environments)
        QJSEngine::setObjectOwnership(environments, QJSEngine::CppOwnership);
    return environments;
}

Environments::~Environments()
{
    // The loops are stopped while the readers, looks and inputs they were built with still exist;
    // the members are destroyed after this body.
    for (auto& [id, slot] : m_stores)
        slot.store->stop();
    m_idle.store->stop();
}

void Environments::setProbe(Probe probe)
{
    // An empty probe is replaced here, and the constructor passes its own through here too, so
    // callers of `m_probe` can invoke it without a check.
    m_probe = probe ? std::move(probe) : Probe(&OstrelStore::probeServer);
}

void Environments::setShortcuts(Shortcuts shortcuts)
{
    if (m_shortcuts == shortcuts)
        return;
    // Assigned before the signal so that a listener reading `shortcuts()` sees the new map.
    m_shortcuts = std::move(shortcuts);
    emit shortcutsChanged();
}

// ---- stores ------------------------------------------------------------------

Environments::Slot Environments::makeSlot(std::optional<QUrl> url, QString scope,
                                          std::shared_ptr<DeviceSession> device, bool withAsk)
{
    Slot slot;
    // The Workspace folder is asked of the broker only in the owner's own
    // launch; test and fixture launches never reach it.
    HostedFolderReader::Ask ask;
    if (withAsk && m_inputs.broker && m_inputs.launchMode == LaunchGuard::Mode::Kind::normal)
        ask = HostedFolderReader::askThroughBroker(*m_inputs.broker);
    // Made before the store because the services hand the store a bare pointer to it. In `Slot`
    // the reader is declared first, so it is destroyed after the store. An empty `ask` is passed
    // for the idle store and outside a normal launch.
    slot.reader = std::make_unique<HostedFolderReader>(std::move(ask), m_inputs.reveal);

    OstrelStore::Services services;
    services.defaults = m_inputs.defaults;
    services.scheduler = m_inputs.scheduler;
    services.hosted = slot.reader.get();
    services.launchMode = m_inputs.launchMode;
    services.notifications = m_inputs.notifications;
    // The slot owns the looks and the store gets a bare pointer, which is null when no maker was
    // given.
    if (m_inputs.makeLooks)
        slot.looks = m_inputs.makeLooks();
    services.looks = slot.looks.get();
    services.lookRenderer = m_inputs.lookRenderer;
    services.systemAppearance = m_inputs.systemAppearance;
    // Owner-confirmed changes (what an agent may look at) go through the broker.
    services.broker = m_inputs.broker;
    services.ownServerURL = localURL();
    slot.store = std::make_unique<OstrelStore>(std::move(url), std::move(scope), services, std::move(device));
    // QML reads the stores but never owns them.
    QJSEngine::setObjectOwnership(slot.store.get(), QJSEngine::CppOwnership);

    // The reader is destroyed after the store, so it holds a guarded pointer and reports an empty
    // moment once the store is gone.
    slot.reader->setMoments([store = QPointer<OstrelStore>(slot.store.get())] {
        return store ? store->captureMoment() : EnvironmentMoment{};
    });
    // Both sources of attention end in one signal, so a listener can ask `hasUnreadElsewhere`
    // again without connecting to each store.
    connect(slot.store.get(), &OstrelStore::agentsChanged, this, &Environments::attentionChanged);
    connect(slot.store->chats(), &StoreChats::unreadChanged, this, &Environments::attentionChanged);
    return slot;
}

std::shared_ptr<DeviceSession> Environments::sessionFor(const std::optional<DevicePairing>& pairing) const
{
    // An unpaired environment and a launch without a session lookup both give an empty session,
    // which the store is then built with.
    if (!pairing || !m_inputs.sessions)
        return {};
    return m_inputs.sessions(*pairing);
}

Environments::Slot Environments::makeStore(const SavedEnvironment& environment, std::shared_ptr<DeviceSession> device)
{
    // The environment's id, not its address or name, is the store's scope, so renaming does not
    // change it.
    Slot slot = makeSlot(environment.url, uuidText(environment.id), std::move(device), true);
    // An environment that is just being added is not selected yet and starts off screen; the
    // `select` that follows turns it on. At launch the selection is set before the stores are
    // made, so this is right at once.
    slot.store->setOnScreen(m_selection.id == environment.id);
    // The visit belongs to the selected environment only; the store must not
    // keep the environments alive through it.
    slot.store->setVisitSource([self = QPointer<Environments>(this), id = environment.id]() -> std::optional<qint64> {
        // Asked at call time, not captured: after the selection moves from A to B, the store of A
        // gets no visit and the store of B gets the current one.
        if (!self || self->m_selection.id != id)
            return std::nullopt;
        return self->m_selection.visit;
    });
    return slot;
}

OstrelStore* Environments::findStore(const QUuid& id) const
{
    // An unknown id gives the idle store, so callers such as `hasUnreadElsewhere` can use the
    // result without a null check.
    auto it = m_stores.find(id);
    return it != m_stores.end() ? it->second.store.get() : m_idle.store.get();
}

HostedFolderReader* Environments::findReader(const QUuid& id) const
{
    // `select` relies on this fallback: with nothing selected it passes a null id, which gets the
    // idle reader.
    auto it = m_stores.find(id);
    return it != m_stores.end() ? it->second.reader.get() : m_idle.reader.get();
}

OstrelStore* Environments::currentStore() const
{
    return m_selection.id ? findStore(*m_selection.id) : m_idle.store.get();
}

std::optional<SavedEnvironment> Environments::activeEnvironment() const
{
    if (!m_selection.id)
        return std::nullopt;
    // The entry is looked up in the list and copied, so a rename or new pairing shows at the next
    // call and the result stays valid when the list changes.
    if (auto index = indexOf(*m_selection.id))
        return m_list.at(*index);
    return std::nullopt;
}

void Environments::noteCurrentStore()
{
    OstrelStore* now = currentStore();
    // Selecting the environment already shown changes no store and must not make views bind again.
    // `m_shownStore` is a guarded pointer, so a deleted store compares as null and not as a stale
    // address.
    if (m_shownStore == now)
        return;
    m_shownStore = now;
    emit currentStoreChanged();
}

std::optional<qsizetype> Environments::indexOf(const QUuid& id) const
{
    // Ids are unique in the list: new ones are generated and `readSavedList` drops repeats, so the
    // first match is the only one.
    for (qsizetype i = 0; i < m_list.size(); ++i) {
        if (m_list.at(i).id == id)
            return i;
    }
    return std::nullopt;
}

std::optional<qsizetype> Environments::indexOfURL(const QUrl& url) const
{
    // Addresses match by exact `QUrl` equality, so what a user typed or a pairing carries must go
    // through `normalizeAddress` first.
    for (qsizetype i = 0; i < m_list.size(); ++i) {
        if (m_list.at(i).url == url)
            return i;
    }
    return std::nullopt;
}

bool Environments::hasUnreadElsewhere() const
{
    for (const SavedEnvironment& environment : m_list) {
        // The selected environment is on screen already, so its own unread replies do not count as
        // elsewhere.
        if (m_selection.id == environment.id)
            continue;
        if (findStore(environment.id)->needsAttention())
            return true;
    }
    return false;
}

// ---- selection and removal -----------------------------------------------------

void Environments::select(std::optional<QUuid> id)
{
    std::optional<QUuid> target;
    // An id that is not listed is treated like none. With an empty list the target stays empty and
    // the idle store becomes current.
    if (id && indexOf(*id))
        target = id;
    else if (!m_list.isEmpty())
        target = m_list.first().id;

    m_selection.setId(target);
    // Each store is told, not just the old and new ones, so that at most one is on screen before
    // the signals below go out.
    for (auto& [key, slot] : m_stores)
        slot.store->setOnScreen(m_selection.id == key);
    noteCurrentStore();
    emit selectionChanged();

    // An empty selection becomes a null id, which finds the idle reader.
    findReader(m_selection.id.value_or(QUuid()))->refresh();
    // Saving comes last and covers the list and shortcuts as well, so `addEnvironment` and
    // `addPaired` need no save of their own.
    save();
}

void Environments::forgetPreferences(OstrelStore& store)
{
    store.forgetDefaults(); // the store keeps its preferences in the environments' own
}

void Environments::remove(const QUuid& id)
{
    if (m_pinned)
        return;
    const std::optional<qsizetype> index = indexOf(id);
    if (!index)
        return;

    // Done before the entry leaves the list, while the id can still be looked up.
    if (m_inputs.disableNotifications)
        m_inputs.disableNotifications(id);
    const SavedEnvironment gone = m_list.takeAt(*index);
    // The key served this pairing alone and nothing in the list names it any more.
    if (gone.pairing)
        m_inputs.keys->deleteKey(gone.pairing->keyID);
    emit listChanged();
    // `QMap::remove` returns the number of entries taken out, so the signal is sent only when this
    // environment had a shortcut.
    if (m_shortcuts.remove(QStringLiteral("environment:") + uuidText(id)) > 0)
        emit shortcutsChanged();

    auto it = m_stores.find(id);
    if (it != m_stores.end()) {
        // Moved out before the erase, which would otherwise destroy the store at once. From here
        // on `findStore` gives the idle store for this id.
        Slot slot = std::move(it->second);
        m_stores.erase(it);
        // Stopped before its preferences are forgotten, so that a running loop does not work with
        // them meanwhile.
        slot.store->stop();
        forgetPreferences(*slot.store);
        // Views may still hold the store until they follow the new selection.
        slot.store.release()->deleteLater();
        slot.reader.release()->deleteLater();
    }

    // The entry is already gone, so `select` falls to the first one left, or to none, and saves.
    // Otherwise the selection stands and just the save is needed.
    if (m_selection.id == id)
        select(std::nullopt);
    else
        save();
}

// ---- saving and starting --------------------------------------------------------

void Environments::keep(const QString& key, const QJsonValue& value)
{
    Defaults& defaults = *m_inputs.defaults;
    // Undefined means the key should not exist. An equal value is not written again, since `save`
    // runs on each selection even when little has changed.
    if (value.isUndefined())
        defaults.remove(key);
    else if (defaults.storedValue(key) != value)
        defaults.setValue(key, value);
}

void Environments::save()
{
    // A temporary launch leaves the kept list, selection and shortcuts untouched for the next
    // ordinary one.
    if (m_temporary)
        return;
    keep(QLatin1String(listKey), json::write(m_list));
    const QJsonValue absent(QJsonValue::Undefined);
    keep(QLatin1String(activeKey), m_selection.id ? QJsonValue(uuidText(*m_selection.id)) : absent);
    keep(QLatin1String(shortcutsKey), m_shortcuts.isEmpty() ? absent : json::write(m_shortcuts));
    // The older single address is read by the constructor before its first save. Once the list is
    // written it must not linger as a second source.
    keep(QLatin1String(serverURLKey), absent);
}

void Environments::resume(OstrelStore& store)
{
    // A store without a client has no server to reach, and an unpaired one needs a new pairing
    // first. A running loop is left alone, so calling this again is harmless.
    if (!store.loopRunning() && store.client() && !store.unpaired())
        store.start();
}

void Environments::start()
{
    // From now on `addEnvironment` resumes new stores itself; those added earlier wait for the
    // loop below.
    m_started = true;
    for (auto& [id, slot] : m_stores)
        resume(*slot.store);
    if (m_inputs.launchMode == LaunchGuard::Mode::Kind::normal)
        m_inputs.localServer->startChecking(localURL());
}

void Environments::reconnect()
{
    for (auto& [id, slot] : m_stores) {
        // Unlike `resume`, this does not look at `loopRunning`, so stores with a running loop are
        // started again too.
        if (slot.store->client() && !slot.store->unpaired())
            slot.store->start();
    }
}

void Environments::handOverDevice(const QUuid& id, std::shared_ptr<DeviceSession> device)
{
    // An id with no store is ignored and the session is dropped.
    auto it = m_stores.find(id);
    if (it != m_stores.end())
        it->second.store->adoptDevice(std::move(device));
}

} // namespace ostrel
