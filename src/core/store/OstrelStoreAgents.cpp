// OstrelStore: operations on agents and the agent list: the agent editor's
// requests, look access, selection, reordering with its delayed save,
// presence, stop, lead, clearing and new sessions.

#include <chrono>

#include "api/OstrelClient.h"
#include "platform/Scheduler.h"
#include "settings/Defaults.h"
#include "store/AgentListModel.h"
#include "store/MessageListModel.h"
#include "store/OstrelStore.h"

namespace ostrel {

using namespace std::chrono_literals;

namespace {

// The moves of a drag come in quick succession; only the order after the
// last one is sent.
constexpr auto kOrderSaveDelay = 400ms;


OstrelError plainError(QString message)
{
    return OstrelError{std::move(message), std::nullopt, std::nullopt};
}

} // namespace

// ---- the agent editor's requests -----------------------------------------------
//
// Each copies what it needs of the client before it suspends: the client's
// coroutines touch it only until their first suspension.

ApiTask<CheckResult> OstrelStore::loadAgentModels(QString agentId)
{
    return viaClient([=](OstrelClient& client) { return client.fetchModels(agentId); });
}

ApiTask<NewAgent> OstrelStore::makeAgent(AgentDraft draft)
{
    return viaClient([=](OstrelClient& client) { return client.createAgent(draft); });
}

ApiTask<Agent> OstrelStore::saveAgent(QString agentId, AgentDraft draft)
{
    return viaClient([=](OstrelClient& client) { return client.updateAgent(agentId, draft); });
}

ApiTask<Ignored> OstrelStore::deleteAgent(QString agentId)
{
    return viaClient([=](OstrelClient& client) { return client.deleteAgent(agentId); });
}

ApiTask<Ignored> OstrelStore::makeLeadOrThrow(QString agentId)
{
    return viaClient([=](OstrelClient& client) { return client.setLeadAgent(agentId); });
}

ApiTask<std::optional<RuntimeVersion>> OstrelStore::loadRuntimeVersion(QString agentId, bool refresh)
{
    return viaClient([=](OstrelClient& client) { return client.fetchRuntime(agentId, refresh); });
}

ApiTask<RuntimeUpdate> OstrelStore::updateRuntime(QString agentId)
{
    return viaClient([=](OstrelClient& client) { return client.updateRuntime(agentId); });
}

// ---- look access -----------------------------------------------------------------

ApiTask<Ignored> OstrelStore::setLookAccess(QString agentId, LookAccess access)
{
    if (!m_client)
        co_return OstrelError::notConnected();

    if (!isServerOnThisMachine()) {
        auto changed = co_await m_client->setLookAccess(agentId, access);
        if (!changed)
            co_return changed.error();
        co_return Ignored{};
    }

    // Only the owner may widen what an agent sees here; a broker that cannot
    // be reached is reported, never worked around with the HTTP request.
    LookConfirmer confirm = m_confirmLook;
    std::optional<Result<BrokerDone, BrokerCallFailure>> confirmed;
    if (confirm)
        confirmed.emplace(co_await confirm(agentId, access));
    else
        confirmed.emplace(co_await confirmLookAccess(agentId, access));
    if (*confirmed)
        co_return Ignored{};
    const BrokerCallFailure failure = confirmed->error();
    if (failure.canceled)
        co_return plainError(QStringLiteral("Not confirmed, so what it can see did not change."));
    if (failure.unreachable)
        co_return plainError(QStringLiteral(
            "Changing what an agent can see needs Ostrel’s server to be started by this app. Turn on “Run "
            "Ostrel’s server on this Mac” in Settings under Server."));
    co_return plainError(failure.message);
}

QCoro::Task<Result<BrokerDone, BrokerCallFailure>> OstrelStore::confirmLookAccess(QString agentId, LookAccess access)
{
    BrokerLink* broker = m_broker;
    if (!broker)
        co_return BrokerCallFailure{QStringLiteral("Ostrel’s server on this Mac did not answer."), true, false};
    QMap<QString, QString> action{
        {QStringLiteral("type"), QStringLiteral("agent.look")},
        {QStringLiteral("agentId"), agentId},
        {QStringLiteral("access"), json::enumText(access)},
    };
    co_return co_await broker->authorize(std::move(action));
}

// ---- selection, order and presence ------------------------------------------------

void OstrelStore::selectAgent(std::optional<QString> agentId)
{
    m_selectionCleared = !agentId;
    if (agentId && agentId == m_selectedID) {
        if (!hasThread(*agentId) || m_stale.contains(*agentId))
            loadChat(*agentId, false);
        return;
    }
    if (!agentId && !m_selectedID)
        return;
    setSelectedID(agentId);
    if (!agentId)
        return;
    removeUnread(*agentId);
    m_services.defaults->setValue(makeDefaultsKey(DefaultsKind::selectedAgent), *agentId);
    loadChat(*agentId, false);
}

void OstrelStore::moveAgent(const QString& movedId, const QString& targetId)
{
    if (movedId == targetId)
        return;
    QList<Agent> list = agents();
    const qsizetype from = m_agentList->rowOf(movedId);
    const qsizetype to = m_agentList->rowOf(targetId);
    if (from < 0 || to < 0)
        return;
    // The moved agent takes the target's index: after the target when it
    // moves down, before it when it moves up.
    list.move(from, to);
    if (m_agentList->setAgents(list))
        emit agentsChanged();

    if (m_orderSave)
        m_orderSave->cancelled = true;
    m_orderSave = std::make_shared<OrderSave>();
    QList<QString> ids;
    ids.reserve(list.size());
    for (const Agent& agent : std::as_const(list))
        ids.append(agent.id);
    sendAgentOrder(QPointer<OstrelStore>(this), std::move(ids), m_orderSave);
}

QCoro::Task<> OstrelStore::sendAgentOrder(QPointer<OstrelStore> self, QList<QString> ids,
                                          std::shared_ptr<OrderSave> save)
{
    // The wait holds nothing of the store: a store released meanwhile just
    // finds itself gone when the wait ends.
    auto wake = std::make_shared<Completion>();
    self->m_services.scheduler->after(kOrderSaveDelay, nullptr, [wake] { wake->complete(); });
    co_await *wake;
    if (save->cancelled || !self || !self->m_client)
        co_return;
    auto sent = co_await self->m_client->orderAgents(ids);
    if (sent || !self)
        co_return;
    // The server keeps its own order; read it back rather than show ours.
    co_await self->refreshAfterOpen(std::nullopt);
}

void OstrelStore::reportPresence()
{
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

// ---- stop, lead, clear, new session ------------------------------------------------

QCoro::Task<> OstrelStore::relayForChat(QPointer<OstrelStore> self, QString agentId, ApiTask<Ignored> request)
{
    auto sent = co_await std::move(request);
    if (!sent && self)
        self->setChatError(agentId, sent.error().message);
}

void OstrelStore::stopAgent(const QString& agentId)
{
    if (!m_client)
        return;
    setChatError(agentId, std::nullopt);
    relayForChat(QPointer<OstrelStore>(this), agentId, m_client->stopAgent(agentId));
}

void OstrelStore::makeLead(const QString& agentId)
{
    if (!m_client)
        return;
    setChatError(agentId, std::nullopt);
    relayForChat(QPointer<OstrelStore>(this), agentId, m_client->setLeadAgent(agentId));
}

void OstrelStore::clearChat(const QString& agentId)
{
    if (!m_client)
        return;
    setChatError(agentId, std::nullopt);
    relayForChat(QPointer<OstrelStore>(this), agentId, m_client->clearChat(agentId));
}

ApiTask<Ignored> OstrelStore::clearChatOrThrow(QString agentId)
{
    return viaClient([=](OstrelClient& client) { return client.clearChat(agentId); });
}

ApiTask<Ignored> OstrelStore::startNewSession(QString agentId, bool notes)
{
    if (!m_client)
        co_return OstrelError::notConnected();
    QPointer<OstrelStore> self(this);
    const qint64 connection = m_connection;
    auto mark = co_await m_client->startNewSession(agentId, notes);
    if (!mark)
        co_return mark.error();
    // After a reconnect the thread is read again anyway, mark and all.
    if (!self || self->m_connection != connection)
        co_return Ignored{};
    MessageListModel* model = self->heldThread(agentId);
    if (model && model->lastRowOf(mark->id) < 0)
        model->append(std::move(mark).value());
    co_return Ignored{};
}

ApiTask<Ignored> OstrelStore::saveShortcuts(ShortcutOverrides overrides)
{
    // Without the settings subsystem nothing can be checked or queued,
    // which is as much as not being connected.
    ShortcutSettings* shortcuts = m_shortcutSettings;
    if (!shortcuts)
        co_return OstrelError::notConnected();
    auto normalised = shortcuts->validateOverrides(overrides);
    if (!normalised)
        co_return plainError(normalised.error());
    if (!m_client)
        co_return OstrelError::notConnected();
    if (std::optional<QString> refused = shortcuts->setShortcuts(*this, std::move(normalised).value()))
        co_return plainError(*refused);
    co_return Ignored{};
}

} // namespace ostrel
