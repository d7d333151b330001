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
// Callers must call `stop()` before dropping a store that was started; the
// destructor also ends a running loop so that no coroutine outlives it.

#include <memory>
#include <optional>
#include <type_traits>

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
#include "environments/EnvironmentMoment.h"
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
#include "shell/LaunchGuard.h"
#include "store/StoreServices.h"
#include "api/OstrelClient.h"
#include "shell/SystemAppearance.h"
#include "store/SettingsSearch.h"

namespace ostrel {

class AgentListModel;
class Defaults;
class DeviceSession;
class OstrelClient;
class Scheduler;
struct ServerEvent;

// Whether the server offers actions on the files that messages name, and
// pictures of them.
struct ServerFiles {
    Q_GADGET
    QML_VALUE_TYPE(serverFiles)
    Q_PROPERTY(bool actions MEMBER actions)
    Q_PROPERTY(bool pictures MEMBER pictures)

public:
    bool actions = false;
    bool pictures = false;
    bool operator==(const ServerFiles&) const = default;
};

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
    Q_PROPERTY(QStringList more READ moreList NOTIFY moreChanged)
    Q_PROPERTY(QStringList unread READ unreadList NOTIFY unreadChanged)
    Q_PROPERTY(QVariant latestCommit READ latestCommitValue NOTIFY latestCommitChanged)
    Q_PROPERTY(QString dismissedServerUpdate READ dismissedServerUpdateText NOTIFY dismissedServerUpdateChanged)
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)

public:
    enum class Status { connecting, ready, offline };
    Q_ENUM(Status)

    // The preferences the store keeps per environment.
    enum class DefaultsKind { selectedAgent, theme, appearance, uiFont, fontSizes, dismissedServerUpdate };

    // What the store is made with besides its address. `defaults` and
    // `scheduler` are required; the neighbours may be left out.
    struct Services {
        Defaults* defaults = nullptr;
        Scheduler* scheduler = nullptr;
        HostedFolderSource* hosted = nullptr;
        StoreNotifications* notifications = nullptr;
        LookMaker* looks = nullptr;
        // The launch mode; none means this process's own.
        std::optional<LaunchGuard::Mode::Kind> launchMode;
    };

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
    const QSet<QString>& more() const { return m_more; }
    const QSet<QString>& unread() const { return m_unread; }
    const std::optional<Commit>& latestCommit() const { return m_latestCommit; }
    const std::optional<QString>& dismissedServerUpdate() const { return m_dismissedServerUpdate; }
    bool onScreen() const { return m_onScreen; }
    void setOnScreen(bool onScreen);

    // The chat of one agent. The model exists from the first time it is asked
    // for; it is `loaded` only while the store holds the agent's thread.
    Q_INVOKABLE ostrel::MessageListModel* thread(const QString& agentId);
    bool hasThread(const QString& agentId) const;
    // The agent's thread, empty when none is held.
    QList<Message> threadMessages(const QString& agentId) const;

    // ---- bookkeeping (plain, for the store's neighbours and tests) ------------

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

    // Replaces the settings queue; the store's own shows newer values at once.
    void setSettingsQueue(SettingsQueue* queue);
    // The selection's turn while this environment is the selected one.
    void setTurn(std::function<std::optional<qint64>()> turn) { m_turn = std::move(turn); }

    // ---- connection and event loop ---------------------------------------------

    // Starts the event loop, replacing one that runs. A store without a
    // client is only marked started.
    Q_INVOKABLE void start();
    // Ends the event loop and closes the settings queue.
    Q_INVOKABLE void stop();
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

    // ---- events ----------------------------------------------------------------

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

    // Reads the state of the server at `address` with a client of its own and
    // no device session; a failure comes back as one sentence, without code.
    static QCoro::Task<Result<AppInfo, OstrelError>> probeServer(QUrl address);

    // ---- chats -----------------------------------------------------------------

    // Loads the agent's chat (again). Without `force` it joins a load in
    // flight instead of starting one. Returns when that load has finished.
    QCoro::Task<> loadChat(QString agentId, bool force);
    void setThread(const QString& agentId, QList<Message> messages, bool more);
    // Selects the agent (or nothing) and loads its chat unless it is loaded
    // and fresh.
    void selectAndLoad(std::optional<QString> agentId);
    // Makes the agent's thread from a freshly read page, the thread's messages
    // older than `since`, and the changes recorded while the page was read.
    void mergePage(const QString& agentId, const MessagePage& page, std::optional<qint64> since,
                   const RecordedChanges& changes);
    // Puts the older messages of a "before" page in front of the thread.
    void applyEarlierPage(const MessagePage& page, const QString& agentId);

    // ---- derived values and preferences -----------------------------------------

    QString makeDefaultsKey(DefaultsKind kind) const;
    Q_INVOKABLE QString formatVersion(const QString& version) const;
    // The top bar's notice about the agents other than the selected one.
    std::optional<QString> summarizeOtherAgents() const;
    Q_INVOKABLE QString otherAgentsNotice() const { return summarizeOtherAgents().value_or(QString()); }
    EnvironmentMoment captureMoment() const;
    // The settings queue's show: holds a settings value and mirrors its
    // appearance into this device's preferences.
    void showSettings(const ServerSettings& settings);

signals:
    void serverURLChanged();
    void statusChanged();
    void unpairedChanged();
    void connectErrorChanged();
    void agentsChanged();
    void leadAgentIDChanged();
    void settingsChanged();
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
    void moreChanged();
    void unreadChanged();
    void latestCommitChanged();
    void dismissedServerUpdateChanged();
    void onScreenChanged();

    // ---- chat, delivery and message operations ----
    //
    // Each agent's composer (draft, quote, pending files), the messages that
    // could not be sent, the chat's error line, and the operations of the
    // chat and its messages (OstrelStoreChats.cpp, OstrelStoreDelivery.cpp,
    // OstrelStoreMessages.cpp). Per-agent maps are keyed by agent id.
    //
    // Operations that act for the user without answering do nothing without
    // a client, clear the agent's `chatErrors` entry before they start and
    // put a failure's sentence there. Their tasks are not kept: each holds
    // the store weakly and finds its composer again after every wait.
    // Replies do not change threads; the server's events do (the answered
    // prompt is the one exception).
public:
    Q_PROPERTY(QVariantMap drafts READ draftsMap NOTIFY draftsChanged)
    Q_PROPERTY(QVariantMap quotes READ quotesMap NOTIFY quotesChanged)
    Q_PROPERTY(QVariantMap pending READ pendingMap NOTIFY pendingChanged)
    Q_PROPERTY(QVariantMap unsent READ unsentMap NOTIFY unsentChanged)
    Q_PROPERTY(QVariantMap chatErrors READ chatErrorsMap NOTIFY chatErrorsChanged)

    const QHash<QString, QString>& drafts() const { return m_drafts; }
    const QHash<QString, Quote>& quotes() const { return m_quotes; }
    const QHash<QString, QList<PendingFile>>& pending() const { return m_pending; }
    // An agent's list is never empty: its entry goes with its last row.
    const QHash<QString, QList<UnsentMessage>>& unsent() const { return m_unsent; }
    const QHash<QString, QString>& chatErrors() const { return m_chatErrors; }
    // Shows a sentence in the agent's chat; none clears it.
    void setChatError(const QString& agentId, std::optional<QString> sentence);

    // The composer's own writes.
    Q_INVOKABLE void setDraft(const QString& agentId, const QString& text);
    Q_INVOKABLE void setQuote(const QString& agentId, const ostrel::Quote& quote);
    Q_INVOKABLE void removeQuote(const QString& agentId);

    // Sends the composer's draft, quote and files as one message, unless a
    // file is still uploading or there is nothing to send.
    Q_INVOKABLE void sendMessage(const QString& agentId, bool queue);
    // Sends a text as a new message, leaving the composer alone.
    Q_INVOKABLE void sendText(const QString& text, const QString& agentId);
    // Sends an unsent row again as it is.
    Q_INVOKABLE void resendUnsent(const ostrel::UnsentMessage& message, const QString& agentId);
    // No text beyond spaces and line breaks, and no file (the quote aside).
    Q_INVOKABLE bool composerIsEmpty(const QString& agentId) const;
    // composerIsEmpty, and no quote either.
    Q_INVOKABLE bool canRestoreToComposer(const QString& agentId) const;
    // Removes an unsent row; false when it was not there.
    Q_INVOKABLE bool removeUnsent(const QUuid& id, const QString& agentId);
    // Writes the message's text, quote and files into the composer.
    Q_INVOKABLE void restoreToComposer(const ostrel::UnsentMessage& message, const QString& agentId);

    // Adds files to the composer and starts their uploads, within the limits
    // of PendingFile.h; refusals go to `chatErrors`.
    Q_INVOKABLE void attachFiles(const QList<ostrel::OutgoingFile>& files, const QString& agentId);
    // The same for files on this device: each is looked at before it is
    // read, and read off the main thread.
    Q_INVOKABLE void attachLocalFiles(const QList<QUrl>& files, const QString& agentId);
    // Removes the file from the composer and, when it was uploaded, from the server.
    Q_INVOKABLE void removePendingFile(const ostrel::PendingFile& file, const QString& agentId);

    // Posts the message in a task of its own; a failure goes back into the
    // composer when it can take it, else into `unsent`.
    void deliver(UnsentMessage message, const QString& agentId);
    void handleDeliverFailure(UnsentMessage message, const QString& agentId, const QString& sentence);

    // The question to ask before a queued message is taken back; empty when
    // none is needed.
    Q_INVOKABLE QString removalQuestion(const ostrel::Message& message) const;
    // Takes a queued message off the server's queue: the user's own into the
    // composer while that is empty, any other cancelled outright.
    Q_INVOKABLE void takeBackQueued(const ostrel::Message& message);
    Q_INVOKABLE void resendMessage(const ostrel::Message& message);
    Q_INVOKABLE void retryMessage(const ostrel::Message& message);
    Q_INVOKABLE void sendNow(const ostrel::Message& message);
    Q_INVOKABLE void cancelQueued(const ostrel::Message& message);
    // The server cancels the message for editing; its text, quote and files
    // come back into the composer at once, picture previews after.
    Q_INVOKABLE void editQueued(const ostrel::Message& message);
    // Puts a note's text into an untouched composer; false when it is in use.
    Q_INVOKABLE bool quoteMessage(const QString& text, const QString& agentId);

    // Answers a prompt of a message, or dismisses it with none, and puts the
    // answered prompt into the message. Gives the failure, if any.
    QCoro::Task<std::optional<OstrelError>> answerPrompt(Message message, QString promptId,
                                                         std::optional<PromptAnswers> answers);
    // The page before the oldest loaded message. Gives the failure, if any.
    QCoro::Task<std::optional<OstrelError>> loadEarlier(QString agentId);
    // The messages after `seq`, of which those older than the loaded ones are added.
    QCoro::Task<std::optional<OstrelError>> loadMessagesBefore(QString agentId, qint64 seq);
    QCoro::Task<Result<QList<SearchMatch>, OstrelError>> searchChat(QString agentId, QString text);

signals:
    void draftsChanged();
    void quotesChanged();
    void pendingChanged();
    void unsentChanged();
    void chatErrorsChanged();

private:
    QVariantMap draftsMap() const;
    QVariantMap quotesMap() const;
    QVariantMap pendingMap() const;
    QVariantMap unsentMap() const;
    QVariantMap chatErrorsMap() const;

    // Each stores the agent's entry (none removes it) and tells only of a change.
    void setDraftEntry(const QString& agentId, std::optional<QString> text);
    void setQuoteEntry(const QString& agentId, std::optional<Quote> quote);
    void setPendingEntry(const QString& agentId, std::optional<QList<PendingFile>> files);
    void setUnsentEntry(const QString& agentId, QList<UnsentMessage> rows);

    // The files that passed the checks on this device, then the limits.
    void attachChecked(const QList<LocalFileRead>& files, const QString& agentId);
    // The name of the agent with that id, if there is one.
    std::optional<QString> agentName(const std::optional<QString>& agentId) const;
    // The four requests on one message whose answer is not used.
    enum class MessageAction { resend, retry, sendNow, cancel };
    void startMessageAction(const Message& message, MessageAction action);

    static QCoro::Task<> runDelivery(QPointer<OstrelStore> self, QPointer<OstrelClient> client,
                                     UnsentMessage message, QString agentId);
    static QCoro::Task<> uploadPendingFile(QPointer<OstrelStore> self, QPointer<OstrelClient> client,
                                           QString agentId, OutgoingFile file, QUuid fileId);
    static QCoro::Task<> deleteUploadedAttachment(QPointer<OstrelClient> client, QString attachmentId);
    static QCoro::Task<> readAndAttach(QPointer<OstrelStore> self, QList<QUrl> files, qsizetype room,
                                       QString agentId);
    static QCoro::Task<> runMessageAction(QPointer<OstrelStore> self, QPointer<OstrelClient> client,
                                          QString messageId, QString agentId, MessageAction action);
    static QCoro::Task<> runEditQueued(QPointer<OstrelStore> self, QPointer<OstrelClient> client, Message message);
    QCoro::Task<std::optional<OstrelError>> applyPageBefore(QString agentId, std::optional<qint64> before,
                                                            std::optional<qint64> since);

    QHash<QString, QString> m_drafts;
    QHash<QString, Quote> m_quotes;
    QHash<QString, QList<PendingFile>> m_pending;
    QHash<QString, QList<UnsentMessage>> m_unsent;
    QHash<QString, QString> m_chatErrors;

    // ---- agent, server-data and lifecycle operations ----
    //
    // Operations that relay one request fail with "Ostrel is not connected."
    // when the store has no client and leave the store as it was; the
    // server's events, not the replies, change agents and chats. Operations
    // a view starts without awaiting them (stop, make lead, clear) report
    // their failure as the agent's chat error instead.
public:
    using LookConfirmer = std::function<QCoro::Task<Result<BrokerDone, BrokerCallFailure>>(QString, LookAccess)>;
    using UsageReader = std::function<QCoro::Task<Result<UsageReport, OstrelError>>(bool)>;
    using StateReader = std::function<QCoro::Task<Result<AppInfo, OstrelError>>()>;

    // The app-wide neighbours these operations use; each outlives the store.
    // Without a broker, look access on this machine fails as unreachable;
    // without a renderer or a system appearance, looks have no backdrop and
    // "system" counts as light.
    void setBroker(BrokerLink* broker) { m_broker = broker; }
    void setLookRenderer(LookRenderer* renderer) { m_lookRenderer = renderer; }
    void setSystemAppearance(SystemAppearance* appearance) { m_systemAppearance = appearance; }
    void setShortcutSettings(ShortcutSettings* shortcuts) { m_shortcutSettings = shortcuts; }
    // Replaces the owner's confirmation of a look-access change (confirmLookAccess).
    void setConfirmLook(LookConfirmer confirm) { m_confirmLook = std::move(confirm); }
    // Replace the client's usage and state reads (fixtures); empty restores them.
    void setReadUsage(UsageReader read) { m_readUsage = std::move(read); }
    void setReadState(StateReader read) { m_readState = std::move(read); }

    // Agents, for the agent editor.
    ApiTask<CheckResult> loadAgentModels(QString agentId);
    ApiTask<NewAgent> makeAgent(AgentDraft draft);
    ApiTask<Agent> saveAgent(QString agentId, AgentDraft draft);
    ApiTask<Ignored> deleteAgent(QString agentId);
    ApiTask<Ignored> makeLeadOrThrow(QString agentId);
    ApiTask<std::optional<RuntimeVersion>> loadRuntimeVersion(QString agentId, bool refresh);
    ApiTask<RuntimeUpdate> updateRuntime(QString agentId);
    // For a server on this machine the owner confirms the change through the
    // broker, which has the server make it; never the HTTP request then.
    ApiTask<Ignored> setLookAccess(QString agentId, LookAccess access);
    QCoro::Task<Result<BrokerDone, BrokerCallFailure>> confirmLookAccess(QString agentId, LookAccess access);

    // Selects the agent's chat (loading it unless it is loaded and fresh),
    // or clears the selection.
    void selectAgent(std::optional<QString> agentId);
    // Puts the moved agent at the target's place and saves the order once
    // the moves have paused.
    Q_INVOKABLE void moveAgent(const QString& movedId, const QString& targetId);
    Q_INVOKABLE void reportPresence();
    std::optional<Agent> findAgent(const std::optional<QString>& agentId) const;

    // Fire and forget: a failure becomes the agent's chat error.
    Q_INVOKABLE void stopAgent(const QString& agentId);
    Q_INVOKABLE void makeLead(const QString& agentId);
    Q_INVOKABLE void clearChat(const QString& agentId);
    // The session sheet's forms, which show the error themselves.
    ApiTask<Ignored> clearChatOrThrow(QString agentId);
    ApiTask<Ignored> startNewSession(QString agentId, bool notes);
    ApiTask<Ignored> saveShortcuts(ShortcutOverrides overrides);

    // Server data, for the settings pages, the Workspace panels and the usage sheet.
    ApiTask<QList<Commit>> loadWorkspaceHistory();
    ApiTask<QString> loadWorkspaceDiff(QString hash);
    ApiTask<Ignored> restoreWorkspace(QString hash);
    ApiTask<QList<SecretInfo>> loadSecrets();
    ApiTask<Ignored> saveSecret(QString name, QString value);
    ApiTask<Ignored> deleteSecret(QString name);
    ApiTask<StorageInfo> loadStorage(qint64 days);
    ApiTask<PruneResult> pruneStorage(qint64 days);
    // Reads the usage and takes it unless a report of another boot arrived meanwhile.
    ApiTask<Ignored> loadUsage(bool refresh);
    ApiTask<NetworkInfo> loadNetwork();
    ApiTask<NetworkInfo> setPublicURL(std::optional<QString> serverAddress, std::optional<QString> workspaceAddress);
    ApiTask<Ignored> setPushPreviews(bool previews);
    ApiTask<Ignored> savePushKey(QString keyId, QString teamId, QString key);
    ApiTask<Ignored> deletePushKey();
    ApiTask<Ignored> removePushDevice(QString deviceId);
    ApiTask<QList<PushResult>> sendTestPush();
    ApiTask<UpdateInfo> checkServerUpdate();
    ApiTask<Ignored> resetHealth();

    // What the chat's checker of relative file paths is given; each holds
    // the store weakly and fails with the "moved on" sentence once it is gone.
    static ApiTask<QMap<QString, RelativeFilesKind>> checkRelativeFiles(QPointer<OstrelStore> store,
                                                                       QList<QString> paths);
    static ApiTask<RelativeFilesPreviewable> loadPreviewableFiles(QPointer<OstrelStore> store, QString messageId,
                                                                  QList<QString> paths);
    static ApiTask<Ignored> actOnRelativeFile(QPointer<OstrelStore> store, RelativeFilesAction action, QString path);
    static std::optional<QUrl> relativeFileImageURL(const QPointer<OstrelStore>& store, const QString& messageId,
                                                    const QString& path);
    // Only for a server on this machine that offers file actions, while the
    // store is ready and its environment selected.
    static std::optional<RelativeFilesPermit> relativeFilesPermit(const QPointer<OstrelStore>& store);
    // The settings queue's read of the server's settings.
    static ApiTask<ServerSettings> readServerSettings(QPointer<OstrelStore> store);

    // Looks: draws the picture of the Workspace a server on this machine
    // asked for and posts it back.
    void startLook(const LookRequest& request);
    // Where the custom background picture is loaded from; none without one.
    std::optional<QUrl> makeBackgroundURL() const;
    // Where the background picture lies in a look's frame.
    static QRectF placeLookPicture(const LookJob& job, const std::optional<LookPlace>& place);

    // Lifecycle, driven by the environments.
    Q_INVOKABLE void resumeIfNeeded();
    // Talks to the server as that paired device from now on.
    void adoptDevice(std::shared_ptr<DeviceSession> device);
    // Removes the store's six preferences on this device.
    void forgetDefaults();
    // Some agent is asking, failed, or idle with unread messages.
    bool needsAttention() const;

    // The open settings tab, and where in it to scroll.
    SettingsTab settingsTab() const { return m_settingsTab; }
    void setSettingsTab(SettingsTab tab);
    std::optional<SettingsSection> settingsSection() const { return m_settingsSection; }
    void setSettingsSection(std::optional<SettingsSection> section);
    Q_SIGNAL void settingsTabChanged();
    Q_SIGNAL void settingsSectionChanged();

private:
    struct OrderSave {
        bool cancelled = false;
    };

    // The body of the fire-and-forget operations.
    static QCoro::Task<> relayForChat(QPointer<OstrelStore> self, QString agentId, ApiTask<Ignored> request);
    static QCoro::Task<> sendAgentOrder(QPointer<OstrelStore> self, QList<QString> ids,
                                        std::shared_ptr<OrderSave> save);
    static QCoro::Task<> sendPresence(QPointer<OstrelClient> client);
    static QCoro::Task<std::optional<QImage>> drawLookBackdrop(ServerSettings settings, std::optional<QUrl> background,
                                                               bool dark, LookRenderer* renderer, LookJob job,
                                                               std::optional<LookPlace> place);
    static QCoro::Task<> postLookResult(QPointer<OstrelClient> client, QString lookId, bool dark,
                                        Result<QByteArray, QString> outcome);
    void setPush(const PushStatus& push);

    BrokerLink* m_broker = nullptr;
    LookRenderer* m_lookRenderer = nullptr;
    QPointer<SystemAppearance> m_systemAppearance;
    ShortcutSettings* m_shortcutSettings = nullptr;
    LookConfirmer m_confirmLook;
    UsageReader m_readUsage;
    StateReader m_readState;
    std::shared_ptr<OrderSave> m_orderSave;
    SettingsTab m_settingsTab = SettingsTab::general;
    std::optional<SettingsSection> m_settingsSection;

private:
    struct Loop;
    class OwnSettingsQueue;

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
    QStringList moreList() const;
    QStringList unreadList() const;
    QVariant latestCommitValue() const;
    QString dismissedServerUpdateText() const { return m_dismissedServerUpdate.value_or(QString()); }

    void setStatus(Status status);
    void setConnectError(std::optional<QString> error);
    void setSelectedID(std::optional<QString> id);
    void setMore(const QString& agentId, bool more);
    void addUnread(const QString& agentId);
    void removeUnread(const QString& agentId);
    void markSelectedRead();
    void readPresetSettings();
    // The chat is no longer held: its model empties and its gate opens.
    void forgetThread(const QString& agentId);
    MessageListModel* heldThread(const QString& agentId) const;
    bool isServerOnThisMachine() const;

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

    // Runs `call` on the client, a function of OstrelClient& giving the
    // client's task; without a client it fails as not connected.
    template <class Call>
    std::invoke_result_t<Call, OstrelClient&> viaClient(Call call);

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
    QSet<QString> m_more;
    QSet<QString> m_unread;
    std::optional<Commit> m_latestCommit;
    std::optional<QString> m_dismissedServerUpdate;
    bool m_onScreen = true;
    Chats m_chats;

    // plain
    QString m_scope;
    Services m_services;
    bool m_fixtureLaunch = false;
    std::unique_ptr<OstrelClient> m_client;
    std::unique_ptr<SettingsQueue> m_ownSettingsQueue;
    SettingsQueue* m_settingsQueue = nullptr;
    std::function<std::optional<qint64>()> m_turn;
    std::optional<QString> m_usageBootBefore; // the boot of a report that a newer boot replaced
    QHash<QString, ChatLoad> m_loads;
    QSet<QString> m_stale;
    qint64 m_connection = 0;
    qint64 m_loadsStarted = 0;
    bool m_started = false;
    bool m_selectionCleared = false;
    std::shared_ptr<Loop> m_loop;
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

template <class Call>
std::invoke_result_t<Call, OstrelClient&> OstrelStore::viaClient(Call call)
{
    if (!m_client)
        co_return OstrelError::notConnected();
    co_return co_await call(*m_client);
}

} // namespace ostrel
