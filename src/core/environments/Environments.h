#pragma once
// Environments: the servers the user keeps, which one is selected, and one
// OstrelStore per server plus an idle store for when none is selected.
//
// One per app, made by main from what this device kept (the saved list, the
// selection and the environment shortcuts; an older single address is
// migrated), owned by the app's services and shared by every window; QML
// reaches it as a singleton. It
// writes the list back to the defaults after every change, except for a
// launch given a server address, whose one temporary environment is never
// saved. A pinned launch (a fixture's) holds exactly the pinned server.
//
// It owns the stores and their Workspace-folder readers and starts, restarts
// and stops the stores' event loops. A store lives until its environment is
// removed; removing one also forgets what this device kept for it (its
// preferences, its shortcut, its device key). Main thread only. None of the
// operations throws; those that can be refused give the sentence to show.

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include "api/OstrelError.h"
#include "common/Result.h"
#include "environments/EnvironmentActions.h"
#include "environments/HostedFolderReader.h"
#include "environments/SavedEnvironment.h"
#include "model/ServerState.h"
#include "settings/LaunchGuard.h"
#include "store/OstrelStore.h"

class QQmlEngine;
class QJSEngine;

namespace ostrel {

class BrokerLink;
class Defaults;
class DeviceKeyStore;
class DeviceSession;
class LocalServerControl;
class Scheduler;
class WorkspaceLocation;

class Environments : public QObject, public EnvironmentActions {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ostrel::OstrelStore* currentStore READ currentStore NOTIFY currentStoreChanged)
    Q_PROPERTY(int count READ count NOTIFY listChanged)
    Q_PROPERTY(bool pinned READ isPinned CONSTANT)

public:
    // Action id to shortcut text; none for a shortcut the user cleared.
    using Shortcuts = QMap<QString, std::optional<QString>>;
    using Probe = std::function<QCoro::Task<Result<AppInfo, OstrelError>>(QUrl)>;
    // The signed-in session of a paired environment; none when pairing cannot
    // give one.
    using SessionLookup = std::function<std::shared_ptr<DeviceSession>(const DevicePairing&)>;
    // Checks saved shortcuts against the list; none refuses them all.
    using ShortcutCheck = std::function<std::optional<Shortcuts>(const Shortcuts&, const QList<SavedEnvironment>&)>;

    static constexpr auto listKey = "ostrel.environments";
    static constexpr auto activeKey = "ostrel.activeEnvironment";
    static constexpr auto shortcutsKey = "ostrel.environmentShortcuts";
    static constexpr auto serverURLKey = "ostrel.serverURL";
    // Where a saved list that could not be read whole is kept, so that no
    // server or pairing in it is lost when the list is written again.
    static constexpr auto unreadableListKey = "ostrel.environments.unreadable";

    // The server on this computer, and "This Computer".
    static QUrl localURL();

    // What the environments are made with. The first four are required and
    // must outlive the environments.
    struct Inputs {
        Defaults* defaults = nullptr;
        Scheduler* scheduler = nullptr;
        DeviceKeyStore* keys = nullptr;
        LocalServerControl* localServer = nullptr;
        LaunchGuard::Mode::Kind launchMode = LaunchGuard::Mode::Kind::normal;
        std::optional<QUrl> pinned;            // the only address this launch may use
        std::optional<QString> serverArgument; // "-ostrel.serverURL <address>"
        BrokerLink* broker = nullptr;          // without it the Workspace folder is never found
        HostedFolderReader::Show reveal;       // opens the file manager at a folder
        SessionLookup sessions;
        ShortcutCheck checkShortcuts; // none keeps the saved shortcuts as they are
        std::function<void(const QUuid&)> disableNotifications;
        StoreNotifications* notifications = nullptr; // every store's notices and presence reports
        // Makes each store's queue of Workspace looks; none draws no looks.
        std::function<std::unique_ptr<LookMaker>()> makeLooks;
        LookRenderer* lookRenderer = nullptr;         // the backdrops of looks; none draws none
        SystemAppearance* systemAppearance = nullptr; // "system" counts as light without it
        Probe probe; // none: a real request for the server's state
        // The app's one location service, which every window's Workspace
        // page asks; none answers no position.
        WorkspaceLocation* workspaceLocation = nullptr;
    };

    // The pinned address and server argument of a launch in `mode`.
    static Inputs launchInputs(const LaunchGuard::Mode& mode, const Defaults& defaults);
    // "ostrel.serverURL" as given on the command line; the kept value is not
    // an argument.
    static std::optional<QString> readServerArgument(const Defaults& defaults);

    // Builds the list from what this device kept and writes it back.
    explicit Environments(Inputs inputs, QObject* parent = nullptr);
    // Stops every store.
    ~Environments() override;

    // What QML sees: the environments of the engine's services.
    static Environments* create(QQmlEngine* engine, QJSEngine*);

    // ---- state -------------------------------------------------------------

    const QList<SavedEnvironment>& list() const { return m_list; }
    int count() const { return int(m_list.size()); }
    const EnvironmentSelection& selection() const { return m_selection; }
    const Shortcuts& shortcuts() const { return m_shortcuts; }
    // Assigns a new map (silent when equal); the caller saves.
    void setShortcuts(Shortcuts shortcuts);
    const std::optional<QUrl>& pinned() const { return m_pinned; }
    bool isPinned() const { return m_pinned.has_value(); }
    bool isTemporary() const { return m_temporary; }
    bool started() const { return m_started; }
    LaunchGuard::Mode::Kind launchMode() const { return m_inputs.launchMode; }
    LocalServerControl& localServer() const { return *m_inputs.localServer; }
    // The app's link to the broker; none in a launch that has none.
    BrokerLink* broker() const { return m_inputs.broker; }
    // Where the device keys of paired environments are kept.
    DeviceKeyStore& keys() const { return *m_inputs.keys; }
    Scheduler& scheduler() const { return *m_inputs.scheduler; }
    WorkspaceLocation* workspaceLocation() const { return m_inputs.workspaceLocation; }
    void setProbe(Probe probe);

    std::optional<SavedEnvironment> activeEnvironment() const;
    // The selected environment's store, or the idle one.
    OstrelStore* currentStore() const;
    // The store of an environment, or the idle one.
    OstrelStore* findStore(const QUuid& id) const;
    OstrelStore* idle() const { return m_idle.store.get(); }
    // The Workspace-folder reader of an environment's store, or the idle one's.
    HostedFolderReader* findReader(const QUuid& id) const;
    // Some agent of an environment other than the selected one needs the user.
    bool hasUnreadElsewhere() const;

    // ---- operations ----------------------------------------------------------

    // Selects the environment, or the first one when it is not listed.
    void select(std::optional<QUuid> id);
    void remove(const QUuid& id);
    void save();
    // Starts the stores that run no loop; in a normal launch also the watch
    // of the server on this computer.
    Q_INVOKABLE void start();
    // Opens every connectable store's event stream afresh.
    Q_INVOKABLE void reconnect();

    // Selects the environment of this computer's server, making it when it
    // is not listed yet. No server is asked.
    SavedEnvironment useThisComputer();
    // Adds the server at a typed address once it answers, or selects it when
    // it is listed already. Nothing changes when it is refused.
    QCoro::Task<Result<SavedEnvironment, OstrelError>> add(QString address, QString name);
    SavedEnvironment addEnvironment(const QUrl& address, const QString& name, std::optional<DevicePairing> pairing);
    // Before a pairing code is claimed: its server is listed, or answers.
    QCoro::Task<std::optional<OstrelError>> checkInvitation(QUrl url);
    // Keeps a finished pairing: updates the environment of its server or adds one.
    Result<SavedEnvironment, OstrelError> addPaired(const DevicePairing& pairing);
    void rename(const QUuid& id, const QString& name);
    // Steps the selection; false when there are fewer than two environments.
    bool cycle(int offset);
    static QString defaultName(const QUrl& address);

    // ---- EnvironmentActions (the welcome screen) ---------------------------------

    QCoro::Task<std::optional<QString>> runOnThisComputer() override;
    QCoro::Task<std::optional<QString>> add(QString address) override;
    QCoro::Task<bool> adoptRunningServer() override;

signals:
    void listChanged();
    void selectionChanged();
    void shortcutsChanged();
    void currentStoreChanged();
    // Some store's agents or unread replies changed.
    void attentionChanged();

private:
    // A store and its reader; the store goes first.
    struct Slot {
        std::unique_ptr<HostedFolderReader> reader;
        // The store's own queue of looks; it outlives the store.
        std::unique_ptr<LookMaker> looks;
        std::unique_ptr<OstrelStore> store;
    };

    struct SavedList {
        QList<SavedEnvironment> list;
        bool usable = false; // there was a list, and something of it could be read
    };

    SavedList readSavedList();
    void keepUnreadableListAside(const QJsonValue& value);
    void readShortcutsAndActive(std::optional<QUuid>& active);
    std::shared_ptr<DeviceSession> sessionFor(const std::optional<DevicePairing>& pairing) const;
    Slot makeStore(const SavedEnvironment& environment, std::shared_ptr<DeviceSession> device);
    Slot makeSlot(std::optional<QUrl> url, QString scope, std::shared_ptr<DeviceSession> device, bool withAsk);
    void resume(OstrelStore& store);
    void noteCurrentStore();
    void keep(const QString& key, const QJsonValue& value);
    void forgetPreferences(OstrelStore& store);
    std::optional<qsizetype> indexOf(const QUuid& id) const;
    std::optional<qsizetype> indexOfURL(const QUrl& url) const;
    OstrelError pinnedError() const;
    // Gives a listed environment's store a new device session.
    void handOverDevice(const QUuid& id, std::shared_ptr<DeviceSession> device);

    Inputs m_inputs;
    std::optional<QUrl> m_pinned;
    bool m_temporary = false;
    bool m_started = false;
    QList<SavedEnvironment> m_list;
    EnvironmentSelection m_selection;
    Shortcuts m_shortcuts;
    Probe m_probe;
    Slot m_idle;
    std::map<QUuid, Slot> m_stores;
    QPointer<OstrelStore> m_shownStore;
};

} // namespace ostrel
