#pragma once
// OstrelStore: one environment (one server) as the app sees it, made and
// owned by the environments (one per saved server, plus an idle store with no
// address); main thread only. It keeps the connection (the event loop, status
// and failure) and the agents, and owns its parts, each a constant property:
// `server`, `chats`, `dispatcher`, and the collaborators for what views do,
// which see the store through narrow contexts (StoreContext.h). docs/store.md
// maps them. The loop (`start`) is a coroutine the store owns: each opening
// of the event stream starts a new connection (`connection`), refreshes the
// snapshot, and only then lets the waiting events reach the dispatcher.
// Call `stop()` before dropping a started store.

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "api/OstrelError.h"
#include "common/Result.h"
#include "model/EnvironmentMoment.h"
#include "model/ServerState.h"
#include "store/StoreContext.h"

namespace ostrel {

class AgentListModel;
class AgentOperations;
class ChatComposer;
class DeviceSession;
class LookOrders;
class MessageActions;
class MessageFolds;
class PromptForms;
class ServerDataOperations;
class StoreChats;
class StoreDispatcher;
class StoreServer;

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
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)
    // A shortcut is being recorded: menus, window keys and the Workspace's key forwarder stand aside.
    Q_PROPERTY(bool recordingShortcut READ recordingShortcut WRITE setRecordingShortcut NOTIFY recordingShortcutChanged)
    Q_PROPERTY(ostrel::StoreServer* server READ server CONSTANT)
    Q_PROPERTY(ostrel::StoreChats* chats READ chats CONSTANT)
    Q_PROPERTY(ostrel::ChatComposer* composer READ composer CONSTANT)
    Q_PROPERTY(ostrel::MessageActions* messageActions READ messageActions CONSTANT)
    Q_PROPERTY(ostrel::AgentOperations* agentOps READ agentOps CONSTANT)
    Q_PROPERTY(ostrel::ServerDataOperations* serverData READ serverData CONSTANT)
    Q_PROPERTY(ostrel::PromptForms* prompts READ prompts CONSTANT)
    Q_PROPERTY(ostrel::MessageFolds* folds READ folds CONSTANT)
    Q_MOC_INCLUDE("store/AgentListModel.h")
    Q_MOC_INCLUDE("store/AgentOperations.h")
    Q_MOC_INCLUDE("store/ChatComposer.h")
    Q_MOC_INCLUDE("store/MessageActions.h")
    Q_MOC_INCLUDE("store/MessageFolds.h")
    Q_MOC_INCLUDE("store/PromptForms.h")
    Q_MOC_INCLUDE("store/ServerDataOperations.h")
    Q_MOC_INCLUDE("store/StoreChats.h")
    Q_MOC_INCLUDE("store/StoreServer.h")

public:
    enum class Status { connecting, ready, offline };
    Q_ENUM(Status)
    using Services = StoreServiceSet;

    // No `serverURL` makes the idle store; `scope` is the environment's id (empty for the idle store).
    OstrelStore(std::optional<QUrl> serverURL, QString scope, Services services,
                std::shared_ptr<DeviceSession> device = {}, QObject* parent = nullptr);
    ~OstrelStore() override;

    QUrl serverURL() const { return m_serverURL.value_or(QUrl()); }
    Status status() const { return m_status; }
    bool unpaired() const { return m_unpaired; }
    const std::optional<QString>& connectError() const { return m_connectError; }
    const QList<Agent>& agents() const;
    AgentListModel* agentList() const { return m_agentList; }
    const std::optional<QString>& leadAgentID() const { return m_leadAgentID; }
    bool onScreen() const { return m_onScreen; }
    void setOnScreen(bool onScreen);
    bool recordingShortcut() const { return m_recordingShortcut; }
    void setRecordingShortcut(bool recording);

    StoreServer* server() const { return m_server; }
    StoreChats* chats() const { return m_chats; }
    StoreDispatcher& dispatcher() const { return *m_dispatcher; }
    ChatComposer* composer() const { return m_composer; }
    MessageActions* messageActions() const { return m_messageActions; }
    AgentOperations* agentOps() const { return m_agentOps; }
    ServerDataOperations* serverData() const { return m_serverData; }
    PromptForms* prompts() const { return m_prompts; }
    MessageFolds* folds() const { return m_folds; }
    LookOrders& looks() { return *m_looks; }

    qint64 connection() const { return m_connection; }
    bool started() const { return m_started; }
    bool loopRunning() const;
    QString scope() const { return m_scope; }
    OstrelClient* client() const { return m_client.get(); } // none for the idle store
    const Services& services() const { return m_services; }
    // The selection's visit, while this environment is the selected one.
    void setVisitSource(std::function<std::optional<qint64>()> visit) { m_visitSource = std::move(visit); }

    // Starts the event loop, replacing one that runs; without a client it is only marked started.
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop(); // ends the loop and closes the settings queue
    Q_INVOKABLE void resumeIfNeeded();
    void adoptDevice(std::shared_ptr<DeviceSession> device); // talks as that paired device from now on
    void forgetDefaults(); // removes the store's six preferences on this device
    // The state of the server at `address`, read with a client of its own; a failure is one sentence.
    static QCoro::Task<Result<AppInfo, OstrelError>> probeServer(QUrl address);

    Q_INVOKABLE void reportPresence();
    std::optional<Agent> findAgent(const std::optional<QString>& agentId) const;
    std::optional<QString> summarizeOtherAgents() const; // the top bar's notice about the other agents
    Q_INVOKABLE QString otherAgentsNotice() const { return summarizeOtherAgents().value_or(QString()); }
    bool needsAttention() const; // some agent is asking, failed, or idle with unread messages
    EnvironmentMoment captureMoment() const;
    Q_INVOKABLE bool hasClient() const { return m_client != nullptr; } // files can be fetched
    Q_INVOKABLE QUrl attachmentURL(const QString& attachmentId) const; // empty without a connection
    bool isServerOnThisMachine() const; // a loopback address
    bool isThisComputersServer() const; // the server the broker runs

signals:
    void serverURLChanged();
    void statusChanged();
    void unpairedChanged();
    void connectErrorChanged();
    void agentsChanged();
    void leadAgentIDChanged();
    void onScreenChanged();
    void recordingShortcutChanged();

private:
    struct Loop;
    class Links;
    // The dispatcher writes the store's own fields; nothing else does.
    friend class StoreDispatcher;

    QString connectErrorText() const { return m_connectError.value_or(QString()); }
    QString leadAgentIDText() const { return m_leadAgentID.value_or(QString()); }
    void setStatus(Status status);
    void setConnectError(std::optional<QString> error);
    void setUnpaired(bool unpaired);
    void setLeadAgentID(std::optional<QString> id);
    static QCoro::Task<> runEventLoop(QPointer<OstrelStore> self, std::shared_ptr<Loop> loop);
    static QCoro::Task<> sendPresence(QPointer<OstrelClient> client);
    void endLoop(); // closes the running loop's stream and cuts its wait short
    void stateFailed(const OstrelError& error); // shown, and the stream ends so the loop reconnects

    std::optional<QUrl> m_serverURL;
    QString m_scope;
    Services m_services;
    Status m_status = Status::connecting;
    bool m_unpaired = false;
    std::optional<QString> m_connectError;
    std::optional<QString> m_leadAgentID;
    bool m_onScreen = true;
    bool m_recordingShortcut = false;
    bool m_fixtureLaunch = false;
    bool m_started = false;
    qint64 m_connection = 0;
    std::function<std::optional<qint64>()> m_visitSource;
    std::unique_ptr<OstrelClient> m_client;
    std::shared_ptr<Loop> m_loop;
    std::unique_ptr<Links> m_links;
    AgentListModel* m_agentList = nullptr;
    StoreServer* m_server = nullptr;
    StoreChats* m_chats = nullptr;
    std::unique_ptr<StoreDispatcher> m_dispatcher;
    ChatComposer* m_composer = nullptr;
    MessageActions* m_messageActions = nullptr;
    AgentOperations* m_agentOps = nullptr;
    PromptForms* m_prompts = nullptr;
    MessageFolds* m_folds = nullptr;
    ServerDataOperations* m_serverData = nullptr;
    std::unique_ptr<LookOrders> m_looks;
};

QString describeConnectionError(const OstrelError& error, const QUrl& address); // the user's sentence

} // namespace ostrel
