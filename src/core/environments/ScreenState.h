#pragma once
// ScreenState: what a window's root and its first screens read of the saved
// environments and of the selected environment's store, and the screen that
// follows from it.
//
// Given a `source`, it follows those environments and their current store,
// and its requests to select or remove an environment go to them; screen tests
// leave the source out and set the fields directly. Requests go out as
// signals either way. Main thread only; every property notifies only on a
// real change.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "environments/Environments.h"
#include "services/LocalServerControl.h"
#include "settings/ThemeSettings.h"
#include "store/OstrelStore.h"

namespace ostrel {

class EnvironmentActions;

// One saved environment as the screens list it.
struct EnvironmentEntry {
    QString id;
    QString name;
    QUrl url;
    bool needsYou = false; // some agent of its store needs the user

    bool operator==(const EnvironmentEntry&) const = default;
};

class ScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    enum class Screen { Welcome, Connect, Main };
    Q_ENUM(Screen)

private:
    Q_PROPERTY(ostrel::Environments* source READ source WRITE setSource NOTIFY sourceChanged)
    // The selected environment's store (the idle one when none is selected);
    // none without a source.
    Q_PROPERTY(ostrel::OstrelStore* store READ store NOTIFY storeChanged)
    // The environments, as a list of {id, name, url, needsYou} for QML.
    Q_PROPERTY(QVariantList environments READ environmentMaps WRITE setEnvironmentMaps NOTIFY environmentsChanged)
    Q_PROPERTY(int environmentCount READ environmentCount NOTIFY environmentsChanged)
    Q_PROPERTY(QString selectedId READ selectedId WRITE setSelectedId NOTIFY selectedIdChanged)
    Q_PROPERTY(QString activeName READ activeName NOTIFY activeChanged)
    Q_PROPERTY(bool hasActive READ hasActive NOTIFY activeChanged)
    Q_PROPERTY(bool pinned READ pinned WRITE setPinned NOTIFY pinnedChanged)
    Q_PROPERTY(bool localServerMissing READ localServerMissing WRITE setLocalServerMissing NOTIFY
                   localServerMissingChanged)
    // The manager of the server on this computer; the source's unless set.
    Q_PROPERTY(ostrel::LocalServerControl* localServer READ localServer WRITE setLocalServer NOTIFY localServerChanged)
    Q_PROPERTY(bool normalLaunch READ normalLaunch WRITE setNormalLaunch NOTIFY normalLaunchChanged)
    Q_PROPERTY(bool workspaceReady READ workspaceReady WRITE setWorkspaceReady NOTIFY workspaceReadyChanged)
    Q_PROPERTY(bool unpaired READ unpaired WRITE setUnpaired NOTIFY unpairedChanged)
    Q_PROPERTY(QString connectError READ connectError WRITE setConnectError NOTIFY connectErrorChanged)
    Q_PROPERTY(QUrl serverURL READ serverURL WRITE setServerURL NOTIFY serverURLChanged)
    Q_PROPERTY(ostrel::ThemeSettings settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(Screen screen READ screen NOTIFY screenChanged)
    // What the chat knows about files of the selected environment: its server
    // runs on this computer (not in a fixture launch), and where its Workspace
    // folder lies here (empty while unknown).
    Q_PROPERTY(bool serverOnThisComputer READ serverOnThisComputer WRITE setServerOnThisComputer NOTIFY filesChanged)
    Q_PROPERTY(QString workspaceFolder READ workspaceFolder WRITE setWorkspaceFolder NOTIFY filesChanged)

public:
    explicit ScreenState(QObject* parent = nullptr);

    Environments* source() const { return m_source; }
    void setSource(Environments* source);
    OstrelStore* store() const { return m_store; }

    QList<EnvironmentEntry> environments() const { return m_environments; }
    void setEnvironments(const QList<EnvironmentEntry>& environments);
    QVariantList environmentMaps() const;
    void setEnvironmentMaps(const QVariantList& maps);
    int environmentCount() const { return int(m_environments.size()); }

    // Empty when nothing is selected.
    QString selectedId() const { return m_selectedId; }
    void setSelectedId(const QString& id);
    // The listed environment with the selected id.
    std::optional<EnvironmentEntry> active() const;
    bool hasActive() const { return active().has_value(); }
    QString activeName() const;

    // The app is bound to one server address for this launch.
    bool pinned() const { return m_pinned; }
    void setPinned(bool pinned);
    // This copy of the app has no server inside it to run on this computer.
    bool localServerMissing() const { return m_localServerMissing; }
    void setLocalServerMissing(bool missing);
    LocalServerControl* localServer() const { return m_localServer; }
    void setLocalServer(LocalServerControl* server);
    bool normalLaunch() const { return m_normalLaunch; }
    void setNormalLaunch(bool normal);

    // The selected store has its server's Workspace.
    bool workspaceReady() const { return m_workspaceReady; }
    void setWorkspaceReady(bool ready);
    // The selected store's server no longer accepts this device.
    bool unpaired() const { return m_unpaired; }
    void setUnpaired(bool unpaired);
    // The selected store's sentence for its failing connection; empty while none.
    QString connectError() const { return m_connectError; }
    void setConnectError(const QString& error);
    QUrl serverURL() const { return m_serverURL; }
    void setServerURL(const QUrl& url);
    ThemeSettings settings() const { return m_settings; }
    void setSettings(const ThemeSettings& settings);

    bool serverOnThisComputer() const { return m_serverOnThisComputer; }
    void setServerOnThisComputer(bool local);
    QString workspaceFolder() const { return m_workspaceFolder; }
    void setWorkspaceFolder(const QString& folder);

    // Welcome with no environment, main once the store has its Workspace,
    // connect otherwise.
    Screen screen() const;

    // What the welcome screen's buttons do; none until the environments exist.
    EnvironmentActions* actions() const { return m_actions; }
    void setActions(EnvironmentActions* actions) { m_actions = actions; }

    // The connection banner shows while the store has lost its server.
    Q_INVOKABLE static bool showsReconnecting(ostrel::OstrelStore::Status status)
    {
        return status == OstrelStore::Status::offline;
    }

    Q_INVOKABLE void select(const QString& id) { emit selectRequested(id); }
    Q_INVOKABLE void remove(const QString& id) { emit removeRequested(id); }

signals:
    void sourceChanged();
    void storeChanged();
    void environmentsChanged();
    void selectedIdChanged();
    void activeChanged();
    void pinnedChanged();
    void localServerMissingChanged();
    void localServerChanged();
    void normalLaunchChanged();
    void workspaceReadyChanged();
    void unpairedChanged();
    void connectErrorChanged();
    void serverURLChanged();
    void settingsChanged();
    void screenChanged();
    void filesChanged();
    void selectRequested(const QString& id);
    void removeRequested(const QString& id);

private:
    void updateScreen();
    void updateActive();
    // Copies what the source and its current store say.
    void followEnvironments();
    void followStore();
    void followSelection();
    void followFiles();

    QList<EnvironmentEntry> m_environments;
    QString m_selectedId;
    std::optional<EnvironmentEntry> m_active;
    bool m_pinned = false;
    bool m_localServerMissing = false;
    bool m_normalLaunch = true;
    bool m_workspaceReady = false;
    bool m_unpaired = false;
    QString m_connectError;
    QUrl m_serverURL;
    ThemeSettings m_settings;
    Screen m_screen = Screen::Welcome;
    EnvironmentActions* m_actions = nullptr;
    QPointer<Environments> m_source;
    QPointer<OstrelStore> m_store;
    QPointer<LocalServerControl> m_localServer;
    bool m_serverOnThisComputer = false;
    QString m_workspaceFolder;
    QPointer<HostedFolderReader> m_reader;
    QList<QMetaObject::Connection> m_sourceConnections;
    QList<QMetaObject::Connection> m_storeConnections;
    QList<QMetaObject::Connection> m_localServerConnections;
    QList<QMetaObject::Connection> m_readerConnections;
};

} // namespace ostrel
