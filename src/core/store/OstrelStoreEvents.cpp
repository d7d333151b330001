// OstrelStore: the dispatcher of the server's events and the changes that
// chat events make to threads and to chat loads in flight.

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include <QHash>

#include "api/EventStreamParser.h"
#include "store/AgentListModel.h"
#include "store/EventPayloads.h"
#include "store/LookOrders.h"
#include "store/MessageListModel.h"
#include "store/OstrelStore.h"
#include "store/ChatThreads.h"
#include "model/LookRequest.h"

namespace ostrel {

namespace {

// A new kind needs a row in the table of eventKindOf, or its events are ignored as unknown, and a
// case in handleEvent, or they are recognised without effect.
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
    // Built and sorted once, at the first call, so the rows may be written in any order. The array
    // size must match the number of rows: a spare entry would have an empty name and stand for the
    // first kind, agentUpsert.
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
        std::sort(entries.begin(), entries.end());
        return entries;
    }();
    // A view of the name's own characters, so the lookup copies nothing. It is valid only while
    // `name` lives, and nothing of it is returned.
    const std::u16string_view key(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size()));
    auto it = std::lower_bound(table.begin(), table.end(), key,
                               [](const Entry& entry, std::u16string_view k) { return entry.first < k; });
    // lower_bound gives the first name not below the key, which need not be a match. The key
    // "message.d" lands on "message.delta" and is rejected here.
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
    return std::move(decoded).value();
}

} // namespace

void OstrelStore::handleEvent(const ServerEvent& event)
{
    // Unknown names are ignored, so a server may send kinds this app does not know. The events
    // that edit a message pass their id on to the gate in passGate; those that set a single value
    // of the store are applied without it.
    const std::optional<EventKind> kind = eventKindOf(event.name);
    if (!kind)
        return;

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
            assign(m_leadAgentID, lead->leadAgentId, &OstrelStore::leadAgentIDChanged);
        break;
    case EventKind::settings:
        // An event carries no read number: it is always the newest value.
        if (auto settings = payload<ServerSettings>(event))
            m_settingsQueue->receive(*settings, std::nullopt);
        break;
    case EventKind::messageUpsert:
        onMessageUpsert(event);
        break;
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
            assign(m_latestCommit, std::optional<Commit>(*commit), &OstrelStore::latestCommitChanged);
        break;
    case EventKind::backendStatus:
        // The event carries only the backend's part of the workspace, so without a held workspace
        // there is nothing to put it in and it is dropped. Otherwise a copy gets the new part and
        // is assigned as a whole.
        if (auto backend = payload<BackendStatus>(event); backend && m_workspace) {
            WorkspaceInfo workspace = *m_workspace;
            workspace.backend = *backend;
            assign(m_workspace, std::optional<WorkspaceInfo>(workspace), &OstrelStore::workspaceChanged);
        }
        break;
    case EventKind::update:
        if (auto update = payload<UpdateInfo>(event))
            assign(m_update, std::optional<UpdateInfo>(*update), &OstrelStore::updateChanged);
        break;
    case EventKind::health:
        if (auto health = payload<HealthStatus>(event))
            assign(m_health, std::optional<HealthStatus>(*health), &OstrelStore::healthChanged);
        break;
    case EventKind::push:
        onPush(event);
        break;
    case EventKind::usage:
        if (auto report = payload<UsageReport>(event))
            applyUsage(*report);
        break;
    case EventKind::workspaceLook:
        onWorkspaceLook(event);
        break;
    case EventKind::workspaceLookEnd:
        if (auto ended = payload<Ended>(event); ended && m_services.looks)
            m_services.looks->cancel(ended->id);
        break;
    case EventKind::notify:
        if (auto notice = payload<ServerNotice>(event); notice && m_services.notifications)
            m_services.notifications->post(*notice, *this);
        break;
    }
}

void OstrelStore::onAgentUpsert(const ServerEvent& event)
{
    auto agent = payload<Agent>(event);
    if (!agent)
        return;
    // The list is updated before the notifications are told, so what they read from the store is
    // already the agent's new state.
    if (m_agentList->upsert(*agent))
        emit agentsChanged();
    if (m_services.notifications)
        m_services.notifications->withdrawQuestions(*this);
    // The first agent to arrive in a store without a selection is selected, unless the user
    // cleared the selection on purpose.
    if (!m_selectedID && !m_selectionCleared)
        selectAndLoad(agent->id);
}

void OstrelStore::onAgentRemove(const ServerEvent& event)
{
    auto ref = payload<AgentRef>(event);
    if (!ref)
        return;
    const QString& id = ref->id;
    if (m_agentList->removeAll(id))
        emit agentsChanged();
    if (m_services.notifications)
        m_services.notifications->withdrawQuestions(*this);
    // Everything kept under the id goes, including a load still in flight and the unread mark, so
    // a removed agent leaves no state behind.
    forgetThread(id);
    m_loads.remove(id);
    m_stale.remove(id);
    setOlderOnServer(id, false);
    removeUnread(id);
    if (m_selectedID == id) {
        // The agent has already left the list, so the first remaining one is a valid choice. With
        // none remaining, the selection becomes empty.
        const QList<Agent>& remaining = agents();
        selectAndLoad(remaining.isEmpty() ? std::nullopt : std::optional<QString>(remaining.first().id));
    }
}

void OstrelStore::onMessageUpsert(const ServerEvent& event)
{
    auto message = payload<Message>(event);
    if (!message)
        return;
    const QString agentId = message->agentId;

    // A finished reply from the agent or another agent marks the chat unread
    // unless it is on screen; this holds even for an event the gate refuses.
    if ((message->role == MessageRole::agent || message->role == MessageRole::peer)
        && message->status != MessageStatus::streaming && !(m_selectedID == agentId && m_onScreen)) {
        addUnread(agentId);
    }
    if (!acceptEvent(event.id, agentId))
        return;

    // Recorded before the message is moved into the model below, since after that move its
    // contents are gone. This also comes before the test for a held thread, because a chat still
    // on its first load has a record to keep but no rows yet.
    recordChange(agentId, message->id, event.id, Change::put(*message));
    MessageListModel* model = heldThread(agentId);
    if (!model)
        return;
    // A known id is replaced in its row and an unknown one is appended, so a repeated upsert does
    // not add a second row.
    const qsizetype row = model->lastRowOf(message->id);
    if (row >= 0)
        model->replaceAt(row, std::move(*message));
    else
        model->append(std::move(*message));
    // Checked first because a message usually arrives in order. With rows at 5 and 7, an appended
    // 6 breaks the order and causes the sort.
    if (outOfSeqOrder(model->messages()))
        model->sortBySeq();
}

void OstrelStore::onMessageRemove(const ServerEvent& event)
{
    auto removed = payload<Removed>(event);
    // The payload is tested first, so an event that does not decode never reaches the gate or
    // moves its mark.
    if (!removed || !acceptEvent(event.id, removed->agentId))
        return;
    if (MessageListModel* model = heldThread(removed->agentId))
        model->removeAll(removed->id);
    // A load in flight may still bring a page that contains the message, so the removal is
    // recorded for it as well.
    recordChange(removed->agentId, removed->id, event.id, Change::remove());
}

void OstrelStore::onChatCleared(const ServerEvent& event)
{
    auto cleared = payload<Cleared>(event);
    if (!cleared || !acceptEvent(event.id, cleared->agentId))
        return;
    const QString& agentId = cleared->agentId;
    // The load is dropped because its page may predate the clearing and would bring old messages
    // back. Its former presence is remembered: a chat that was only loading gets an empty thread
    // too, while one neither held nor loading is left alone.
    const bool hadLoad = m_loads.remove(agentId);
    if (hasThread(agentId) || hadLoad) {
        setThread(agentId, {}, false);
        m_stale.remove(agentId);
    }
}

void OstrelStore::onPush(const ServerEvent& event)
{
    if (auto push = payload<PushStatus>(event))
        assign(m_push, std::optional<PushStatus>(*push), &OstrelStore::pushChanged);
}

void OstrelStore::onWorkspaceLook(const ServerEvent& event)
{
    if (m_fixtureLaunch)
        return;
    auto request = payload<LookRequest>(event);
    // Looks draw the server's own pages on this machine; a server elsewhere
    // has no business asking this app for them.
    if (!request || !isServerOnThisMachine())
        return;
    m_looks->start(*request);
}

bool OstrelStore::acceptEvent(std::optional<qint64> eventId, const QString& agentId)
{
    auto chat = m_chats.find(agentId);
    // An entry in m_chats is not enough: it may exist with a model that is not loaded yet.
    const bool held = chat != m_chats.end() && chat->model->isLoaded();
    return passGate(eventId, agentId, chat, held || isLoading(agentId));
}

bool OstrelStore::passGate(std::optional<qint64> eventId, const QString& agentId, Chats::iterator chat,
                           bool tracked)
{
    // Changes without an id, such as the one from applyAnsweredPart, do not come from the event
    // stream. They pass and leave the mark where it was.
    if (!eventId)
        return true;
    // Event ids must rise within a chat. With shownUpTo at 41, event 41 or 40 is refused as
    // already applied, and 42 passes and becomes the new mark.
    if (chat != m_chats.end() && chat->shownUpTo && *chat->shownUpTo >= *eventId)
        return false;
    // Only a chat that is held or loading remembers the id. For any other the event passes without
    // a trace, as no rows exist that could show it twice.
    if (tracked) {
        // A chat on its first load may have no entry yet, and the mark needs one to live in. The
        // caller's own iterator is not updated by this.
        if (chat == m_chats.end())
            chat = makeChat(agentId);
        chat->shownUpTo = *eventId;
    }
    return true;
}

void OstrelStore::recordChange(const QString& agentId, const QString& messageId, std::optional<qint64> at,
                               Change change)
{
    auto load = m_loads.find(agentId);
    // Outside a load there is nothing to keep: the change has either reached the held thread
    // already or belongs to a chat that is not followed.
    if (load == m_loads.end())
        return;
    // Changes are kept per message in order of arrival, each with its event id. The order matters
    // because text deltas build on one another.
    load->changes[messageId].append(RecordedChange{at, std::move(change)});
}

template <class Edit>
void OstrelStore::editMessage(const QString& agentId, const QString& messageId, std::optional<qint64> at, Edit edit,
                              MessageListModel::Edited what)
{
    // The chat is looked up once for the gate and the edit: streamed events
    // come many times a second.
    auto chat = m_chats.find(agentId);
    // Null unless the thread is loaded, so a chat that is only loading skips the edit and just
    // records it.
    MessageListModel* model = chat != m_chats.end() && chat->model->isLoaded() ? chat->model : nullptr;
    if (!passGate(at, agentId, chat, model || isLoading(agentId)))
        return;
    if (model) {
        // An edit to a message the thread does not hold is skipped and adds no row. Only
        // onMessageUpsert appends.
        const qsizetype row = model->lastRowOf(messageId);
        if (row >= 0)
            model->editAt(row, edit, what);
    }
    // This is no alternative to the edit above: when a held chat is being reloaded, the shown row
    // changes now and the same edit is recorded for the load.
    if (isLoading(agentId))
        recordChange(agentId, messageId, at, Change::change(std::move(edit)));
}

void OstrelStore::putMessage(const Message& message, std::optional<qint64> at)
{
    // The lambda holds its own copy of the message, as do the edits below with their arguments,
    // because a recorded edit outlives the event that brought it.
    editMessage(message.agentId, message.id, at, [message](Message& m) { m = message; },
                MessageListModel::Edited::anything);
}

void OstrelStore::appendDelta(const QString& agentId, const QString& messageId, const QString& text,
                              std::optional<qint64> at)
{
    // Appending is not repeatable, so this relies on the gate: "Hel" and "lo" give "Hello", but
    // the same delta applied twice would give "Hellolo".
    editMessage(agentId, messageId, at, [text](Message& m) { m.text += text; }, MessageListModel::Edited::text);
}

void OstrelStore::applyActivity(const QString& agentId, const QString& messageId, const Activity& activity,
                                std::optional<qint64> at)
{
    editMessage(agentId, messageId, at, [activity](Message& m) { m.activity.append(activity); },
                MessageListModel::Edited::activity);
}

void OstrelStore::applyPart(const QString& agentId, const QString& messageId, const PlacedPart& part,
                            std::optional<qint64> at)
{
    editMessage(agentId, messageId, at, [part](Message& m) { m.upsertPart(part); },
                MessageListModel::Edited::parts);
}

void OstrelStore::applyAnsweredPart(const QString& agentId, const QString& messageId, const QString& promptId,
                                    const PlacedPart& returned)
{
    // No event id is given, so the gate lets the change through and later events are still judged
    // by the last id from the stream.
    editMessage(agentId, messageId, std::nullopt,
                [promptId, returned](Message& m) { mergeAnsweredPrompt(m, promptId, returned); },
                MessageListModel::Edited::parts);
}

void OstrelStore::applyAgentOrder(const QList<QString>& ids)
{
    // An id the server repeats keeps its first position.
    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (!position.contains(ids.at(i)))
            position.insert(ids.at(i), i);
    }

    const QList<Agent>& present = agents();
    QList<qsizetype> order(present.size());
    for (qsizetype i = 0; i < present.size(); ++i)
        order[i] = i;
    // An agent the server did not list sorts behind all listed ones. With ids b, a, b and agents
    // a, c, b, the positions are b 0 and a 1, c gets the maximum, and the result is b, a, c.
    auto key = [&](qsizetype row) {
        return position.value(present.at(row).id, std::numeric_limits<qsizetype>::max());
    };
    // The sort must be stable: unlisted agents share one key and would otherwise change places
    // among themselves. Listed ids without an agent here have no effect.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return key(a) < key(b); });

    QList<Agent> sorted;
    sorted.reserve(present.size());
    for (qsizetype row : order)
        sorted.append(present.at(row));
    if (m_agentList->setAgents(std::move(sorted)))
        emit agentsChanged();
}

void OstrelStore::applyUsage(const UsageReport& report)
{
    auto take = [&] {
        assign(m_usageReport, std::optional<UsageReport>(report), &OstrelStore::usageReportChanged);
    };
    if (!m_usageReport) {
        // Nothing held: a report of a boot already replaced once is stale.
        if (report.boot && m_usageBootBefore == report.boot)
            return;
        take();
        return;
    }
    const UsageReport& held = *m_usageReport;
    if (report.boot == held.boot) {
        // Within one boot a lower number is an older report: with 8 held, 7 is dropped, while 8 or
        // 9 is taken. If either side has no number they cannot be compared, and the newcomer wins.
        if (report.seq && held.seq && *report.seq < *held.seq)
            return;
        take();
        return;
    }
    if (!report.boot) {
        // Read before take(), which replaces the report that `held` refers to; afterwards the old
        // boot would be lost.
        m_usageBootBefore = held.boot;
        take();
        return;
    }
    // Another boot normally means a restarted server, but a late report of the boot just replaced
    // must not win. After boot A gave way to B, a report from A stops here, while one from C is
    // taken and B becomes the boot to refuse.
    if (m_usageBootBefore == report.boot)
        return;
    m_usageBootBefore = held.boot;
    take();
}

} // namespace ostrel
