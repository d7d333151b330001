#pragma once
// OstrelStore: the state of one environment (one server) as the app sees it:
// the connection, the server's snapshot, the agents and their chats. Made and
// owned by the environments, one per saved server plus one idle store with no
// address; lives on the main thread and is read by the views through its
// properties and its two kinds of list model.
//
// The store follows its server through one event loop (`start`), a coroutine
// it owns: each opening of the event stream starts a new connection (the
// counter `connection`), refreshes the snapshot, and only then lets the
// events that waited in the stream reach the dispatcher (`handleEvent`).
// Every awaited answer is checked against the connection it belongs to (and a
// chat load against its token) before it changes anything; stale answers are
// dropped, not cancelled.
//
// Observed fields change through one compare-then-set helper, so writing an
// equal value notifies nobody. Bookkeeping (loads, the sequence gate, the
// counters, the loop) stays in plain members that no view observes.
//
// What views do besides watching is in the store's collaborators, each owned
// by the store and exposed as a constant property: `composer` (drafts,
// quotes, pending files, unsent messages, chat errors and sending),
// `messageActions` (what the user does to one message: take back, resend,
// retry, send now, cancel, edit, answer a prompt), `agentOps` (what a view
// asks of the agents), `serverData` (the records read or changed on demand)
// and `prompts` (the state of the prompts' forms and the private notes beside
// them). The looks a server asks for go to `looks`. Each sees the store only
// through its narrow context (StoreContext.h), which the store implements
// privately; the calls that apply events and replies are the dispatcher's
// alone.
//
// Callers must call `stop()` before dropping a store that was started; the
// destructor also ends a running loop so that no coroutine outlives it.

#include <memory>
#include <optional>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "api/OstrelError.h"
#include "model/EnvironmentMoment.h"
#include "model/Agent.h"
#include "model/HealthStatus.h"
#include "model/Message.h"
#include "model/PushStatus.h"
#include "model/ServerSettings.h"
#include "model/ServerState.h"
#include "model/Usage.h"
#include "model/WorkspaceRecords.h"
#include "store/ChatLoad.h"
#include "store/MessageListModel.h"
#include "store/PendingFile.h"
#include "store/UnsentMessage.h"
#include "settings/LaunchGuard.h"
#include "store/StoreContext.h"
#include "store/SettingsSaves.h"
#include "store/StoreServices.h"
#include "api/OstrelClient.h"

namespace ostrel {

class AgentListModel;
class AgentOperations;
class ChatComposer;
class MessageActions;
class PromptForms;
class MessageFolds;
class Defaults;
class LookOrders;
class ServerDataOperations;
class DeviceSession;
class OstrelClient;
class Scheduler;
class SystemAppearance;
struct ServerEvent;

namespace test {
class StoreProbe;
}

class OstrelStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Stores are made by the environments.")

    Q_PROPERTY(QUrl serverURL READ serverURL NOTIFY serverURLChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool unpaired READ unpaired NOTIFY unpairedChanged)
    Q_PROPERTY(QString connectError READ connectErrorText NOTIFY connectErrorChanged)
    Q_PROPERTY(QList<ostrel::Agent> agents READ agents NOTIFY agentsChanged)
    Q_PROPERTY(ostrel::AgentListModel* agentList READ agentList CONSTANT)
    Q_PROPERTY(QString leadAgentID READ leadAgentIDText NOTIFY leadAgentIDChanged)
    Q_PROPERTY(ostrel::ServerSettings settings READ settings NOTIFY settingsChanged)
    Q_PROPERTY(ostrel::SettingsSaving settingsSaving READ settingsSaving NOTIFY settingsSavingChanged)
    Q_PROPERTY(QVariantMap settingsProblems READ settingsProblemsMap NOTIFY settingsProblemsChanged)
    Q_PROPERTY(ostrel::SettingsSaves* settingsSaves READ settingsSaves CONSTANT)
    Q_PROPERTY(QVariant workspace READ workspaceValue NOTIFY workspaceChanged)
    Q_PROPERTY(ostrel::Installed installed READ installed NOTIFY installedChanged)
    Q_PROPERTY(QString serverVersion READ serverVersionText NOTIFY serverVersionChanged)
    Q_PROPERTY(QString serverBuild READ serverBuildText NOTIFY serverBuildChanged)
    Q_PROPERTY(QString serverMachine READ serverMachineText NOTIFY serverMachineChanged)
    Q_PROPERTY(ostrel::ServerFiles serverFiles READ serverFiles NOTIFY serverFilesChanged)
    Q_PROPERTY(bool serverIsService READ serverIsService NOTIFY serverIsServiceChanged)
    Q_PROPERTY(QVariant update READ updateValue NOTIFY updateChanged)
    Q_PROPERTY(QVariant health READ healthValue NOTIFY healthChanged)
    Q_PROPERTY(QVariant usageReport READ usageReportValue NOTIFY usageReportChanged)
    Q_PROPERTY(QVariant push READ pushValue NOTIFY pushChanged)
    Q_PROPERTY(QString selectedID READ selectedIDText NOTIFY selectedIDChanged)
    Q_PROPERTY(QStringList olderOnServer READ olderOnServerList NOTIFY olderOnServerChanged)
    Q_PROPERTY(QStringList unread READ unreadList NOTIFY unreadChanged)
    Q_PROPERTY(QVariant latestCommit READ latestCommitValue NOTIFY latestCommitChanged)
    Q_PROPERTY(QString dismissedServerUpdate READ dismissedServerUpdateText NOTIFY dismissedServerUpdateChanged)
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)
    // A shortcut is being recorded on the settings page: menus, window keys
    // and the Workspace's key forwarder stand aside.
    Q_PROPERTY(bool recordingShortcut READ recordingShortcut WRITE setRecordingShortcut NOTIFY recordingShortcutChanged)
    Q_MOC_INCLUDE("store/AgentOperations.h")
    Q_MOC_INCLUDE("store/ChatComposer.h")
    Q_MOC_INCLUDE("store/MessageActions.h")
    Q_MOC_INCLUDE("store/ServerDataOperations.h")
    Q_MOC_INCLUDE("store/PromptForms.h")
    Q_MOC_INCLUDE("store/MessageFolds.h")
    Q_PROPERTY(ostrel::ChatComposer* composer READ composer CONSTANT)
    Q_PROPERTY(ostrel::MessageActions* messageActions READ messageActions CONSTANT)
    Q_PROPERTY(ostrel::AgentOperations* agentOps READ agentOps CONSTANT)
    Q_PROPERTY(ostrel::ServerDataOperations* serverData READ serverData CONSTANT)
    Q_PROPERTY(ostrel::PromptForms* prompts READ prompts CONSTANT)
    Q_PROPERTY(ostrel::MessageFolds* folds READ folds CONSTANT)

public:
    enum class Status { connecting, ready, offline };
    Q_ENUM(Status)

    // The preferences the store keeps per environment.
    enum class DefaultsKind { selectedAgent, theme, appearance, uiFont, fontSizes, dismissedServerUpdate };

    // What the store is made with besides its address: StoreContext.h.
    using Services = StoreServiceSet;
    using LookConfirmer = StoreServiceSet::LookConfirmer;
    using UsageReader = StoreServiceSet::UsageReader;
    using StateReader = StoreServiceSet::StateReader;

    // `serverURL` none makes the idle store, which has no client. `scope` is
    // the environment's id, empty for the idle store. `device` is the session
    // of a paired device, used only for the address it was paired with.
    OstrelStore(std::optional<QUrl> serverURL, QString scope, Services services,
                std::shared_ptr<DeviceSession> device = {}, QObject* parent = nullptr);
    ~OstrelStore() override;

    // ---- observed state -------------------------------------------------------

    QUrl serverURL() const { return m_serverURL.value_or(QUrl()); }
    Status status() const { return m_status; }
    bool unpaired() const { return m_unpaired; }
    const std::optional<QString>& connectError() const { return m_connectError; }
    const QList<Agent>& agents() const;
    AgentListModel* agentList() const { return m_agentList; }
    const std::optional<QString>& leadAgentID() const { return m_leadAgentID; }
    const ServerSettings& settings() const { return m_settings; }
    // The save queue's state and its sentence per failed field, as last shown.
    const SettingsSaving& settingsSaving() const { return m_settingsSaving; }
    const SettingsProblems& settingsProblems() const { return m_settingsProblems; }
    // The problems by field key ("theme", "pane.chat").
    QVariantMap settingsProblemsMap() const;
    // Every change of a server-kept setting goes through it.
    SettingsSaves* settingsSaves() const { return m_settingsSaves.get(); }
    const std::optional<WorkspaceInfo>& workspace() const { return m_workspace; }
    const Installed& installed() const { return m_installed; }
    const std::optional<QString>& serverVersion() const { return m_serverVersion; }
    const std::optional<QString>& serverBuild() const { return m_serverBuild; }
    const std::optional<QString>& serverMachine() const { return m_serverMachine; }
    ServerFiles serverFiles() const { return m_serverFiles; }
    bool serverIsService() const { return m_serverIsService; }
    const std::optional<UpdateInfo>& update() const { return m_update; }
    const std::optional<HealthStatus>& health() const { return m_health; }
    const std::optional<UsageReport>& usageReport() const { return m_usageReport; }
    const std::optional<PushStatus>& push() const { return m_push; }
    const std::optional<QString>& selectedID() const { return m_selectedID; }
    const QSet<QString>& olderOnServer() const { return m_olderOnServer; }
    const QSet<QString>& unread() const { return m_unread; }
    const std::optional<Commit>& latestCommit() const { return m_latestCommit; }
    const std::optional<QString>& dismissedServerUpdate() const { return m_dismissedServerUpdate; }
    bool onScreen() const { return m_onScreen; }
    void setOnScreen(bool onScreen);
    bool recordingShortcut() const { return m_recordingShortcut; }
    void setRecordingShortcut(bool recording);
    ChatComposer* composer() const { return m_composer; }
    MessageActions* messageActions() const { return m_messageActions; }
    AgentOperations* agentOps() const { return m_agentOps; }
    ServerDataOperations* serverData() const { return m_serverData; }
    // What the user picked, typed and noted in the chats' prompts.
    PromptForms* prompts() const { return m_prompts; }
    // Which folds of the chats' messages are open.
    MessageFolds* folds() const { return m_folds; }

    // The chat of one agent. The model exists from the first time it is asked
    // for; it is `loaded` only while the store holds the agent's thread.
    Q_INVOKABLE ostrel::MessageListModel* thread(const QString& agentId);
    bool hasThread(const QString& agentId) const;
    // The agent's thread, empty when none is held.
    QList<Message> threadMessages(const QString& agentId) const;

    // ---- bookkeeping (plain, for the views' state objects and tests) ---------

    qint64 connection() const { return m_connection; }
    qint64 loadsStarted() const { return m_loadsStarted; }
    // Most of the time nothing loads; an empty hash answers without hashing.
    bool isLoading(const QString& agentId) const { return !m_loads.isEmpty() && m_loads.contains(agentId); }
    std::optional<qint64> shownUpTo(const QString& agentId) const;
    bool isStale(const QString& agentId) const { return m_stale.contains(agentId); }
    bool started() const { return m_started; }
    bool loopRunning() const;
    bool selectionCleared() const { return m_selectionCleared; }
    QString scope() const { return m_scope; }
    // The client of the store's server; none for the idle store.
    OstrelClient* client() const { return m_client.get(); }
    const Services& services() const { return m_services; }

    // Replaces the settings queue that learns the server's values; none puts the store's own back.
    void setSettingsQueue(SettingsQueue* queue);
    // Gives the selection's visit while this environment is the selected one.
    void setVisitSource(std::function<std::optional<qint64>()> visit) { m_visitSource = std::move(visit); }

    // ---- connection and event loop ---------------------------------------------

    // Starts the event loop, replacing one that runs. A store without a
    // client is only marked started.
    Q_INVOKABLE void start();
    // Ends the event loop and closes the settings queue.
    Q_INVOKABLE void stop();
    // Hides the server update of this version from now on; kept per environment.
    void dismissServerUpdate(const QString& version);

    // Reads the state of the server at `address` with a client of its own and
    // no device session; a failure comes back as one sentence, without code.
    static QCoro::Task<Result<AppInfo, OstrelError>> probeServer(QUrl address);

    // ---- chats -----------------------------------------------------------------

    // Loads the agent's chat (again). Without `force` it joins a load in
    // flight instead of starting one. Returns when that load has finished.
    QCoro::Task<> loadChat(QString agentId, bool force);
    void setThread(const QString& agentId, QList<Message> messages, bool olderOnServer);
    // The page before the oldest loaded message. Gives the failure, if any.
    QCoro::Task<std::optional<OstrelError>> loadEarlier(QString agentId);
    // The messages after `seq`, of which those older than the loaded ones are added.
    QCoro::Task<std::optional<OstrelError>> loadMessagesBefore(QString agentId, qint64 seq);

    // ---- derived values and preferences -----------------------------------------

    QString makeDefaultsKey(DefaultsKind kind) const;
    Q_INVOKABLE QString formatVersion(const QString& version) const;
    // The top bar's notice about the agents other than the selected one.
    std::optional<QString> summarizeOtherAgents() const;
    Q_INVOKABLE QString otherAgentsNotice() const { return summarizeOtherAgents().value_or(QString()); }
    EnvironmentMoment captureMoment() const;

    // ---- selection, lifecycle and derived answers ---------------------------------

    // Selects the agent's chat (loading it unless it is loaded and fresh),
    // or clears the selection.
    void selectAgent(std::optional<QString> agentId);
    Q_INVOKABLE void reportPresence();
    std::optional<Agent> findAgent(const std::optional<QString>& agentId) const;

    // Where the custom background picture is loaded from; none without one.
    std::optional<QUrl> makeBackgroundURL() const;
    // The same for the views: empty without one.
    Q_INVOKABLE QUrl backgroundURL() const { return makeBackgroundURL().value_or(QUrl()); }
    // Whether a connection is set up, so that files can be fetched.
    Q_INVOKABLE bool hasClient() const { return m_client != nullptr; }
    // The download address of an attachment; empty without a connection.
    Q_INVOKABLE QUrl attachmentURL(const QString& attachmentId) const;
    // Whether the store's server is on this machine (a loopback address).
    bool isServerOnThisMachine() const;
    // Whether it is this computer's own server, the one the broker runs.
    bool isThisComputersServer() const;
    LookOrders& looks() { return *m_looks; }

    // Lifecycle, driven by the environments.
    Q_INVOKABLE void resumeIfNeeded();
    // Talks to the server as that paired device from now on.
    void adoptDevice(std::shared_ptr<DeviceSession> device);
    // Removes the store's six preferences on this device.
    void forgetDefaults();
    // Some agent is asking, failed, or idle with unread messages.
    bool needsAttention() const;

signals:
    void serverURLChanged();
    void statusChanged();
    void unpairedChanged();
    void connectErrorChanged();
    void agentsChanged();
    void leadAgentIDChanged();
    void settingsChanged();
    void settingsSavingChanged();
    void settingsProblemsChanged();
    void workspaceChanged();
    void installedChanged();
    void serverVersionChanged();
    void serverBuildChanged();
    void serverMachineChanged();
    void serverFilesChanged();
    void serverIsServiceChanged();
    void updateChanged();
    void healthChanged();
    void usageReportChanged();
    void pushChanged();
    void selectedIDChanged();
    void olderOnServerChanged();
    void unreadChanged();
    void latestCommitChanged();
    void dismissedServerUpdateChanged();
    void onScreenChanged();
    void recordingShortcutChanged();

private:
    struct Loop;
    class Links;
    friend class test::StoreProbe;

    // ---- the dispatcher: what the event loop applies --------------------------

    // A new opening of the stream: resets the per-connection state and gives
    // the new connection number.
    qint64 handleStreamOpen();
    // The server no longer knows this device: ends the loop and empties the store.
    void goUnpaired();
    // Reads the snapshot, the selected chat, Health and push again. With a
    // connection number, answers that arrive after a newer connection opened
    // are dropped; none means the present connection.
    QCoro::Task<> refreshAfterOpen(std::optional<qint64> connection = std::nullopt);
    void applyState(const AppInfo& info, std::optional<qint64> read);

    // Decodes and applies one event of the current connection. Unknown names
    // and payloads that do not decode change nothing.
    void handleEvent(const ServerEvent& event);
    // The sequence gate of chat events.
    bool acceptEvent(std::optional<qint64> eventId, const QString& agentId);
    void recordChange(const QString& agentId, const QString& messageId, std::optional<qint64> at, Change change);
    // The edits of streamed message events, each through the sequence gate
    // with the event's id `at`.
    void putMessage(const Message& message, std::optional<qint64> at);
    void appendDelta(const QString& agentId, const QString& messageId, const QString& text, std::optional<qint64> at);
    void applyActivity(const QString& agentId, const QString& messageId, const Activity& activity,
                       std::optional<qint64> at);
    void applyPart(const QString& agentId, const QString& messageId, const PlacedPart& part, std::optional<qint64> at);
    // The part the server returned for an answered prompt of a message.
    void applyAnsweredPart(const QString& agentId, const QString& messageId, const QString& promptId,
                           const PlacedPart& returned);
    void applyAgentOrder(const QList<QString>& ids);
    // Takes a usage report unless it is older than the one held.
    void applyUsage(const UsageReport& report);
    // Replies of the server data operations that the store keeps.
    void showPush(const PushStatus& push);
    void showUpdate(const UpdateInfo& update);
    void showHealth(const HealthStatus& health);
    // Selects the agent (or nothing) and loads its chat unless it is loaded
    // and fresh.
    void selectAndLoad(std::optional<QString> agentId);
    // Makes the agent's thread from a freshly read page, the thread's messages
    // older than `since`, and the changes recorded while the page was read.
    void mergePage(const QString& agentId, const MessagePage& page, std::optional<qint64> since,
                   const RecordedChanges& changes);
    // Puts the older messages of a "before" page in front of the thread.
    void applyEarlierPage(const MessagePage& page, const QString& agentId);
    // The settings queue's show: holds a settings value and mirrors its
    // appearance into this device's preferences.
    void showSettings(const ServerSettings& settings);
    void showSettingsState(const ServerSettings& settings, const SettingsSaving& saving,
                           const SettingsProblems& problems);

    // ---- the store's own ----------------------------------------------------------

    // Stores `value` and emits `changed` only when it differs.
    template <class T>
    bool assign(T& field, T value, void (OstrelStore::*changed)());

    QString connectErrorText() const { return m_connectError.value_or(QString()); }
    QString leadAgentIDText() const { return m_leadAgentID.value_or(QString()); }
    QVariant workspaceValue() const;
    QString serverVersionText() const { return m_serverVersion.value_or(QString()); }
    QString serverBuildText() const { return m_serverBuild.value_or(QString()); }
    QString serverMachineText() const { return m_serverMachine.value_or(QString()); }
    QVariant updateValue() const;
    QVariant healthValue() const;
    QVariant usageReportValue() const;
    QVariant pushValue() const;
    QString selectedIDText() const { return m_selectedID.value_or(QString()); }
    QStringList olderOnServerList() const;
    QStringList unreadList() const;
    QVariant latestCommitValue() const;
    QString dismissedServerUpdateText() const { return m_dismissedServerUpdate.value_or(QString()); }

    void setStatus(Status status);
    void setConnectError(std::optional<QString> error);
    void setSelectedID(std::optional<QString> id);
    void setOlderOnServer(const QString& agentId, bool olderOnServer);
    void addUnread(const QString& agentId);
    void removeUnread(const QString& agentId);
    void markSelectedRead();
    void readPresetSettings();
    // The chat is no longer held: its model empties and its gate opens.
    void forgetThread(const QString& agentId);
    MessageListModel* heldThread(const QString& agentId) const;

    // Event handlers by name.
    void onAgentUpsert(const ServerEvent& event);
    void onAgentRemove(const ServerEvent& event);
    void onMessageUpsert(const ServerEvent& event);
    void onMessageRemove(const ServerEvent& event);
    void onChatCleared(const ServerEvent& event);
    void onWorkspaceLook(const ServerEvent& event);
    void onPush(const ServerEvent& event);

    // Per agent: its chat's model, made on first use and kept for the store's
    // life ("held" while loaded), and the sequence gate: the newest event id
    // applied to the chat, for chats held or loading on this connection.
    struct Chat {
        MessageListModel* model = nullptr;
        std::optional<qint64> shownUpTo;
    };
    using Chats = QHash<QString, Chat>;

    // The five message changes share this: through the sequence gate, edit
    // the newest row with the id, if the thread holds it, and record the same
    // edit for a load in flight. No event id passes the gate.
    // `edit` is a callable on Message&; only a load in flight keeps a copy.
    template <class Edit>
    void editMessage(const QString& agentId, const QString& messageId, std::optional<qint64> at, Edit edit,
                     MessageListModel::Edited what);
    // The gate itself; `tracked` says whether the chat is held or loading,
    // the only case in which the gate moves.
    bool passGate(std::optional<qint64> eventId, const QString& agentId, Chats::iterator chat, bool tracked);
    Chats::iterator makeChat(const QString& agentId);

    static QCoro::Task<> runEventLoop(QPointer<OstrelStore> self, std::shared_ptr<Loop> loop);
    static QCoro::Task<> sendPresence(QPointer<OstrelClient> client);
    QCoro::Task<std::optional<OstrelError>> applyPageBefore(QString agentId, std::optional<qint64> before,
                                                            std::optional<qint64> since);
    static QCoro::Task<> fetchMessagesSince(QPointer<OstrelStore> self, QString agentId,
                                            std::optional<qint64> since, qint64 token,
                                            std::shared_ptr<Completion> done);
    // Cancels the running loop: its stream is closed and its wait cut short.
    void endLoop();
    // A failed snapshot read on the current connection: the store shows the
    // failure and the connection's stream is ended, so the loop reconnects.
    void stateFailed(const OstrelError& error);

    // observed
    std::optional<QUrl> m_serverURL;
    Status m_status = Status::connecting;
    bool m_unpaired = false;
    std::optional<QString> m_connectError;
    AgentListModel* m_agentList = nullptr;
    std::optional<QString> m_leadAgentID;
    ServerSettings m_settings;
    SettingsSaving m_settingsSaving;
    SettingsProblems m_settingsProblems;
    std::optional<WorkspaceInfo> m_workspace;
    Installed m_installed;
    std::optional<QString> m_serverVersion;
    std::optional<QString> m_serverBuild;
    std::optional<QString> m_serverMachine;
    ServerFiles m_serverFiles;
    bool m_serverIsService = false;
    std::optional<UpdateInfo> m_update;
    std::optional<HealthStatus> m_health;
    std::optional<UsageReport> m_usageReport;
    std::optional<PushStatus> m_push;
    std::optional<QString> m_selectedID;
    QSet<QString> m_olderOnServer;
    QSet<QString> m_unread;
    std::optional<Commit> m_latestCommit;
    std::optional<QString> m_dismissedServerUpdate;
    bool m_onScreen = true;
    bool m_recordingShortcut = false;
    Chats m_chats;

    // plain
    QString m_scope;
    Services m_services;
    bool m_fixtureLaunch = false;
    std::unique_ptr<OstrelClient> m_client;
    std::unique_ptr<SettingsSaves> m_settingsSaves;
    SettingsQueue* m_settingsQueue = nullptr;
    std::function<std::optional<qint64>()> m_visitSource;
    std::optional<QString> m_usageBootBefore; // the boot of a report that a newer boot replaced
    QHash<QString, ChatLoad> m_loads;
    QSet<QString> m_stale;
    qint64 m_connection = 0;
    qint64 m_loadsStarted = 0;
    bool m_started = false;
    bool m_selectionCleared = false;
    std::shared_ptr<Loop> m_loop;
    std::unique_ptr<Links> m_links;
    ChatComposer* m_composer = nullptr;
    MessageActions* m_messageActions = nullptr;
    AgentOperations* m_agentOps = nullptr;
    PromptForms* m_prompts = nullptr;
    MessageFolds* m_folds = nullptr;
    ServerDataOperations* m_serverData = nullptr;
    std::unique_ptr<LookOrders> m_looks;
};

template <class T>
bool OstrelStore::assign(T& field, T value, void (OstrelStore::*changed)())
{
    if (field == value)
        return false;
    field = std::move(value);
    emit(this->*changed)();
    return true;
}

// The user's sentence for a failure to reach `address`.
QString describeConnectionError(const OstrelError& error, const QUrl& address);

} // namespace ostrel
