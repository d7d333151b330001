/*
 * Builds the store of one server with its collaborators, holds the connection state they share,
 * and answers the questions that need several of them at once. Collaborators reach back through
 * Links, which forwards each call to the store at the moment it is made, so they see the current
 * client and state. The state setters signal only real changes. A new device session replaces the
 * client between ending the loop and starting it again, and the destructor ends the loop first.
 */
#include "store/OstrelStore.h"

#include "api/OstrelClient.h"
#include "settings/Defaults.h"
#include "store/AgentListModel.h"
#include "store/AgentOperations.h"
#include "store/ChatComposer.h"
#include "store/LookOrders.h"
#include "store/MessageActions.h"
#include "store/MessageFolds.h"
#include "store/PromptForms.h"
#include "store/ServerDataOperations.h"
#include "store/StoreChats.h"
#include "store/StoreDispatcher.h"
#include "store/StoreServer.h"

namespace ostrel {

// The store as its collaborators see it: one object that gives each of them
// its narrow context and nothing else of the store.
class OstrelStore::Links final : public MessageActions::Context,
                                 public AgentOperations::Context,
                                 public ServerDataOperations::Context,
                                 public LookOrders::Context {
public:
    explicit Links(OstrelStore& store) : m_store(store) {}

    // every context
    OstrelClient* client() const override { return m_store.client(); }
    qint64 connection() const override { return m_store.connection(); }
    const StoreServiceSet& services() const override { return m_store.m_services; }
    // Links has several context bases, and each brings its own StoreContext, so a direct
    // conversion would be ambiguous. Going through LookOrders::Context picks one of them;
    // whichever is picked, the calls land in the same overrides above.
    const StoreContext& common() const { return static_cast<const LookOrders::Context&>(*this); }

    // message actions
    std::optional<Agent> findAgent(const std::optional<QString>& agentId) const override
    {
        return m_store.findAgent(agentId);
    }
    void applyAnsweredPart(const QString& agentId, const QString& messageId, const QString& promptId,
                           const PlacedPart& returned) override
    {
        m_store.dispatcher().applyAnsweredPart(agentId, messageId, promptId, returned);
    }

    // agent operations
    const QList<Agent>& agents() const override { return m_store.agents(); }
    bool isServerOnThisMachine() const override { return m_store.isServerOnThisMachine(); }
    bool isThisComputersServer() const override { return m_store.isThisComputersServer(); }
    void applyAgentOrder(const QList<QString>& ids) override { m_store.dispatcher().applyAgentOrder(ids); }
    QCoro::Task<> refreshState() override { return m_store.dispatcher().refreshAfterOpen(std::nullopt); }
    MessageListModel* heldThread(const QString& agentId) const override
    {
        return m_store.chats()->heldThread(agentId);
    }
    void setChatError(const QString& agentId, std::optional<QString> sentence) override
    {
        m_store.m_composer->setChatError(agentId, std::move(sentence));
    }

    // server data
    const std::optional<UsageReport>& usageReport() const override { return m_store.server()->usageReport(); }
    ServerFiles serverFiles() const override { return m_store.server()->files(); }
    EnvironmentMoment captureMoment() const override { return m_store.captureMoment(); }
    void applyUsage(const UsageReport& report) override { m_store.server()->applyUsage(report); }
    void showPush(const PushStatus& push) override { m_store.server()->showPush(push); }
    void showUpdate(const UpdateInfo& update) override { m_store.server()->showUpdate(update); }
    void showHealth(const HealthStatus& health) override { m_store.server()->showHealth(health); }
    std::optional<QString> queueShortcuts(ShortcutOverrides overrides) override
    {
        ShortcutSettings* shortcuts = m_store.m_services.shortcutSettings;
        // With no shortcut settings to write to, the caller gets the not-connected sentence as the
        // failure, so the change is not lost silently.
        if (!shortcuts)
            return OstrelError::notConnected().message;
        return shortcuts->setShortcuts(m_store.scope(), std::move(overrides));
    }

    // look orders
    const std::optional<WorkspaceInfo>& workspace() const override { return m_store.server()->workspace(); }
    const ServerSettings& settings() const override { return m_store.server()->settings(); }
    std::optional<QUrl> makeBackgroundURL() const override { return m_store.server()->makeBackgroundURL(); }

private:
    OstrelStore& m_store;
};

OstrelStore::OstrelStore(std::optional<QUrl> serverURL, QString scope, Services services,
                         std::shared_ptr<DeviceSession> device, QObject* parent)
    : QObject(parent), m_serverURL(std::move(serverURL)), m_scope(std::move(scope)), m_services(services)
{
    // The caller must supply both services; forgetDefaults, for one, uses the defaults without a
    // check. The assertion itself only runs in builds that keep assertions.
    Q_ASSERT(m_services.defaults && m_services.scheduler);
    // A launch mode given in the services wins over the one LaunchGuard reports for the process.
    m_fixtureLaunch = m_services.launchMode.value_or(LaunchGuard::current().kind) == LaunchGuard::Mode::Kind::fixture;
    m_visitSource = [] { return std::optional<qint64>(0); };
    // Without an address there is no client: resumeIfNeeded, reportPresence and adoptDevice then
    // do nothing, and attachmentURL gives an empty URL.
    if (m_serverURL)
        m_client = std::make_unique<OstrelClient>(*m_serverURL, std::move(device));
    m_agentList = new AgentListModel(this);
    // Made before the server, chats, dispatcher and composer it forwards to. That works because
    // Links keeps only the store reference; a collaborator's constructor must not call a context
    // method whose target is created further down.
    m_links = std::make_unique<Links>(*this);
    m_server = new StoreServer(m_links->common(), m_scope, this);
    m_chats = new StoreChats(m_links->common(), m_scope, this);
    m_dispatcher = std::make_unique<StoreDispatcher>(*this, *m_server, *m_chats);
    m_composer = new ChatComposer(m_links->common(), this);
    // Takes the composer by reference, so the composer has to be made first.
    m_messageActions = new MessageActions(*m_links, *m_composer, this);
    m_agentOps = new AgentOperations(*m_links, this);
    MessageActions* actions = m_messageActions;
    // PromptForms gets a function instead of the actions object, so answering is all it can ask of
    // them. The arguments are moved on into answerPrompt's own parameters.
    m_prompts = new PromptForms(
        [actions](Message message, QString promptId, std::optional<PromptAnswers> answers) {
            return actions->answerPrompt(std::move(message), std::move(promptId), std::move(answers));
        },
        this);
    m_folds = new MessageFolds(this);
    m_serverData = new ServerDataOperations(*m_links, this);
    m_looks = std::make_unique<LookOrders>(*m_links);
}

OstrelStore::~OstrelStore()
{
    // Runs while the client and the collaborators still exist: members are destroyed only after
    // this body, and the child objects after them.
    endLoop();
}

// ---- observed state --------------------------------------------------------

const QList<Agent>& OstrelStore::agents() const
{
    return m_agentList->agents();
}

void OstrelStore::setRecordingShortcut(bool recording)
{
    if (m_recordingShortcut == recording)
        return;
    m_recordingShortcut = recording;
    emit recordingShortcutChanged();
}

void OstrelStore::setOnScreen(bool onScreen)
{
    if (m_onScreen != onScreen) {
        m_onScreen = onScreen;
        emit onScreenChanged();
    }
    // Outside the change check on purpose of its effect: a repeated call with true emits nothing
    // but still clears the unread mark of the selected chat.
    if (m_onScreen && m_chats->selectedID())
        m_chats->removeUnread(*m_chats->selectedID());
}

void OstrelStore::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void OstrelStore::setConnectError(std::optional<QString> error)
{
    if (m_connectError == error)
        return;
    m_connectError = std::move(error);
    emit connectErrorChanged();
}

void OstrelStore::setUnpaired(bool unpaired)
{
    if (m_unpaired == unpaired)
        return;
    m_unpaired = unpaired;
    emit unpairedChanged();
}

void OstrelStore::setLeadAgentID(std::optional<QString> id)
{
    if (m_leadAgentID == id)
        return;
    m_leadAgentID = std::move(id);
    emit leadAgentIDChanged();
}

// ---- lifecycle, driven by the environments -----------------------------------

void OstrelStore::resumeIfNeeded()
{
    // An unpaired store stays stopped here until adoptDevice clears the mark.
    if (loopRunning() || !m_client || m_unpaired)
        return;
    start();
}

void OstrelStore::adoptDevice(std::shared_ptr<DeviceSession> device)
{
    if (!m_serverURL)
        return;
    // The running loop reads from the old client's stream: end it before
    // that client goes, so nothing of the old session is read after this.
    const bool restart = m_started;
    if (restart)
        endLoop();
    m_client = std::make_unique<OstrelClient>(*m_serverURL, std::move(device));
    // The old session's mark, error and status are reset before the start, so that whatever the
    // new loop reports is not overwritten by this reset.
    setUnpaired(false);
    setConnectError(std::nullopt);
    setStatus(Status::connecting);
    if (restart)
        start();
}

void OstrelStore::forgetDefaults()
{
    // Each key is built from a kind and this store's scope. A kind left out of this list stays in
    // the defaults after the store is forgotten.
    for (StoreDefault kind : {StoreDefault::selectedAgent, StoreDefault::theme, StoreDefault::appearance,
                              StoreDefault::uiFont, StoreDefault::fontSizes, StoreDefault::dismissedServerUpdate}) {
        m_services.defaults->remove(storeDefaultsKey(kind, m_scope));
    }
}

// ---- agents and presence -------------------------------------------------------

void OstrelStore::reportPresence()
{
    // The task is started and not waited for. It holds the client through a QPointer, because
    // adoptDevice can replace the client at any time.
    if (m_client && m_status == Status::ready)
        sendPresence(QPointer<OstrelClient>(m_client.get()));
}

QCoro::Task<> OstrelStore::sendPresence(QPointer<OstrelClient> client)
{
    if (!client)
        co_return;
    // Presence is a heartbeat: a lost one is simply sent again later.
    co_await client->reportPresence();
}

// Gives a copy, so the caller's agent stays valid when the list changes, but does not follow later
// changes.
std::optional<Agent> OstrelStore::findAgent(const std::optional<QString>& agentId) const
{
    if (!agentId)
        return std::nullopt;
    for (const Agent& agent : agents()) {
        if (agent.id == *agentId)
            return agent;
    }
    return std::nullopt;
}

std::optional<QString> OstrelStore::summarizeOtherAgents() const
{
    const std::optional<QString>& selected = m_chats->selectedID();
    const QSet<QString>& unread = m_chats->unread();
    bool asking = false;
    bool anyUnread = false;
    for (const Agent& agent : agents()) {
        if (selected && agent.id == *selected)
            continue;
        // Unread replies count only for an idle agent; one that is working, waiting or in error
        // adds nothing here. The loop has no early exit, so the order of the agents does not
        // matter.
        if (agent.state == AgentState::asking)
            asking = true;
        else if (agent.state == AgentState::idle && unread.contains(agent.id))
            anyUnread = true;
    }
    // A waiting decision outranks unread replies: with one agent asking and another idle with
    // unread replies, only the first sentence is given.
    if (asking)
        return QStringLiteral("an agent is waiting for your decision");
    if (anyUnread)
        return QStringLiteral("new replies");
    return std::nullopt;
}

// Unlike summarizeOtherAgents, this includes the selected agent and counts an error. The switch
// names each state it handles and has no default, so a compiler can warn when a new state is
// added.
bool OstrelStore::needsAttention() const
{
    for (const Agent& agent : agents()) {
        switch (agent.state) {
        case AgentState::asking:
        case AgentState::error:
            return true;
        case AgentState::idle:
            if (m_chats->unread().contains(agent.id))
                return true;
            break;
        case AgentState::working:
        case AgentState::waiting:
            break;
        }
    }
    return false;
}

// ---- the server's address ------------------------------------------------------

EnvironmentMoment OstrelStore::captureMoment() const
{
    // A snapshot by value: the address, readiness, connection number and visit as they are now, to
    // compare with a later one. Without a visit source the visit is empty.
    return EnvironmentMoment{m_serverURL, m_status == Status::ready, m_connection,
                             m_visitSource ? m_visitSource() : std::nullopt};
}

QUrl OstrelStore::attachmentURL(const QString& attachmentId) const
{
    return m_client ? m_client->attachmentURL(attachmentId).value_or(QUrl()) : QUrl();
}

bool OstrelStore::isServerOnThisMachine() const
{
    return m_serverURL && OstrelClient::isLoopback(*m_serverURL);
}

bool OstrelStore::isThisComputersServer() const
{
    // Any loopback name of the own server's address; a tunnel to another
    // computer listens on loopback too, but on a port of its own.
    const std::optional<QUrl>& own = m_services.ownServerURL;
    // The loopback check comes first because it also proves that m_serverURL is set before it is
    // dereferenced. Host names are not compared, only scheme and port: two loopback names with the
    // same scheme match on port 5000, but not when one uses 5001.
    return isServerOnThisMachine() && own && OstrelClient::isLoopback(*own) &&
           m_serverURL->scheme() == own->scheme() && m_serverURL->port() == own->port();
}

// The unnamed member pointer is never used; its type alone picks the overload, so a signal of
// StoreServer leads to the store's server object.
StoreServer* signalSource(OstrelStore* store, void (StoreServer::*)())
{
    return store->server();
}

// The same choice for signals declared by StoreChats.
StoreChats* signalSource(OstrelStore* store, void (StoreChats::*)())
{
    return store->chats();
}

} // namespace ostrel
