// AgentOperations: operations on agents and the agent list.

#include <chrono>

#include "platform/Scheduler.h"
#include "store/AgentOperations.h"
#include "store/Completion.h"
#include "store/MessageListModel.h"
#include "store/ViaClient.h"

namespace ostrel {

using namespace std::chrono_literals;

namespace {

// The moves of a drag come in quick succession; only the order after the
// last one is sent.
constexpr auto kOrderSaveDelay = 400ms;

} // namespace

// The context is kept by reference and asked again on each use, so it has to outlive this object.
AgentOperations::AgentOperations(Context& context, QObject* parent) : QObject(parent), m_context(context) {}

AgentOperations::~AgentOperations()
{
    // A QPointer to this object is cleared in ~QObject, which runs after this body. A save that
    // resumes during the cancel would still see a live `self`, so the cancelled flag, not the
    // pointer, is what stops it here.
    if (m_orderSave)
        m_orderSave->cancel();
}

void AgentOperations::OrderSave::cancel()
{
    // The flag is set before the wake because the waiting coroutine may run as soon as the wake
    // completes, and it reads the flag first. In the other order it could take the cancel for the
    // end of the delay and send the old order.
    cancelled = true;
    wake->complete();
}

OstrelClient* AgentOperations::client() const
{
    // Null while the store has no client, so a caller either tests the result or hands it to
    // viaClient.
    return m_context.client();
}

// ---- the agent editor's requests -----------------------------------------------

ApiTask<CheckResult> AgentOperations::loadAgentModels(QString agentId)
{
    // The capture by copy gives the lambda its own agentId, since the parameter is gone once this
    // function returns. Inside the lambda `client` is the parameter, which hides the member
    // function of that name.
    return viaClient(client(), [=](OstrelClient& client) { return client.fetchModels(agentId); });
}

ApiTask<NewAgent> AgentOperations::makeAgent(AgentDraft draft)
{
    return viaClient(client(), [=](OstrelClient& client) { return client.createAgent(draft); });
}

ApiTask<Agent> AgentOperations::saveAgent(QString agentId, AgentDraft draft)
{
    return viaClient(client(), [=](OstrelClient& client) { return client.updateAgent(agentId, draft); });
}

ApiTask<Ignored> AgentOperations::deleteAgent(QString agentId)
{
    return viaClient(client(), [=](OstrelClient& client) { return client.deleteAgent(agentId); });
}

ApiTask<Ignored> AgentOperations::makeLeadAwaited(QString agentId)
{
    // Makes the same client call as makeLead, but touches neither the chat error nor
    // chatRequestEnded.
    return viaClient(client(), [=](OstrelClient& client) { return client.setLeadAgent(agentId); });
}

ApiTask<std::optional<RuntimeVersion>> AgentOperations::loadRuntimeVersion(QString agentId, bool refresh)
{
    return viaClient(client(), [=](OstrelClient& client) { return client.fetchRuntime(agentId, refresh); });
}

ApiTask<RuntimeUpdate> AgentOperations::updateRuntime(QString agentId)
{
    return viaClient(client(), [=](OstrelClient& client) { return client.updateRuntime(agentId); });
}

// ---- look access -----------------------------------------------------------------

ApiTask<Ignored> AgentOperations::setLookAccess(QString agentId, LookAccess access)
{
    // No member is used after a co_await in this coroutine, so it needs no QPointer to itself,
    // unlike startNewSession.
    if (!client())
        co_return OstrelError::notConnected();

    if (!m_context.isThisComputersServer()) {
        // For any other server the client's own request makes the change, and the reply's value is
        // dropped.
        auto changed = co_await client()->setLookAccess(agentId, access);
        if (!changed)
            co_return changed.error();
        co_return Ignored{};
    }

    // Only the owner may widen what an agent sees here; a broker that cannot
    // be reached is reported, never worked around with the HTTP request.
    StoreServiceSet::LookConfirmer confirm = m_context.services().confirmLook;
    // Either way of confirming fills this one result, so the outcomes are told apart in one place
    // below. The optional is there because the result has no value until one of the two branches
    // has run.
    std::optional<Result<BrokerDone, BrokerCallFailure>> confirmed;
    if (confirm)
        confirmed.emplace(co_await confirm(agentId, access));
    else
        confirmed.emplace(co_await confirmLookAccess(agentId, access));
    // The star matters: this tests the result inside the optional. The optional itself holds a
    // value on both paths by now and would count a refusal as success.
    if (*confirmed)
        co_return Ignored{};
    const BrokerCallFailure failure = confirmed->error();
    // Cancelling is tested first, so a failure that carries both flags is told as not confirmed.
    if (failure.canceled)
        co_return OstrelError::plain(QStringLiteral("Not confirmed, so what it can see did not change."));
    // The failure's own message is replaced here by a sentence that names the setting to turn on.
    if (failure.unreachable)
        co_return OstrelError::plain(QStringLiteral(
            "Changing what an agent can see needs Ostrel’s server to be started by this app. Turn on “Run "
            "Ostrel’s server on this computer” in Settings under Server."));
    co_return OstrelError::plain(failure.message);
}

QCoro::Task<Result<BrokerDone, BrokerCallFailure>> AgentOperations::confirmLookAccess(QString agentId,
                                                                                      LookAccess access)
{
    BrokerLink* broker = m_context.services().broker;
    // A store without a broker answers with a failure value, so setLookAccess handles it like a
    // failed call.
    if (!broker)
        co_return BrokerCallFailure{QStringLiteral("Ostrel’s server on this computer did not answer."), true, false};
    // The action travels as plain strings, which is why the access value is turned into its text
    // first. The keys and the type are what the broker gets to see, so they cannot be renamed on
    // this side alone.
    QMap<QString, QString> action{
        {QStringLiteral("type"), QStringLiteral("agent.look")},
        {QStringLiteral("agentId"), agentId},
        {QStringLiteral("access"), json::enumText(access)},
    };
    co_return co_await broker->authorize(std::move(action));
}

// ---- order -------------------------------------------------------------------------

void AgentOperations::moveAgent(const QString& movedId, const QString& targetId)
{
    // A drop on itself changes nothing, so it neither cancels a pending save nor starts a new one.
    if (movedId == targetId)
        return;
    // The ids are copied out, so applyAgentOrder can rearrange the store's agents without
    // disturbing the list that is sent later.
    QList<QString> ids;
    const QList<Agent>& agents = m_context.agents();
    ids.reserve(agents.size());
    for (const Agent& agent : agents)
        ids.append(agent.id);
    const qsizetype from = ids.indexOf(movedId);
    const qsizetype to = ids.indexOf(targetId);
    // indexOf gives -1 for an id that is not in the list; QList::move needs two valid indexes.
    if (from < 0 || to < 0)
        return;
    // The moved agent takes the target's index: after the target when it
    // moves down, before it when it moves up.
    ids.move(from, to);
    // With a, b, c, d, moving a onto c (0 to 2) gives b, c, a, d, and moving d onto b (3 to 1)
    // gives a, d, b, c. The new order is shown before the server has heard of it.
    m_context.applyAgentOrder(ids);

    // Moves at 0, 150 and 300 ms cancel the first two saves, and one request leaves at about 700
    // ms. The object stays here after its save went out, so this may also cancel one whose wait is
    // long over; that no longer stops its request.
    if (m_orderSave)
        m_orderSave->cancel();
    m_orderSave = std::make_shared<OrderSave>();
    // The task is not kept; the coroutine runs on by itself and owns its copies of the ids and the
    // save.
    sendAgentOrder(QPointer<AgentOperations>(this), std::move(ids), m_orderSave);
}

QCoro::Task<> AgentOperations::sendAgentOrder(QPointer<AgentOperations> self, QList<QString> ids,
                                              std::shared_ptr<OrderSave> save)
{
    // The wait holds nothing of the store: a store released meanwhile ends
    // it (see OrderSave), and the save finds itself gone.
    std::shared_ptr<Completion> wake = save->wake;
    // This part runs at once, within moveAgent's call, so `self` needs no test yet. The timer's
    // lambda shares ownership of the wake, which therefore still exists if the timer fires after a
    // cancel.
    self->m_context.services().scheduler->after(kOrderSaveDelay, nullptr, [wake] { wake->complete(); });
    // Ends by the timer or by cancel(), whichever comes first. The wait does not tell which, hence
    // the flag.
    co_await *wake;
    if (save->cancelled || !self || !self->client())
        co_return;
    // The client is fetched again after the delay, as it may have been replaced since the move.
    auto sent = co_await self->client()->orderAgents(ids);
    if (sent || !self)
        co_return;
    // The server keeps its own order; read it back rather than show ours.
    co_await self->m_context.refreshState();
}

// ---- stop, lead, clear, new session ------------------------------------------------

void AgentOperations::relayForChat(const QString& agentId, ApiTask<Ignored> (OstrelClient::*request)(QString) const)
{
    // Without a client nothing happens at all: an old chat error stays and chatRequestEnded is not
    // emitted.
    if (!client())
        return;
    // Cleared before the request is made, so that a sentence from an earlier failure is not taken
    // for the answer to this one.
    m_context.setChatError(agentId, std::nullopt);
    // The member pointer lets stop, lead and clear share this path; a request fits if it takes one
    // QString, is const and returns ApiTask<Ignored>.
    reportToChat(QPointer<AgentOperations>(this), agentId, (client()->*request)(agentId));
}

QCoro::Task<> AgentOperations::reportToChat(QPointer<AgentOperations> self, QString agentId,
                                            ApiTask<Ignored> request)
{
    // The task was moved into this coroutine's frame, so the request lives on after relayForChat
    // has returned.
    auto sent = co_await std::move(request);
    if (!self)
        co_return;
    if (!sent)
        self->m_context.setChatError(agentId, sent.error().message);
    // Emitted on success and on failure alike, so a view can end its busy state in one place.
    emit self->chatRequestEnded(agentId);
}

void AgentOperations::stopAgent(const QString& agentId)
{
    relayForChat(agentId, &OstrelClient::stopAgent);
}

void AgentOperations::makeLead(const QString& agentId)
{
    relayForChat(agentId, &OstrelClient::setLeadAgent);
}

void AgentOperations::clearChat(const QString& agentId)
{
    relayForChat(agentId, &OstrelClient::clearChat);
}

ApiTask<Ignored> AgentOperations::clearChatAwaited(QString agentId)
{
    return viaClient(client(), [=](OstrelClient& client) { return client.clearChat(agentId); });
}

ApiTask<Ignored> AgentOperations::startNewSession(QString agentId, bool notes)
{
    if (!client())
        co_return OstrelError::notConnected();
    QPointer<AgentOperations> self(this);
    // Remembered before the wait to tell whether the reply still belongs to the connection it was
    // asked on.
    const qint64 connection = m_context.connection();
    auto mark = co_await client()->startNewSession(agentId, notes);
    if (!mark)
        co_return mark.error();
    // After a reconnect the thread is read again anyway, mark and all.
    if (!self || self->m_context.connection() != connection)
        co_return Ignored{};
    // None when the store does not hold this chat; there is then no list to add the mark to.
    MessageListModel* model = self->m_context.heldThread(agentId);
    // The mark may already be in the thread when the reply arrives. A negative row means it is
    // not, and only then is it appended, which keeps it from showing twice.
    if (model && model->lastRowOf(mark->id) < 0)
        model->append(std::move(mark).value());
    // The session was started on the server, so this is a success whether or not the mark was
    // added here.
    co_return Ignored{};
}

} // namespace ostrel
