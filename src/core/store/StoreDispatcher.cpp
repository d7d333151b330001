/*
 * Applies the server's events and snapshots to the store, its server state and its chats. An
 * event's name picks a case in handleEvent, its payload is decoded, and a handler or a direct call
 * makes the change. Chat events compare their id with the chat's shownUpTo, then change the model
 * if it is loaded and are recorded if a load is in flight. Snapshots take the other path:
 * handleStreamOpen advances the store's connection number, and refreshAfterOpen compares that
 * number after its awaits before it applies what it read. Between calls the dispatcher holds
 * nothing but references, so the state it works on lives in the store and its collaborators.
 */
#include "store/StoreDispatcher.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include <QHash>

#include "api/EventStreamParser.h"
#include "api/OstrelClient.h"
#include "model/LookRequest.h"
#include "store/AgentListModel.h"
#include "store/ChatThreads.h"
#include "store/EventPayloads.h"
#include "store/LookOrders.h"
#include "store/OstrelStore.h"
#include "store/StoreServer.h"

namespace ostrel {

namespace {

// A new event needs a value here, a row in the table of eventKindOf and a case in handleEvent.
enum class EventKind {
    agentUpsert,
    agentRemove,
    agentsOrder,
    lead,
    settings,
    messageUpsert,
    messageChanged,
    messageDelta,
    messageActivity,
    messagePart,
    messageRemove,
    chatCleared,
    workspaceCommit,
    backendStatus,
    update,
    health,
    push,
    usage,
    workspaceLook,
    workspaceLookEnd,
    notify,
};

// A sorted table rather than a QHash: hashing the name took longer than
// these few comparisons, and every streamed token comes through here.
std::optional<EventKind> eventKindOf(const QString& name)
{
    using Entry = std::pair<std::u16string_view, EventKind>;
    // Built and sorted once, on the first call. The array size must equal the number of rows: too
    // small does not compile, while too large leaves rows with an empty name and the enum's first
    // value, so an event without a name would be taken for agentUpsert.
    static const auto table = [] {
        std::array<Entry, 21> entries{{
            {u"agent.upsert", EventKind::agentUpsert},
            {u"agent.remove", EventKind::agentRemove},
            {u"agents.order", EventKind::agentsOrder},
            {u"lead", EventKind::lead},
            {u"settings", EventKind::settings},
            {u"message.upsert", EventKind::messageUpsert},
            {u"message.changed", EventKind::messageChanged},
            {u"message.delta", EventKind::messageDelta},
            {u"message.activity", EventKind::messageActivity},
            {u"message.part", EventKind::messagePart},
            {u"message.remove", EventKind::messageRemove},
            {u"chat.cleared", EventKind::chatCleared},
            {u"workspace.commit", EventKind::workspaceCommit},
            {u"backend.status", EventKind::backendStatus},
            {u"update", EventKind::update},
            {u"health", EventKind::health},
            {u"push", EventKind::push},
            {u"usage", EventKind::usage},
            {u"workspace.look", EventKind::workspaceLook},
            {u"workspace.look.end", EventKind::workspaceLookEnd},
            {u"notify", EventKind::notify},
        }};
        // The binary search below needs this order; the sort lets the rows above be written in any
        // order.
        std::sort(entries.begin(), entries.end());
        return entries;
    }();
    // The view borrows the buffer of `name`, so it must not be kept beyond this call.
    const std::u16string_view key(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size()));
    auto it = std::lower_bound(table.begin(), table.end(), key,
                               [](const Entry& entry, std::u16string_view k) { return entry.first < k; });
    // lower_bound gives the first row not less than the key, which for an unknown name is a
    // neighbour or the end. "message.foo", for example, lands on "message.part", and only the
    // comparison of the names rejects it.
    if (it == table.end() || it->first != key)
        return std::nullopt;
    return it->second;
}

// The payload, or none when it does not decode (the event is then dropped).
template <class T>
std::optional<T> payload(const ServerEvent& event)
{
    auto decoded = json::decode<T>(event.data);
    if (!decoded)
        return std::nullopt;
    // Moves the value out of the result, so a large message or report is not copied.
    return std::move(decoded).value();
}

} // namespace

StoreDispatcher::StoreDispatcher(OstrelStore& store, StoreServer& server, StoreChats& chats)
    : m_store(store), m_server(server), m_chats(chats)
{
}

// ---- connections and snapshots -----------------------------------------------

qint64 StoreDispatcher::handleStreamOpen()
{
    // From here on, a refreshAfterOpen still waiting with the previous number finds a mismatch and
    // drops its answer.
    ++m_store.m_connection;
    if (m_store.m_services.hosted)
        m_store.m_services.hosted->forgetAnswer();
    m_server.handleReconnect();
    m_chats.handleReconnect();
    return m_store.m_connection;
}

// No stream is opened here: handleStreamOpen is called for its resets and its returned number is
// ignored. Without the new number, a snapshot still on its way could reach applyState, fill the
// emptied store again and set its status back to ready.
void StoreDispatcher::goUnpaired()
{
    m_store.setUnpaired(true);
    m_store.endLoop();
    handleStreamOpen(); // anything still on its way from the old stream is dropped
    m_store.setStatus(OstrelStore::Status::offline);
    m_store.setConnectError(std::nullopt);

    // The list reports whether it changed, and the signal goes out only then; the other callers of
    // the agent list follow the same rule.
    if (m_store.m_agentList->setAgents({}))
        emit m_store.agentsChanged();
    m_store.setLeadAgentID(std::nullopt);
    m_chats.forgetAll();
    m_server.forget();
}

QCoro::Task<> StoreDispatcher::refreshAfterOpen(std::optional<qint64> connection)
{
    // The dispatcher lives as long as its store.
    QPointer<OstrelStore> store(&m_store);
    // Fixed before the first await. Read later, the number would already be that of a newer
    // connection and the comparisons below could not notice the change.
    const qint64 n = connection.value_or(m_store.m_connection);
    // Taken before the request goes out, so the number marks when the read began and not when its
    // answer arrived.
    const qint64 read = m_server.settingsQueue().beginRead();
    OstrelClient* client = m_store.client();
    if (!client)
        co_return;

    auto state = co_await client->fetchState();
    // The store may have been destroyed during the await, and this dispatcher with it. The pointer
    // is therefore tested first, before any member is touched; the same holds after each await
    // below.
    if (!store || store->m_connection != n)
        co_return;
    if (!state) {
        store->stateFailed(state.error());
        co_return;
    }
    applyState(*state, read);

    // The selection is read after applyState, because keepAgents may just have restored or moved
    // it. Forcing starts a fresh load instead of joining one already in flight.
    if (m_chats.selectedID())
        co_await m_chats.loadChat(*m_chats.selectedID(), true);
    if (!store || store->m_connection != n)
        co_return;

    // Health and push are extras: a failure keeps what was there.
    if (OstrelClient* now = store->client()) {
        auto health = co_await now->fetchHealth();
        if (!store)
            co_return;
        // A failure or a newer connection skips only this answer; the push read below is still
        // tried.
        if (health && store->m_connection == n)
            m_server.showHealth(*health);
    }
    if (OstrelClient* now = store->client()) {
        auto push = co_await now->fetchPush();
        if (!store)
            co_return;
        if (push && store->m_connection == n)
            m_server.showPush(*push);
    }
}

// The agent list is replaced first, because withdrawQuestions reads it back from the store.
void StoreDispatcher::applyState(const AppInfo& info, std::optional<qint64> read)
{
    if (m_store.m_agentList->setAgents(info.agents))
        emit m_store.agentsChanged();
    withdrawQuestions();
    m_store.setLeadAgentID(info.leadAgentId);
    m_server.showState(info);
    m_server.settingsQueue().receive(info.settings, read);

    // Read before the status is overwritten: presence is pinged only on the step into ready, not
    // on each further snapshot.
    const bool wasReady = m_store.status() == OstrelStore::Status::ready;
    m_store.setStatus(OstrelStore::Status::ready);
    m_store.setConnectError(std::nullopt);
    const StoreServiceSet& services = m_store.m_services;
    if (!wasReady && m_store.onScreen() && services.notifications)
        services.notifications->pingPresence();

    if (services.hosted && !services.hosted->hasAnswerFor(m_store.captureMoment()))
        services.hosted->refresh();

    // Comes after the new list is in place, so the selection that is kept or moved is one of the
    // agents the store already shows.
    m_chats.keepAgents(info);
}

void StoreDispatcher::mergePage(const QString& agentId, const MessagePage& page, std::optional<qint64> since,
                                const RecordedChanges& changes)
{
    m_chats.mergePage(agentId, page, since, changes);
}

// Hands over the agents as the store has them now, so callers must change the list first.
void StoreDispatcher::withdrawQuestions()
{
    if (StoreNotifications* notifications = m_store.m_services.notifications)
        notifications->withdrawQuestions(m_store.scope(), m_store.agents());
}

// ---- events ------------------------------------------------------------------

void StoreDispatcher::handleEvent(const ServerEvent& event)
{
    const std::optional<EventKind> kind = eventKindOf(event.name);
    if (!kind)
        return;

    // There is no default case, so a compiler that warns about unhandled enum values can point out
    // a kind without one.
    switch (*kind) {
    case EventKind::agentUpsert:
        onAgentUpsert(event);
        break;
    case EventKind::agentRemove:
        onAgentRemove(event);
        break;
    case EventKind::agentsOrder:
        if (auto order = payload<Order>(event))
            applyAgentOrder(order->ids);
        break;
    case EventKind::lead:
        if (auto lead = payload<Lead>(event))
            m_store.setLeadAgentID(lead->leadAgentId);
        break;
    case EventKind::settings:
        // An event carries no read number: it is always the newest value.
        if (auto settings = payload<ServerSettings>(event))
            m_server.settingsQueue().receive(*settings, std::nullopt);
        break;
    case EventKind::messageUpsert:
        onMessageUpsert(event);
        break;
    // Replaces a message only where the thread already has it. Unlike an upsert, it adds no row
    // for an unknown id and does not mark the chat unread.
    case EventKind::messageChanged:
        if (auto message = payload<Message>(event))
            putMessage(*message, event.id);
        break;
    case EventKind::messageDelta:
        if (auto delta = payload<Delta>(event))
            appendDelta(delta->agentId, delta->id, delta->delta, event.id);
        break;
    case EventKind::messageActivity:
        if (auto step = payload<Step>(event))
            applyActivity(step->agentId, step->id, step->activity, event.id);
        break;
    case EventKind::messagePart:
        if (auto change = payload<PartChange>(event))
            applyPart(change->agentId, change->id, change->part, event.id);
        break;
    case EventKind::messageRemove:
        onMessageRemove(event);
        break;
    case EventKind::chatCleared:
        onChatCleared(event);
        break;
    case EventKind::workspaceCommit:
        if (auto commit = payload<Commit>(event))
            m_server.showLatestCommit(*commit);
        break;
    case EventKind::backendStatus:
        if (auto backend = payload<BackendStatus>(event))
            m_server.showBackend(*backend);
        break;
    case EventKind::update:
        if (auto update = payload<UpdateInfo>(event))
            m_server.showUpdate(*update);
        break;
    case EventKind::health:
        if (auto health = payload<HealthStatus>(event))
            m_server.showHealth(*health);
        break;
    case EventKind::push:
        if (auto push = payload<PushStatus>(event))
            m_server.showPush(*push);
        break;
    case EventKind::usage:
        if (auto report = payload<UsageReport>(event))
            m_server.applyUsage(*report);
        break;
    case EventKind::workspaceLook:
        onWorkspaceLook(event);
        break;
    case EventKind::workspaceLookEnd:
        if (auto ended = payload<Ended>(event); ended && m_store.m_services.looks)
            m_store.m_services.looks->cancel(ended->id);
        break;
    case EventKind::notify:
        if (auto notice = payload<ServerNotice>(event); notice && m_store.m_services.notifications)
            m_store.m_services.notifications->post(*notice, m_store.scope());
        break;
    }
}

void StoreDispatcher::onAgentUpsert(const ServerEvent& event)
{
    auto agent = payload<Agent>(event);
    if (!agent)
        return;
    if (m_store.m_agentList->upsert(*agent))
        emit m_store.agentsChanged();
    withdrawQuestions();
    // Lets the first agent to appear in an empty store become the selected one, but respects a
    // selection the user has cleared.
    if (!m_chats.selectedID() && !m_chats.selectionCleared())
        m_chats.selectAndLoad(agent->id);
}

void StoreDispatcher::onAgentRemove(const ServerEvent& event)
{
    auto ref = payload<AgentRef>(event);
    if (!ref)
        return;
    const QString& id = ref->id;
    if (m_store.m_agentList->removeAll(id))
        emit m_store.agentsChanged();
    withdrawQuestions();
    m_chats.forgetAgent(id);
    // The agent has already left the list, so the first remaining one cannot be the agent just
    // removed. With a, b and c listed and a selected, removing a selects b; removing the last
    // agent clears the selection.
    if (m_chats.selectedID() == id) {
        const QList<Agent>& remaining = m_store.agents();
        m_chats.selectAndLoad(remaining.isEmpty() ? std::nullopt : std::optional<QString>(remaining.first().id));
    }
}

void StoreDispatcher::onMessageUpsert(const ServerEvent& event)
{
    auto message = payload<Message>(event);
    if (!message)
        return;
    const QString agentId = message->agentId;

    // A finished reply from the agent or another agent marks the chat unread
    // unless it is on screen; this holds even for an event the gate refuses.
    if ((message->role == MessageRole::agent || message->role == MessageRole::peer)
        && message->status != MessageStatus::streaming && !(m_chats.selectedID() == agentId && m_store.onScreen())) {
        m_chats.addUnread(agentId);
    }
    if (!acceptEvent(event.id, agentId))
        return;

    // Recorded before the check for a held thread, because a chat loading for the first time has
    // no loaded model yet and its page may lack this message. It must also stay ahead of the moves
    // below, which empty `message`.
    recordChange(agentId, message->id, event.id, Change::put(*message));
    MessageListModel* model = m_chats.heldThread(agentId);
    if (!model)
        return;
    const qsizetype row = model->lastRowOf(message->id);
    if (row >= 0)
        model->replaceAt(row, std::move(*message));
    else
        model->append(std::move(*message));
    // An append can break the order: after rows with seq 5, 6 and 9, a message with seq 7 lands
    // last and the sort moves it before 9. The check spares the sort in the usual case.
    if (outOfSeqOrder(model->messages()))
        model->sortBySeq();
}

void StoreDispatcher::onMessageRemove(const ServerEvent& event)
{
    auto removed = payload<Removed>(event);
    if (!removed || !acceptEvent(event.id, removed->agentId))
        return;
    if (MessageListModel* model = m_chats.heldThread(removed->agentId))
        model->removeAll(removed->id);
    // A page the server put together before the removal can still contain the message; the record
    // lets the merge leave it out.
    recordChange(removed->agentId, removed->id, event.id, Change::remove());
}

void StoreDispatcher::onChatCleared(const ServerEvent& event)
{
    auto cleared = payload<Cleared>(event);
    if (!cleared || !acceptEvent(event.id, cleared->agentId))
        return;
    const QString& agentId = cleared->agentId;
    // Must follow acceptEvent, which still counts this load: for a chat that is loading but not
    // held, removing the load first would keep the gate from moving. With its entry gone, the
    // load's page is dropped when it arrives.
    const bool hadLoad = m_chats.loads().remove(agentId);
    // The chat becomes held and empty, even if only its load was in flight, and needs no reload
    // since an empty thread is now its current state. A chat neither held nor loading is left
    // alone.
    if (m_chats.hasThread(agentId) || hadLoad) {
        m_chats.setThread(agentId, {}, false);
        m_chats.clearStale(agentId);
    }
}

void StoreDispatcher::onWorkspaceLook(const ServerEvent& event)
{
    if (m_store.m_fixtureLaunch)
        return;
    auto request = payload<LookRequest>(event);
    // Looks draw the server's own pages on this machine; a server elsewhere
    // has no business asking this app for them.
    if (!request || !m_store.isServerOnThisMachine())
        return;
    m_store.m_looks->start(*request);
}

bool StoreDispatcher::acceptEvent(std::optional<qint64> eventId, const QString& agentId)
{
    StoreChats::Chats& chats = m_chats.chats();
    auto chat = chats.find(agentId);
    // An entry alone does not mean the chat is held, since its model is made as soon as a view
    // asks for it.
    const bool held = chat != chats.end() && chat->model->isLoaded();
    return passGate(eventId, agentId, chat, held || m_chats.isLoading(agentId));
}

// Ids must rise strictly. With shownUpTo at 40, event 40 is refused, 41 passes and moves the gate
// to 41, and a late 39 is then refused. An event without an id passes and leaves the gate where it
// is.
bool StoreDispatcher::passGate(std::optional<qint64> eventId, const QString& agentId,
                               StoreChats::Chats::iterator chat, bool tracked)
{
    if (!eventId)
        return true;
    if (chat != m_chats.chats().end() && chat->shownUpTo && *chat->shownUpTo >= *eventId)
        return false;
    if (tracked) {
        // A chat can be loading before it has an entry. Making one may rehash the table and
        // invalidate iterators, so `chat` is taken anew.
        if (chat == m_chats.chats().end())
            chat = m_chats.makeChat(agentId);
        chat->shownUpTo = *eventId;
    }
    return true;
}

void StoreDispatcher::recordChange(const QString& agentId, const QString& messageId, std::optional<qint64> at,
                               Change change)
{
    StoreChats::Loads& loads = m_chats.loads();
    auto load = loads.find(agentId);
    if (load == loads.end())
        return;
    // Changes are kept per message in order of arrival, so an upsert followed by a delta is
    // replayed as the full message and then the added text. They live only as long as the load's
    // entry.
    load->changes[messageId].append(RecordedChange{at, std::move(change)});
}

template <class Edit>
void StoreDispatcher::editMessage(const QString& agentId, const QString& messageId, std::optional<qint64> at, Edit edit,
                              MessageListModel::Edited what)
{
    // The chat is looked up once for the gate and the edit: streamed events
    // come many times a second.
    StoreChats::Chats& chats = m_chats.chats();
    auto chat = chats.find(agentId);
    MessageListModel* model = chat != chats.end() && chat->model->isLoaded() ? chat->model : nullptr;
    const bool loading = m_chats.isLoading(agentId);
    // The iterator must not be used after this call, which may insert into the table. `model`
    // stays valid, being a pointer of its own and not a place in the table.
    if (!passGate(at, agentId, chat, model || loading))
        return;
    if (model) {
        const qsizetype row = model->lastRowOf(messageId);
        // A message the thread does not hold is no error: the gate has moved, and the edit is
        // still recorded below, as the page being read may contain the message.
        if (row >= 0)
            model->editAt(row, edit, what);
    }
    // The edit is moved away here, so this has to come after the model has used it. Testing
    // `loading` first avoids building a Change that recordChange would throw away.
    if (loading)
        recordChange(agentId, messageId, at, Change::change(std::move(edit)));
}

void StoreDispatcher::putMessage(const Message& message, std::optional<qint64> at)
{
    // The edits here and below capture by value, because a recorded one outlives the event's
    // payload.
    editMessage(message.agentId, message.id, at, [message](Message& m) { m = message; },
                MessageListModel::Edited::anything);
}

void StoreDispatcher::appendDelta(const QString& agentId, const QString& messageId, const QString& text,
                              std::optional<qint64> at)
{
    // Appending twice would double the text, so this relies on the gate. If "Hel" gets "lo" from
    // event 12 and event 12 arrives again, the repeat is refused and the text stays "Hello".
    editMessage(agentId, messageId, at, [text](Message& m) { m.text += text; }, MessageListModel::Edited::text);
}

void StoreDispatcher::applyActivity(const QString& agentId, const QString& messageId, const Activity& activity,
                                std::optional<qint64> at)
{
    editMessage(agentId, messageId, at, [activity](Message& m) { m.activity.append(activity); },
                MessageListModel::Edited::activity);
}

void StoreDispatcher::applyPart(const QString& agentId, const QString& messageId, const PlacedPart& part,
                            std::optional<qint64> at)
{
    editMessage(agentId, messageId, at, [part](Message& m) { m.upsertPart(part); },
                MessageListModel::Edited::parts);
}

void StoreDispatcher::applyAnsweredPart(const QString& agentId, const QString& messageId, const QString& promptId,
                                    const PlacedPart& returned)
{
    // The part comes back from answering a prompt and not from the stream, so it has no event id:
    // it is applied whatever the gate says, and later events are still judged by their own ids.
    editMessage(agentId, messageId, std::nullopt,
                [promptId, returned](Message& m) { mergeAnsweredPrompt(m, promptId, returned); },
                MessageListModel::Edited::parts);
}

// Agents missing from `ids` go to the end in their present order, and ids without an agent are
// ignored. For the ids c, a, c and the agents a, b, c, d, the keys are c 0 and a 1 with b and d at
// the maximum, which gives c, a, b, d.
void StoreDispatcher::applyAgentOrder(const QList<QString>& ids)
{
    // An id the server repeats keeps its first position.
    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (!position.contains(ids.at(i)))
            position.insert(ids.at(i), i);
    }

    const QList<Agent>& present = m_store.agents();
    // Sorts row numbers instead of agents, so each agent is copied just once, into its final
    // place.
    QList<qsizetype> order(present.size());
    for (qsizetype i = 0; i < present.size(); ++i)
        order[i] = i;
    auto key = [&](qsizetype row) {
        return position.value(present.at(row).id, std::numeric_limits<qsizetype>::max());
    };
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return key(a) < key(b); });

    QList<Agent> sorted;
    sorted.reserve(present.size());
    for (qsizetype row : order)
        sorted.append(present.at(row));
    // `present` refers to the store's own list, so the sorted copy must be complete before the
    // list is replaced.
    if (m_store.m_agentList->setAgents(std::move(sorted)))
        emit m_store.agentsChanged();
}

} // namespace ostrel
