/*
 * Holds the agents' message threads, the selection, the unread marks and the loads that fill the
 * threads. Selecting an agent calls loadChat, which records a ChatLoad under a new token and lets
 * fetchMessagesSince read from the server; the page is then merged with the held messages and
 * written through setThread. A reconnect drops the running loads and marks loaded threads stale,
 * so that selecting them reads again. Because the object, the load or the connection may change
 * during a wait, results are checked against them before they are applied.
 */
#include "store/StoreChats.h"

#include <algorithm>

#include <QPointer>
#include <QQmlEngine>

#include "api/OstrelClient.h"
#include "settings/Defaults.h"
#include "store/ChatThreads.h"

namespace ostrel {

StoreChats::StoreChats(const StoreContext& context, QString scope, QObject* parent)
    : QObject(parent), m_context(context), m_scope(std::move(scope))
{
}

// ---- observed --------------------------------------------------------------

QStringList StoreChats::olderOnServerList() const
{
    QStringList out(m_olderOnServer.begin(), m_olderOnServer.end());
    out.sort();
    return out;
}

QStringList StoreChats::unreadList() const
{
    QStringList out(m_unread.begin(), m_unread.end());
    out.sort();
    return out;
}

void StoreChats::setSelectedID(std::optional<QString> id)
{
    if (m_selectedID == id)
        return;
    m_selectedID = std::move(id);
    emit selectedIDChanged();
}

void StoreChats::setOlderOnServer(const QString& agentId, bool olderOnServer)
{
    if (m_olderOnServer.contains(agentId) == olderOnServer)
        return;
    if (olderOnServer)
        m_olderOnServer.insert(agentId);
    else
        m_olderOnServer.remove(agentId);
    emit olderOnServerChanged();
}

void StoreChats::addUnread(const QString& agentId)
{
    if (m_unread.contains(agentId))
        return;
    m_unread.insert(agentId);
    emit unreadChanged();
}

void StoreChats::removeUnread(const QString& agentId)
{
    if (m_unread.remove(agentId))
        emit unreadChanged();
}

// ---- threads -----------------------------------------------------------------

StoreChats::Chats::iterator StoreChats::makeChat(const QString& agentId)
{
    auto* model = new MessageListModel(agentId, this);
    // Handed to views through a call: the views must never collect it.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return m_chats.insert(agentId, Chat{model, std::nullopt});
}

// Gives a model even before anything is loaded, so views can hold it early. Forgetting a thread
// unloads its model but keeps the entry, so the pointer stays good while this object lives.
MessageListModel* StoreChats::thread(const QString& agentId)
{
    auto it = m_chats.find(agentId);
    if (it == m_chats.end())
        it = makeChat(agentId);
    return it->model;
}

MessageListModel* StoreChats::heldThread(const QString& agentId) const
{
    auto it = m_chats.constFind(agentId);
    return it != m_chats.constEnd() && it->model->isLoaded() ? it->model : nullptr;
}

QList<Message> StoreChats::threadMessages(const QString& agentId) const
{
    if (MessageListModel* model = heldThread(agentId))
        return model->messages();
    return {};
}

void StoreChats::forgetThread(const QString& agentId)
{
    auto it = m_chats.find(agentId);
    if (it == m_chats.end())
        return;
    it->model->unload();
    it->shownUpTo.reset();
}

std::optional<qint64> StoreChats::shownUpTo(const QString& agentId) const
{
    auto it = m_chats.constFind(agentId);
    return it == m_chats.constEnd() ? std::nullopt : it->shownUpTo;
}

void StoreChats::setThread(const QString& agentId, QList<Message> messages, bool olderOnServer)
{
    thread(agentId)->setMessages(std::move(messages));
    setOlderOnServer(agentId, olderOnServer);
}

void StoreChats::applyEarlierPage(const MessagePage& page, const QString& agentId)
{
    // With no merged result the thread and its older-messages mark stay as they are. Unlike
    // mergePage, this leaves m_stale and shownUpTo alone.
    if (auto merged = prependEarlierPage(page.messages, page.more, threadMessages(agentId)))
        setThread(agentId, std::move(merged->messages), merged->olderOnServer);
}

void StoreChats::mergePage(const QString& agentId, const MessagePage& page, std::optional<qint64> since,
                           const RecordedChanges& changes)
{
    MergedThread merged =
        ostrel::mergePage(page, threadMessages(agentId), m_olderOnServer.contains(agentId), since, changes);
    setThread(agentId, std::move(merged.messages), merged.olderOnServer);
    m_stale.remove(agentId);
    if (page.event) {
        std::optional<qint64>& shown = m_chats[agentId].shownUpTo; // made by setThread
        // The mark moves forward only: with 40 held, a page at event 37 leaves 40; with none held
        // it becomes 37.
        shown = std::max(shown.value_or(*page.event), *page.event);
    }
}

// ---- the store's life --------------------------------------------------------

void StoreChats::forgetAgent(const QString& agentId)
{
    forgetThread(agentId);
    // A read still out then finds no entry under its token and drops its page, so it cannot fill
    // the thread again.
    m_loads.remove(agentId);
    m_stale.remove(agentId);
    setOlderOnServer(agentId, false);
    removeUnread(agentId);
}

void StoreChats::handleReconnect()
{
    // Reads begun on the old connection lose their entries and so their effect. Loaded messages
    // stay in place but are marked stale, which makes selectAgent and selectAndLoad read them
    // again.
    m_loads.clear();
    m_stale.clear();
    for (auto it = m_chats.begin(); it != m_chats.end(); ++it) {
        it->shownUpTo.reset();
        if (it->model->isLoaded())
            m_stale.insert(it.key());
    }
}

void StoreChats::forgetAll()
{
    for (const Chat& chat : std::as_const(m_chats))
        chat.model->unload();
    if (!m_olderOnServer.isEmpty()) {
        m_olderOnServer.clear();
        emit olderOnServerChanged();
    }
    if (!m_unread.isEmpty()) {
        m_unread.clear();
        emit unreadChanged();
    }
    m_stale.clear();
}

void StoreChats::keepAgents(const AppInfo& info)
{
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
    // intersect can only shrink the set, so an unchanged size means unchanged content and no
    // signal.
    const qsizetype olderBefore = m_olderOnServer.size();
    m_olderOnServer.intersect(ids);
    if (m_olderOnServer.size() != olderBefore)
        emit olderOnServerChanged();

    // An explicitly emptied selection holds until selectAgent is given an id.
    if (m_selectionCleared)
        return;
    // The stored id is looked up only when nothing is selected. If the candidate is gone, the
    // choice falls to the lead agent, then the first, then none. This does not write the stored
    // id, so a fallback does not replace the saved choice.
    std::optional<QString> candidate = m_selectedID;
    if (!candidate)
        candidate = m_context.services().defaults->get<QString>(storeDefaultsKey(StoreDefault::selectedAgent, m_scope));
    if (candidate && ids.contains(*candidate))
        setSelectedID(candidate);
    else if (info.leadAgentId)
        setSelectedID(info.leadAgentId);
    else if (!info.agents.isEmpty())
        setSelectedID(info.agents.first().id);
    else
        setSelectedID(std::nullopt);
}

// ---- selection and loads -------------------------------------------------------

void StoreChats::selectAgent(std::optional<QString> agentId)
{
    // Set before the early returns, so that clearing an already empty selection still keeps
    // keepAgents from choosing an agent.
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
    m_context.services().defaults->setValue(storeDefaultsKey(StoreDefault::selectedAgent, m_scope), *agentId);
    // A switch reads again even when the thread is held, unless a load is already running. QCoro
    // tasks start at once and run on after the returned task is dropped, so no await is needed.
    loadChat(*agentId, false);
}

// Unlike selectAgent, this leaves the stored id, the unread marks and m_selectionCleared as they
// are.
void StoreChats::selectAndLoad(std::optional<QString> agentId)
{
    setSelectedID(agentId);
    if (agentId && (!hasThread(*agentId) || m_stale.contains(*agentId)))
        loadChat(*agentId, false);
}

QCoro::Task<> StoreChats::loadChat(QString agentId, bool force)
{
    if (!force) {
        auto running = m_loads.constFind(agentId);
        if (running != m_loads.constEnd() && running->task) {
            // The copy keeps the Completion alive while waiting, as the entry in m_loads may be
            // erased first.
            auto task = running->task;
            co_await *task;
            co_return;
        }
    }
    ChatLoad load;
    // A forced load takes the place of a running one: with tokens 4 and then 5, the read of load 4
    // finds 5 in the entry and discards its page, while callers who joined 4 still wait just for
    // 4.
    load.token = ++m_loadsStarted;
    load.generation = m_context.connection();
    if (MessageListModel* model = heldThread(agentId); model && !model->messages().isEmpty())
        load.since = model->messages().first().seq;
    auto done = std::make_shared<Completion>();
    load.task = done;
    const std::optional<qint64> since = load.since;
    const qint64 token = load.token;
    // The entry must be in place before the fetch starts, because the fetch looks itself up there
    // when it ends, and without a client it ends inside the call.
    m_loads.insert(agentId, std::move(load));
    fetchMessagesSince(QPointer<StoreChats>(this), agentId, since, token, done);
    co_await *done;
}

QCoro::Task<> StoreChats::fetchMessagesSince(QPointer<StoreChats> self, QString agentId,
                                             std::optional<qint64> since, qint64 token,
                                             std::shared_ptr<Completion> done)
{
    // Whoever joined the load waits for this, whatever becomes of the result.
    struct Finish {
        std::shared_ptr<Completion> done;
        ~Finish() { done->complete(); }
    } finish{done};

    std::optional<MessagePage> page;
    if (OstrelClient* client = self->m_context.client()) {
        auto read = co_await client->fetchMessages(agentId, std::nullopt, since);
        if (read)
            page = std::move(read).value();
    }
    if (!self)
        co_return;
    // During the wait the entry may have been removed or replaced, or the connection may have
    // changed; in each case the page is discarded.
    auto it = self->m_loads.find(agentId);
    if (it == self->m_loads.end() || it->token != token || it->generation != self->m_context.connection())
        co_return;
    ChatLoad load = std::move(*it);
    self->m_loads.erase(it);
    // A failed read leaves a held thread and its stale mark alone, so the next selection tries
    // again. finish completes on return, so joined callers resume after the merge.
    if (page)
        self->mergePage(agentId, *page, load.since, load.changes);
    else if (!self->hasThread(agentId))
        self->forgetThread(agentId);
}

// ---- paging back -------------------------------------------------------------------

QCoro::Task<std::optional<OstrelError>> StoreChats::loadEarlier(QString agentId)
{
    const QList<Message> loaded = threadMessages(agentId);
    if (loaded.isEmpty())
        co_return std::nullopt;
    co_return co_await applyPageBefore(agentId, loaded.first().seq, std::nullopt);
}

QCoro::Task<std::optional<OstrelError>> StoreChats::loadMessagesBefore(QString agentId, qint64 seq)
{
    co_return co_await applyPageBefore(agentId, std::nullopt, seq);
}

QCoro::Task<std::optional<OstrelError>> StoreChats::applyPageBefore(QString agentId, std::optional<qint64> before,
                                                                     std::optional<qint64> since)
{
    // Taken before the wait, to compare afterwards. A page dropped because the connection changed
    // or this object is gone still returns nullopt, which therefore means no request error, not
    // that messages were added.
    const qint64 connection = m_context.connection();
    OstrelClient* client = m_context.client();
    if (!client)
        co_return OstrelError::notConnected();
    QPointer<StoreChats> self(this);
    auto page = co_await client->fetchMessages(agentId, before, since);
    if (!page)
        co_return page.error();
    // A page read on an older connection may miss what its events changed.
    if (self && self->m_context.connection() == connection)
        self->applyEarlierPage(*page, agentId);
    co_return std::nullopt;
}

} // namespace ostrel
