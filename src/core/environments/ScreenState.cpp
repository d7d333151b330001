/*
 * Gathers what the screens need from the environments, the current store and the local server into
 * plain fields with change signals. A signal from one of these runs a follow method, which reads
 * the present values afresh and passes them to setters that signal only on a real difference, so
 * running a follow method again does no harm. Requests to select or remove go the other way, as
 * signals connected to the source. The active entry and the screen are derived, and are recomputed
 * when the list, the selected id or the workspace's readiness changes.
 */
#include "environments/ScreenState.h"

#include <QVariantMap>

#include "api/OstrelClient.h"
#include "common/Following.h"
#include "services/LocalServerControl.h"
#include "store/StoreServer.h"

namespace ostrel {

namespace {

// The field is written before the signal goes out, so a slot that reads it gets the new value. The
// result tells the caller whether values derived from the field need recomputing.
template <class T, class Signal>
bool assign(ScreenState* s, T& field, const T& value, Signal signal)
{
    if (field == value)
        return false;
    field = value;
    emit(s->*signal)();
    return true;
}

} // namespace

ScreenState::ScreenState(QObject* parent)
    : QObject(parent)
{
}

void ScreenState::setSource(Environments* source)
{
    if (m_source == source)
        return;
    m_source = source;
    // This list also holds the request connections, whose sender is this object, so they are kept
    // with the others made for the same source.
    follow(m_sourceConnections, source, [this](Environments* followed) {
        return Connections{
            connect(followed, &Environments::listChanged, this, &ScreenState::followEnvironments),
            connect(followed, &Environments::attentionChanged, this, &ScreenState::followEnvironments),
            connect(followed, &Environments::selectionChanged, this, &ScreenState::followSelection),
            connect(followed, &Environments::currentStoreChanged, this, &ScreenState::followStore),
            connect(this, &ScreenState::selectRequested, followed,
                    [followed](const QString& id) { followed->select(parseUuidText(id)); }),
            connect(this, &ScreenState::removeRequested, followed,
                    [followed](const QString& id) {
                        // Unreadable text drops the removal, while a select request with such text
                        // is passed on as no id.
                        if (auto uuid = parseUuidText(id))
                            followed->remove(*uuid);
                    }),
        };
    });
    emit sourceChanged();
    if (!source) {
        m_actions = nullptr;
        followStore();
        return;
    }

    m_actions = source;
    setLocalServer(&source->localServer());
    setPinned(source->isPinned());
    setNormalLaunch(source->launchMode() == LaunchGuard::Mode::Kind::normal);

    // The list goes first so that a new id is looked up in the new list. followStore goes last and
    // runs followFiles again, because followSelection has run it with the store held until then.
    followEnvironments();
    followSelection();
    followStore();
}

void ScreenState::setLocalServer(LocalServerControl* server)
{
    if (m_localServer == server)
        return;
    m_localServer = server;
    const auto followServer = [this, server] {
        setLocalServerMissing(server->state() == LocalServerControl::State::missing);
    };
    follow(m_localServerConnections, server, this, followServer, &LocalServerControl::stateChanged);
    // The signal reports later changes only, so the present state is read once here.
    if (server)
        followServer();
    emit localServerChanged();
}

void ScreenState::followEnvironments()
{
    if (!m_source)
        return;
    QList<EnvironmentEntry> entries;
    for (const SavedEnvironment& e : m_source->list()) {
        entries.append(EnvironmentEntry{uuidText(e.id), e.name, e.url,
                                        m_source->findStore(e.id)->needsAttention()});
    }
    setEnvironments(entries);
}

void ScreenState::followSelection()
{
    if (!m_source)
        return;
    const std::optional<QUuid> id = m_source->selection().id;
    setSelectedId(id ? uuidText(*id) : QString());
    // The reader is found by the selected id, so it must be looked up again even when the store
    // has not changed yet.
    followFiles();
}

void ScreenState::followFiles()
{
    if (!m_source)
        return;
    const std::optional<QUuid> id = m_source->selection().id;
    HostedFolderReader* reader = id && m_store ? m_source->findReader(*id) : nullptr;
    if (m_reader != reader) {
        m_reader = reader;
        follow(m_readerConnections, reader, this, &ScreenState::followFiles, &HostedFolderReader::answerChanged);
    }
    std::optional<HostedFolder> folder;
    // The store's present moment is compared with the one the answer was fetched for; after a
    // reconnect they differ, and the path stays empty until a new answer arrives.
    if (reader && m_store)
        folder = reader->currentAnswer(m_store->captureMoment());
    // Needs no folder answer, so it can be true while the path is still empty.
    setServerOnThisComputer(m_store && OstrelClient::isLoopback(m_store->serverURL())
                            && m_source->launchMode() != LaunchGuard::Mode::Kind::fixture);
    setWorkspaceFolder(folder ? folder->folder : QString());
}

void ScreenState::setServerOnThisComputer(bool local)
{
    assign(this, m_serverOnThisComputer, local, &ScreenState::filesChanged);
}

void ScreenState::setWorkspaceFolder(const QString& folder)
{
    assign(this, m_workspaceFolder, folder, &ScreenState::filesChanged);
}

void ScreenState::followStore()
{
    OstrelStore* store = m_source ? m_source->currentStore() : nullptr;
    // Connections are made only for a different store. The store's signals call this method again,
    // and those calls skip the block and just copy values.
    if (m_store != store) {
        m_store = store;
        follow(m_storeConnections, store, [this](OstrelStore* followed) {
            Connections made;
            for (auto signal : {&OstrelStore::unpairedChanged, &OstrelStore::connectErrorChanged,
                                &OstrelStore::serverURLChanged})
                made << connect(followed, signal, this, &ScreenState::followStore);
            for (auto signal : {&StoreServer::workspaceChanged, &StoreServer::settingsChanged})
                made << connect(followed->server(), signal, this, &ScreenState::followStore);
            // The folder counts only for the connection it was read under.
            made << connect(followed, &OstrelStore::statusChanged, this, &ScreenState::followFiles);
            return made;
        });
        emit storeChanged();
    }
    // Comes before the return below, so that a source without a current store also empties the
    // folder path.
    followFiles();
    if (!store)
        return;
    setWorkspaceReady(store->server()->workspace().has_value());
    setUnpaired(store->unpaired());
    setConnectError(store->connectError().value_or(QString()));
    setServerURL(store->serverURL());
    setSettings(ThemeSettings::from(store->server()->settings()));
}

void ScreenState::setEnvironments(const QList<EnvironmentEntry>& environments)
{
    // environmentsChanged goes out before the active entry and the screen are recomputed, so a
    // slot on it still reads their earlier values.
    if (!assign(this, m_environments, environments, &ScreenState::environmentsChanged))
        return;
    updateActive();
    updateScreen();
}

QVariantList ScreenState::environmentMaps() const
{
    QVariantList out;
    for (const EnvironmentEntry& e : m_environments) {
        out.append(QVariantMap{
            {QStringLiteral("id"), e.id},
            {QStringLiteral("name"), e.name},
            {QStringLiteral("url"), e.url},
            {QStringLiteral("needsYou"), e.needsYou},
        });
    }
    return out;
}

void ScreenState::setEnvironmentMaps(const QVariantList& maps)
{
    QList<EnvironmentEntry> list;
    for (const QVariant& v : maps) {
        const QVariantMap m = v.toMap();
        // A missing key gives empty text, an empty address or false; no entry is skipped.
        list.append(EnvironmentEntry{
            m.value(QStringLiteral("id")).toString(),
            m.value(QStringLiteral("name")).toString(),
            m.value(QStringLiteral("url")).toUrl(),
            m.value(QStringLiteral("needsYou")).toBool(),
        });
    }
    setEnvironments(list);
}

void ScreenState::setSelectedId(const QString& id)
{
    if (assign(this, m_selectedId, id, &ScreenState::selectedIdChanged))
        updateActive();
}

std::optional<EnvironmentEntry> ScreenState::active() const
{
    return m_active;
}

QString ScreenState::activeName() const
{
    return m_active ? m_active->name : QString();
}

// m_active holds a copy, so it has to be refreshed after a list change too, for example when the
// selected environment is renamed. An id that is not in the list gives no active entry.
void ScreenState::updateActive()
{
    std::optional<EnvironmentEntry> found;
    if (!m_selectedId.isEmpty()) {
        for (const EnvironmentEntry& e : m_environments) {
            if (e.id == m_selectedId) {
                found = e;
                break;
            }
        }
    }
    assign(this, m_active, found, &ScreenState::activeChanged);
}

void ScreenState::setPinned(bool pinned) { assign(this, m_pinned, pinned, &ScreenState::pinnedChanged); }
void ScreenState::setNormalLaunch(bool normal) { assign(this, m_normalLaunch, normal, &ScreenState::normalLaunchChanged); }
void ScreenState::setUnpaired(bool unpaired) { assign(this, m_unpaired, unpaired, &ScreenState::unpairedChanged); }
void ScreenState::setServerURL(const QUrl& url) { assign(this, m_serverURL, url, &ScreenState::serverURLChanged); }
void ScreenState::setSettings(const ThemeSettings& settings) { assign(this, m_settings, settings, &ScreenState::settingsChanged); }

void ScreenState::setLocalServerMissing(bool missing)
{
    assign(this, m_localServerMissing, missing, &ScreenState::localServerMissingChanged);
}

void ScreenState::setConnectError(const QString& error)
{
    assign(this, m_connectError, error, &ScreenState::connectErrorChanged);
}

void ScreenState::setWorkspaceReady(bool ready)
{
    if (assign(this, m_workspaceReady, ready, &ScreenState::workspaceReadyChanged))
        updateScreen();
}

ScreenState::Screen ScreenState::screen() const
{
    return m_screen;
}

void ScreenState::updateScreen()
{
    // An empty list wins over a ready workspace: no environments shows Welcome, a list without a
    // ready workspace shows Connect, and a list with one shows Main.
    Screen next = Screen::Connect;
    if (m_environments.isEmpty())
        next = Screen::Welcome;
    else if (m_workspaceReady)
        next = Screen::Main;
    assign(this, m_screen, next, &ScreenState::screenChanged);
}

} // namespace ostrel
