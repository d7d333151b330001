#include "store/OstrelStore.h"

#include <algorithm>

#include <QQmlEngine>

#include "api/OstrelClient.h"
#include "settings/Defaults.h"
#include "store/AgentListModel.h"
#include "store/AgentOperations.h"
#include "store/ChatComposer.h"
#include "store/LookOrders.h"
#include "store/MessageActions.h"
#include "store/MessageListModel.h"
#include "store/MessageFolds.h"
#include "store/PromptForms.h"
#include "store/ServerDataOperations.h"
#include "store/ChatThreads.h"

namespace ostrel {

namespace {

// The read of the save queue: the settings of a fresh state snapshot.
QCoro::Task<> readSettings(QPointer<OstrelStore> store, SettingsSaves::Done done)
{
    if (!store) {
        done(SettingsFailure::storeGone());
        co_return;
    }
    OstrelClient* client = store->client();
    if (!client) {
        done(SettingsFailure::request(OstrelError::notConnected().message));
        co_return;
    }
    auto state = co_await client->fetchState();
    if (!state)
        done(SettingsFailure::request(state.error().message));
    else
        done(state->settings);
}

} // namespace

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
    const StoreContext& common() const { return static_cast<const LookOrders::Context&>(*this); }

    // message actions
    std::optional<Agent> findAgent(const std::optional<QString>& agentId) const override
    {
        return m_store.findAgent(agentId);
    }
    void applyAnsweredPart(const QString& agentId, const QString& messageId, const QString& promptId,
                           const PlacedPart& returned) override
    {
        m_store.applyAnsweredPart(agentId, messageId, promptId, returned);
    }

    // agent operations
    const QList<Agent>& agents() const override { return m_store.agents(); }
    bool isServerOnThisMachine() const override { return m_store.isServerOnThisMachine(); }
    bool isThisComputersServer() const override { return m_store.isThisComputersServer(); }
    void applyAgentOrder(const QList<QString>& ids) override { m_store.applyAgentOrder(ids); }
    QCoro::Task<> refreshState() override { return m_store.refreshAfterOpen(std::nullopt); }
    MessageListModel* heldThread(const QString& agentId) const override { return m_store.heldThread(agentId); }
    void setChatError(const QString& agentId, std::optional<QString> sentence) override
    {
        m_store.m_composer->setChatError(agentId, std::move(sentence));
    }

    // server data
    const std::optional<UsageReport>& usageReport() const override { return m_store.usageReport(); }
    ServerFiles serverFiles() const override { return m_store.serverFiles(); }
    EnvironmentMoment captureMoment() const override { return m_store.captureMoment(); }
    void applyUsage(const UsageReport& report) override { m_store.applyUsage(report); }
    void showPush(const PushStatus& push) override { m_store.showPush(push); }
    void showUpdate(const UpdateInfo& update) override { m_store.showUpdate(update); }
    void showHealth(const HealthStatus& health) override { m_store.showHealth(health); }
    std::optional<QString> queueShortcuts(ShortcutOverrides overrides) override
    {
        ShortcutSettings* shortcuts = m_store.m_services.shortcutSettings;
        if (!shortcuts)
            return OstrelError::notConnected().message;
        return shortcuts->setShortcuts(m_store, std::move(overrides));
    }

    // look orders
    const std::optional<WorkspaceInfo>& workspace() const override { return m_store.workspace(); }
    const ServerSettings& settings() const override { return m_store.settings(); }
    std::optional<QUrl> makeBackgroundURL() const override { return m_store.makeBackgroundURL(); }

private:
    OstrelStore& m_store;
};

OstrelStore::OstrelStore(std::optional<QUrl> serverURL, QString scope, Services services,
                         std::shared_ptr<DeviceSession> device, QObject* parent)
    : QObject(parent), m_serverURL(std::move(serverURL)), m_scope(std::move(scope)), m_services(services)
{
    Q_ASSERT(m_services.defaults && m_services.scheduler);
    m_agentList = new AgentListModel(this);
    m_links = std::make_unique<Links>(*this);
    m_composer = new ChatComposer(m_links->common(), this);
    m_messageActions = new MessageActions(*m_links, *m_composer, this);
    m_agentOps = new AgentOperations(*m_links, this);
    MessageActions* actions = m_messageActions;
    m_prompts = new PromptForms(
        [actions](Message message, QString promptId, std::optional<PromptAnswers> answers) {
            return actions->answerPrompt(std::move(message), std::move(promptId), std::move(answers));
        },
        this);
    m_folds = new MessageFolds(this);
    m_serverData = new ServerDataOperations(*m_links, this);
    m_looks = std::make_unique<LookOrders>(*m_links);
    m_visitSource = [] { return std::optional<qint64>(0); };
    m_fixtureLaunch = m_services.launchMode.value_or(LaunchGuard::current().kind) == LaunchGuard::Mode::Kind::fixture;
    if (m_serverURL)
        m_client = std::make_unique<OstrelClient>(*m_serverURL, std::move(device));
    readPresetSettings();
    QPointer<OstrelStore> self(this);
    SettingsSaves::Context saves;
    saves.preset = m_settings;
    saves.scheduler = m_services.scheduler;
    saves.fetch = [self](SettingsSaves::Done done) -> SettingsSaves::Abandon {
        readSettings(self, std::move(done));
        return {};
    };
    saves.show = [self](const ServerSettings& value, const SettingsSaving& saving, const SettingsProblems& problems) {
        if (self)
            self->showSettingsState(value, saving, problems);
    };
    m_settingsSaves = std::make_unique<SettingsSaves>(std::move(saves));
    m_settingsQueue = m_settingsSaves.get();
    m_dismissedServerUpdate = m_services.defaults->get<QString>(makeDefaultsKey(DefaultsKind::dismissedServerUpdate));
}

OstrelStore::~OstrelStore()
{
    endLoop();
}

// ---- observed state --------------------------------------------------------

const QList<Agent>& OstrelStore::agents() const
{
    return m_agentList->agents();
}

QVariant OstrelStore::workspaceValue() const
{
    return m_workspace ? QVariant::fromValue(*m_workspace) : QVariant();
}

QVariant OstrelStore::updateValue() const
{
    return m_update ? QVariant::fromValue(*m_update) : QVariant();
}

QVariant OstrelStore::healthValue() const
{
    return m_health ? QVariant::fromValue(*m_health) : QVariant();
}

QVariant OstrelStore::usageReportValue() const
{
    return m_usageReport ? QVariant::fromValue(*m_usageReport) : QVariant();
}

QVariant OstrelStore::pushValue() const
{
    return m_push ? QVariant::fromValue(*m_push) : QVariant();
}

QVariant OstrelStore::latestCommitValue() const
{
    return m_latestCommit ? QVariant::fromValue(*m_latestCommit) : QVariant();
}

QStringList OstrelStore::olderOnServerList() const
{
    QStringList out(m_olderOnServer.begin(), m_olderOnServer.end());
    out.sort();
    return out;
}

QStringList OstrelStore::unreadList() const
{
    QStringList out(m_unread.begin(), m_unread.end());
    out.sort();
    return out;
}

void OstrelStore::setRecordingShortcut(bool recording)
{
    assign(m_recordingShortcut, recording, &OstrelStore::recordingShortcutChanged);
}

void OstrelStore::setOnScreen(bool onScreen)
{
    assign(m_onScreen, onScreen, &OstrelStore::onScreenChanged);
    markSelectedRead();
}

void OstrelStore::markSelectedRead()
{
    if (m_onScreen && m_selectedID)
        removeUnread(*m_selectedID);
}

void OstrelStore::setStatus(Status status)
{
    assign(m_status, status, &OstrelStore::statusChanged);
}

void OstrelStore::setConnectError(std::optional<QString> error)
{
    assign(m_connectError, std::move(error), &OstrelStore::connectErrorChanged);
}

void OstrelStore::setSelectedID(std::optional<QString> id)
{
    assign(m_selectedID, std::move(id), &OstrelStore::selectedIDChanged);
}

void OstrelStore::setOlderOnServer(const QString& agentId, bool olderOnServer)
{
    if (m_olderOnServer.contains(agentId) == olderOnServer)
        return;
    if (olderOnServer)
        m_olderOnServer.insert(agentId);
    else
        m_olderOnServer.remove(agentId);
    emit olderOnServerChanged();
}

void OstrelStore::addUnread(const QString& agentId)
{
    if (m_unread.contains(agentId))
        return;
    m_unread.insert(agentId);
    emit unreadChanged();
}

void OstrelStore::removeUnread(const QString& agentId)
{
    if (m_unread.remove(agentId))
        emit unreadChanged();
}

void OstrelStore::showPush(const PushStatus& push)
{
    assign(m_push, std::optional<PushStatus>(push), &OstrelStore::pushChanged);
}

void OstrelStore::showUpdate(const UpdateInfo& update)
{
    assign(m_update, std::optional<UpdateInfo>(update), &OstrelStore::updateChanged);
}

void OstrelStore::dismissServerUpdate(const QString& version)
{
    assign(m_dismissedServerUpdate, std::optional<QString>(version), &OstrelStore::dismissedServerUpdateChanged);
    m_services.defaults->setValue(makeDefaultsKey(DefaultsKind::dismissedServerUpdate), version);
}

void OstrelStore::showHealth(const HealthStatus& health)
{
    assign(m_health, std::optional<HealthStatus>(health), &OstrelStore::healthChanged);
}

void OstrelStore::setSettingsQueue(SettingsQueue* queue)
{
    m_settingsQueue = queue ? queue : m_settingsSaves.get();
}

// ---- threads -----------------------------------------------------------------

OstrelStore::Chats::iterator OstrelStore::makeChat(const QString& agentId)
{
    auto* model = new MessageListModel(agentId, this);
    // Handed to views through a call: the views must never collect it.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return m_chats.insert(agentId, Chat{model, std::nullopt});
}

MessageListModel* OstrelStore::thread(const QString& agentId)
{
    auto it = m_chats.find(agentId);
    if (it == m_chats.end())
        it = makeChat(agentId);
    return it->model;
}

MessageListModel* OstrelStore::heldThread(const QString& agentId) const
{
    auto it = m_chats.constFind(agentId);
    return it != m_chats.constEnd() && it->model->isLoaded() ? it->model : nullptr;
}

bool OstrelStore::hasThread(const QString& agentId) const
{
    return heldThread(agentId) != nullptr;
}

QList<Message> OstrelStore::threadMessages(const QString& agentId) const
{
    if (MessageListModel* model = heldThread(agentId))
        return model->messages();
    return {};
}

void OstrelStore::forgetThread(const QString& agentId)
{
    auto it = m_chats.find(agentId);
    if (it == m_chats.end())
        return;
    it->model->unload();
    it->shownUpTo.reset();
}

std::optional<qint64> OstrelStore::shownUpTo(const QString& agentId) const
{
    auto it = m_chats.constFind(agentId);
    return it == m_chats.constEnd() ? std::nullopt : it->shownUpTo;
}

void OstrelStore::setThread(const QString& agentId, QList<Message> messages, bool olderOnServer)
{
    thread(agentId)->setMessages(std::move(messages));
    setOlderOnServer(agentId, olderOnServer);
}

void OstrelStore::applyEarlierPage(const MessagePage& page, const QString& agentId)
{
    if (auto merged = prependEarlierPage(page.messages, page.more, threadMessages(agentId)))
        setThread(agentId, std::move(merged->messages), merged->olderOnServer);
}

void OstrelStore::mergePage(const QString& agentId, const MessagePage& page, std::optional<qint64> since,
                            const RecordedChanges& changes)
{
    MergedThread merged = ostrel::mergePage(page, threadMessages(agentId), m_olderOnServer.contains(agentId), since, changes);
    setThread(agentId, std::move(merged.messages), merged.olderOnServer);
    m_stale.remove(agentId);
    if (page.event) {
        std::optional<qint64>& shown = m_chats[agentId].shownUpTo; // made by setThread
        shown = std::max(shown.value_or(*page.event), *page.event);
    }
}

void OstrelStore::selectAndLoad(std::optional<QString> agentId)
{
    setSelectedID(agentId);
    if (agentId && (!hasThread(*agentId) || m_stale.contains(*agentId)))
        loadChat(*agentId, false);
}

QCoro::Task<> OstrelStore::loadChat(QString agentId, bool force)
{
    if (!force) {
        auto running = m_loads.constFind(agentId);
        if (running != m_loads.constEnd() && running->task) {
            auto task = running->task;
            co_await *task;
            co_return;
        }
    }
    ChatLoad load;
    load.token = ++m_loadsStarted;
    load.generation = m_connection;
    if (MessageListModel* model = heldThread(agentId); model && !model->messages().isEmpty())
        load.since = model->messages().first().seq;
    auto done = std::make_shared<Completion>();
    load.task = done;
    const std::optional<qint64> since = load.since;
    const qint64 token = load.token;
    m_loads.insert(agentId, std::move(load));
    fetchMessagesSince(QPointer<OstrelStore>(this), agentId, since, token, done);
    co_await *done;
}

QCoro::Task<> OstrelStore::fetchMessagesSince(QPointer<OstrelStore> self, QString agentId,
                                              std::optional<qint64> since, qint64 token,
                                              std::shared_ptr<Completion> done)
{
    // Whoever joined the load waits for this, whatever becomes of the result.
    struct Finish {
        std::shared_ptr<Completion> done;
        ~Finish() { done->complete(); }
    } finish{done};

    std::optional<MessagePage> page;
    if (self->m_client) {
        auto read = co_await self->m_client->fetchMessages(agentId, std::nullopt, since);
        if (read)
            page = std::move(read).value();
    }
    if (!self)
        co_return;
    auto it = self->m_loads.find(agentId);
    if (it == self->m_loads.end() || it->token != token || it->generation != self->m_connection)
        co_return;
    ChatLoad load = std::move(*it);
    self->m_loads.erase(it);
    if (page)
        self->mergePage(agentId, *page, load.since, load.changes);
    else if (!self->hasThread(agentId))
        self->forgetThread(agentId);
}

// ---- snapshot ----------------------------------------------------------------

void OstrelStore::applyState(const AppInfo& info, std::optional<qint64> read)
{
    if (m_agentList->setAgents(info.agents))
        emit agentsChanged();
    if (m_services.notifications)
        m_services.notifications->withdrawQuestions(*this);
    assign(m_leadAgentID, info.leadAgentId, &OstrelStore::leadAgentIDChanged);
    assign(m_workspace, std::optional<WorkspaceInfo>(info.workspace), &OstrelStore::workspaceChanged);
    assign(m_installed, info.installed, &OstrelStore::installedChanged);
    assign(m_serverVersion, info.version, &OstrelStore::serverVersionChanged);
    assign(m_serverBuild, info.build, &OstrelStore::serverBuildChanged);
    std::optional<QString> machine = info.machine;
    if (machine && machine->isEmpty())
        machine.reset();
    assign(m_serverMachine, machine, &OstrelStore::serverMachineChanged);
    assign(m_serverFiles, ServerFiles{info.local.value_or(false), info.filePreviews.value_or(false)},
           &OstrelStore::serverFilesChanged);
    assign(m_serverIsService, info.service.value_or(false), &OstrelStore::serverIsServiceChanged);
    assign(m_update, info.update, &OstrelStore::updateChanged);
    m_settingsQueue->receive(info.settings, read);

    const bool wasReady = m_status == Status::ready;
    setStatus(Status::ready);
    setConnectError(std::nullopt);
    if (!wasReady && m_onScreen && m_services.notifications)
        m_services.notifications->pingPresence();

    if (m_services.hosted && !m_services.hosted->hasAnswerFor(captureMoment()))
        m_services.hosted->refresh();

    QSet<QString> ids;
    for (const Agent& agent : info.agents)
        ids.insert(agent.id);
    for (auto it = m_chats.begin(); it != m_chats.end(); ++it) {
        if (!ids.contains(it.key())) {
            it->model->unload();
            it->shownUpTo.reset();
        }
    }
    m_loads.removeIf([&](const auto& entry) { return !ids.contains(entry.key()); });
    m_stale.intersect(ids);
    const qsizetype olderBefore = m_olderOnServer.size();
    m_olderOnServer.intersect(ids);
    if (m_olderOnServer.size() != olderBefore)
        emit olderOnServerChanged();

    if (!m_selectionCleared) {
        std::optional<QString> candidate = m_selectedID;
        if (!candidate)
            candidate = m_services.defaults->get<QString>(makeDefaultsKey(DefaultsKind::selectedAgent));
        if (candidate && ids.contains(*candidate))
            setSelectedID(candidate);
        else if (info.leadAgentId)
            setSelectedID(info.leadAgentId);
        else if (!info.agents.isEmpty())
            setSelectedID(info.agents.first().id);
        else
            setSelectedID(std::nullopt);
    }
}

// ---- preferences and derived values ------------------------------------------

QString OstrelStore::makeDefaultsKey(DefaultsKind kind) const
{
    QString base;
    switch (kind) {
    case DefaultsKind::selectedAgent:
        base = QStringLiteral("ostrel.selectedAgent");
        break;
    case DefaultsKind::theme:
        base = QStringLiteral("ostrel.theme");
        break;
    case DefaultsKind::appearance:
        base = QStringLiteral("ostrel.appearance");
        break;
    case DefaultsKind::uiFont:
        base = QStringLiteral("ostrel.uiFont");
        break;
    case DefaultsKind::fontSizes:
        base = QStringLiteral("ostrel.fontSizes");
        break;
    case DefaultsKind::dismissedServerUpdate:
        base = QStringLiteral("ostrel.dismissedUpdate.server");
        break;
    }
    return m_scope.isEmpty() ? base : base + u'.' + m_scope;
}

void OstrelStore::readPresetSettings()
{
    const Defaults& defaults = *m_services.defaults;
    auto text = [&](DefaultsKind kind) { return defaults.get<QString>(makeDefaultsKey(kind)).value_or(QString()); };

    ServerSettings preset;
    preset.theme = json::enumFromText<ThemeName>(text(DefaultsKind::theme)).value_or(ThemeName::mono);
    preset.appearance = json::enumFromText<Appearance>(text(DefaultsKind::appearance)).value_or(Appearance::system);
    preset.uiFont = json::enumFromText<UIFontChoice>(text(DefaultsKind::uiFont)).value_or(UIFontChoice::system);
    // Written as a JSON object; a launch argument gives the same JSON as text.
    const QJsonValue sizes = defaults.value(makeDefaultsKey(DefaultsKind::fontSizes));
    auto decoded = sizes.isString() ? json::decode<FontSizes>(sizes.toString().toUtf8()) : json::read<FontSizes>(sizes);
    if (decoded)
        preset.fontSizes = *decoded;
    m_settings = preset;
}

void OstrelStore::showSettingsState(const ServerSettings& settings, const SettingsSaving& saving,
                                    const SettingsProblems& problems)
{
    showSettings(settings);
    assign(m_settingsSaving, saving, &OstrelStore::settingsSavingChanged);
    assign(m_settingsProblems, problems, &OstrelStore::settingsProblemsChanged);
}

QVariantMap OstrelStore::settingsProblemsMap() const
{
    QVariantMap map;
    for (auto it = m_settingsProblems.begin(); it != m_settingsProblems.end(); ++it)
        map.insert(it.key().key(), it.value());
    return map;
}

void OstrelStore::showSettings(const ServerSettings& settings)
{
    assign(m_settings, settings, &OstrelStore::settingsChanged);

    // Mirrored so the next launch draws the user's theme before the server answers.
    Defaults& defaults = *m_services.defaults;
    auto keep = [&](DefaultsKind kind, const QJsonValue& value) {
        const QString key = makeDefaultsKey(kind);
        if (defaults.value(key) != value)
            defaults.setValue(key, value);
    };
    const ThemeName theme = settings.theme == ThemeName::custom ? settings.customTheme.base : settings.theme;
    keep(DefaultsKind::theme, json::enumText(theme));
    keep(DefaultsKind::appearance, json::enumText(settings.appearance));
    keep(DefaultsKind::uiFont, json::enumText(settings.uiFont));
    keep(DefaultsKind::fontSizes, settings.fontSizes.toJson());
}

QString OstrelStore::formatVersion(const QString& version) const
{
    if (m_serverVersion && !m_serverBuild)
        return version + QStringLiteral(" (dev, from source)");
    return u'v' + version;
}

std::optional<QString> OstrelStore::summarizeOtherAgents() const
{
    bool asking = false;
    bool unread = false;
    for (const Agent& agent : agents()) {
        if (m_selectedID && agent.id == *m_selectedID)
            continue;
        if (agent.state == AgentState::asking)
            asking = true;
        else if (agent.state == AgentState::idle && m_unread.contains(agent.id))
            unread = true;
    }
    if (asking)
        return QStringLiteral("an agent is waiting for your decision");
    if (unread)
        return QStringLiteral("new replies");
    return std::nullopt;
}

EnvironmentMoment OstrelStore::captureMoment() const
{
    return EnvironmentMoment{m_serverURL, m_status == Status::ready, m_connection, m_visitSource ? m_visitSource() : std::nullopt};
}

QUrl OstrelStore::attachmentURL(const QString& attachmentId) const
{
    return m_client ? m_client->attachmentURL(attachmentId).value_or(QUrl()) : QUrl();
}

std::optional<QUrl> OstrelStore::makeBackgroundURL() const
{
    if (!m_settings.background || !m_client)
        return std::nullopt;
    return m_client->backgroundImageURL(*m_settings.background);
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
    return isServerOnThisMachine() && own && OstrelClient::isLoopback(*own) &&
           m_serverURL->scheme() == own->scheme() && m_serverURL->port() == own->port();
}

} // namespace ostrel
