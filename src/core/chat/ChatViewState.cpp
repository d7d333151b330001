/*
 * Keeps a chat pane's message window and scroll position in step with its thread, and passes row
 * actions on to the store. Thread changes enter through threadUpdated, which refreshes the marks
 * and the search and follows the end while the pane is pinned. Geometry reports decide the pin,
 * except during a jump (m_leaving) or while earlier rows are put in (m_holding). m_jumps and
 * m_holds are counters that delayed work compares with its own token, to see whether something
 * newer took over. A jump first widens the window to hold its row, then asks for the scroll and
 * settles later.
 */
#include "chat/ChatViewState.h"

#include <QTimer>

#include "common/Following.h"
#include "platform/Scheduler.h"
#include "store/ChatComposer.h"
#include "store/MessageActions.h"
#include "store/OstrelStore.h"
#include "store/StoreChats.h"
#include "window/AppUI.h"
#include "settings/ViewServices.h"

using namespace std::chrono_literals;

namespace ostrel {

namespace {

// How long a jump keeps geometry reports from touching the pin before it is judged afresh.
constexpr auto jumpSettles = 450ms;
constexpr auto flashLasts = 1100ms;

} // namespace

// The search receives this object while it is still being built, which works because its
// constructor only sets the parent and keeps the reference.
ChatViewState::ChatViewState(QObject* parent)
    : QObject(parent), m_window(new ChatWindowModel(this)), m_search(new ChatSearchState(*this)),
      m_map(new MessageMapState(this))
{
    // Deltas reach the rows at most once per drawn frame.
    m_window->setPaced(true);
}

ChatViewState::~ChatViewState()
{
    // The search of a chat that leaves the screen closes with it.
    if (m_ui && !m_agentId.isEmpty() && m_ui->searching() == m_agentId)
        m_ui->setSearching(QString());
}

void ChatViewState::setServices(ViewServices* services)
{
    m_services = services;
    m_map->setPreviews(services ? services->parts().previews : nullptr);
}

Scheduler* ChatViewState::scheduler() const
{
    return m_services ? m_services->parts().scheduler : nullptr;
}

void ChatViewState::setStore(OstrelStore* store)
{
    if (m_store == store)
        return;
    m_store = store;
    // Bound before the signal, so listeners already read the new store's agent and thread.
    bindStore();
    emit storeChanged();
}

void ChatViewState::setUi(AppUI* ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    emit uiChanged();
    m_search->followUi();
}

void ChatViewState::setAgentId(const QString& agentId)
{
    if (m_agentId == agentId)
        return;
    m_agentId = agentId;
    bindStore();
    emit agentIdChanged();
}

void ChatViewState::bindStore()
{
    follow(m_storeConnections, m_store.data(), [this](OstrelStore* store) {
        return Connections{
            connect(store, &OstrelStore::agentsChanged, this, &ChatViewState::refreshAgent),
            connect(store, &OstrelStore::leadAgentIDChanged, this, &ChatViewState::agentChanged),
            connect(store->chats(), &StoreChats::olderOnServerChanged, this, &ChatViewState::windowChanged),
        };
    });
    // The agent comes before the thread, so whoever reacts to the thread's signals, for example by
    // asking emptyNoteShown, sees the right agent kind.
    refreshAgent();
    bindThread();
}

void ChatViewState::refreshAgent()
{
    Agent next;
    // An agent the store does not know becomes a default Agent, the same as having no store or no
    // id.
    if (m_store && !m_agentId.isEmpty())
        next = m_store->findAgent(m_agentId).value_or(Agent{});
    // agentsChanged also arrives for other agents; those end here without a signal.
    if (next == m_agent)
        return;
    m_agent = next;
    emit agentChanged();
    // setupShown reads the agent's kind along with the window, so a changed agent announces both.
    emit windowChanged();
}

void ChatViewState::bindThread()
{
    m_thread = m_store && !m_agentId.isEmpty() ? m_store->chats()->thread(m_agentId) : nullptr;
    m_window->setThread(m_thread);
    follow(m_threadConnections, m_thread.data(), [this](MessageListModel* thread) {
        const auto changed = [this] { threadUpdated(); };
        return Connections{
            connect(thread, &MessageListModel::countChanged, this, changed),
            connect(thread, &MessageListModel::loadedChanged, this, changed),
            connect(thread, &QAbstractItemModel::modelReset, this, changed),
            connect(thread, &QAbstractItemModel::layoutChanged, this, changed),
            connect(thread, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& first, const QModelIndex& last) {
                        // A streamed delta changes the last row: it only matters to the marks
                        // while the last mark waits for its reply, and to the search once the
                        // reply settles.
                        const int n = m_thread->count();
                        // m_settled must already be false for a delta to be skipped: the first
                        // streaming change after a settled state has to pass so that threadUpdated
                        // can flip it. The change that ends the reply passes as well, since its
                        // status is no longer streaming.
                        if (first.row() == n - 1 && last.row() == n - 1 && !m_settled && !m_map->waitsForReply()
                            && m_thread->messages().last().status == MessageStatus::streaming)
                            return;
                        threadUpdated();
                    }),
        };
    });
    // A thread that is already filled may send no signal of its own, so its present state is taken
    // in once here.
    threadUpdated();
}

QList<Message> ChatViewState::threadMessages() const
{
    return m_thread ? m_thread->messages() : QList<Message>();
}

bool ChatViewState::loaded() const
{
    return m_thread && m_thread->isLoaded();
}

int ChatViewState::messageCount() const
{
    return m_thread ? m_thread->count() : 0;
}

QString ChatViewState::newestId() const
{
    return m_newest;
}

void ChatViewState::threadUpdated()
{
    const QList<Message> empty;
    const QList<Message>& thread = m_thread ? m_thread->messages() : empty;
    const QString newest = thread.isEmpty() ? QString() : thread.last().id;
    // An empty thread counts as settled. This flag and m_newest are set before anything is emitted
    // and before the search refreshes, since its key is built from both.
    m_settled = thread.isEmpty() || thread.last().status != MessageStatus::streaming;
    const bool newestMoved = newest != m_newest;
    m_newest = newest;
    emit threadChanged();
    emit windowChanged();
    m_map->update(threadMessages(), m_pinned, m_visible);
    // Only a new last id resets the window and scrolls from here. A reply that grows keeps its id,
    // and its added height comes in through reportGeometry instead.
    if (newestMoved && follows()) {
        setFrom(std::nullopt);
        emit scrollToEndRequested();
    }
    m_search->refresh();
}

void ChatViewState::refreshCurrentMark()
{
    m_map->updateCurrent(threadMessages(), m_pinned, m_visible);
}

bool ChatViewState::earlierOffered() const
{
    // Earlier messages can be loaded but above the window, or still be on the server; either is
    // enough.
    return loaded() && messageCount() > 0
           && (m_window->start() > 0 || (m_store && m_store->chats()->olderOnServer().contains(m_agentId)));
}

bool ChatViewState::setupShown() const
{
    // The setup texts wait for the true beginning of the chat: no loaded row above the window and
    // nothing older on the server.
    return m_agent.kind == AgentKind::mcp && m_window->start() == 0
           && !(m_store && m_store->chats()->olderOnServer().contains(m_agentId));
}

bool ChatViewState::emptyNoteShown() const
{
    return loaded() && messageCount() == 0 && m_agent.kind != AgentKind::mcp;
}

QString ChatViewState::emptyNote() const
{
    if (!m_store)
        return chatrules::emptyChatNote(m_agent, {}, std::nullopt);
    return chatrules::emptyChatNote(m_agent, m_store->agents(), m_store->leadAgentID());
}

QStringList ChatViewState::setupTexts() const
{
    return chatrules::externalSetupTexts(m_agent.name, m_agent.mcpUrl.has_value());
}

// ---- following the end ---------------------------------------------------------------

bool ChatViewState::follows() const
{
    // A drag, a jump or a hold suspends following without clearing the pin, so following resumes
    // when they end if the pin is still set.
    return m_pinned && !m_dragging && !m_leaving && !m_holding;
}

void ChatViewState::setPinned(bool pinned)
{
    if (m_pinned == pinned)
        return;
    // Pinning again does not unfreeze the window's start; goToNewest does that itself, and
    // otherwise the next new message does it in threadUpdated.
    m_pinned = pinned;
    // Reading older messages freezes the window's start, so messages that
    // arrive meanwhile do not shift it.
    if (!pinned && !m_window->from()) {
        const QList<Message> thread = threadMessages();
        // Were windowSize 50, a thread of 120 would freeze at row 70 and one of 30 at row 0. The
        // row's seq is kept rather than its index, which would shift when older rows are put in
        // above.
        if (!thread.isEmpty())
            setFrom(thread.at(std::max<qsizetype>(thread.size() - chatrules::windowSize, 0)).seq);
    }
    emit pinnedChanged();
    refreshCurrentMark();
}

void ChatViewState::setFrom(std::optional<qint64> from)
{
    if (m_window->from() == from)
        return;
    m_window->setFrom(from);
    emit windowChanged();
}

void ChatViewState::setLeaving(bool leaving)
{
    if (m_leaving == leaving)
        return;
    m_leaving = leaving;
    emit leavingChanged();
}

void ChatViewState::setLoadingEarlier(bool loading)
{
    if (m_loadingEarlier == loading)
        return;
    m_loadingEarlier = loading;
    emit loadingEarlierChanged();
}

void ChatViewState::reportGeometry(double contentHeight, double viewHeight, double scrolled, bool dragging)
{
    const chatrules::Extent before = m_extent;
    // Stored even when the report is otherwise ignored, because the end of a jump judges the pin
    // by the latest extent.
    m_extent = {contentHeight, viewHeight, scrolled};
    m_dragging = dragging;
    if (m_holding || m_leaving)
        return;
    const chatrules::Follow follow = chatrules::geometryChanged(before, m_extent, m_pinned, follows(), dragging);
    // m_dragging is updated before this point, so follows() already reflects the drag being
    // reported.
    setPinned(follow.pinned);
    if (follow.scrollToEnd)
        emit scrollToEndRequested();
}

void ChatViewState::userScrolled()
{
    // The user's own scrolling wins over a running jump or hold. The pin is left to the next
    // geometry report.
    cancelJumps();
    if (m_holding) {
        m_holding = false;
        // A release still pending from showEarlier now finds a different count and does nothing.
        ++m_holds;
        emit releaseRequested();
    }
}

void ChatViewState::reportVisibleRows(const QStringList& ids)
{
    if (ids == m_visible)
        return;
    m_visible = ids;
    refreshCurrentMark();
}

void ChatViewState::cancelJumps()
{
    // Invalidates the settling timer and the match chase of any earlier jump. Callers that start a
    // new jump must read m_jumps after this call, or their own token would be stale.
    ++m_jumps;
    setLeaving(false);
}

void ChatViewState::goToNewest()
{
    cancelJumps();
    m_holding = false;
    ++m_holds;
    emit releaseRequested();
    // Pinned before the start is cleared, and the scroll is asked for last, so that it aims at the
    // end of the final window.
    setPinned(true);
    setFrom(std::nullopt);
    emit scrollToEndRequested();
}

// Unlike goToNewest this leaves the window's start alone; a message that arrives as the newest
// resets it in threadUpdated.
void ChatViewState::followAfterSend()
{
    cancelJumps();
    m_holding = false;
    ++m_holds;
    emit releaseRequested();
    setPinned(true);
    emit scrollToEndRequested();
}

// ---- earlier messages ------------------------------------------------------------------

void ChatViewState::showEarlier()
{
    const QList<Message> thread = threadMessages();
    if (m_loadingEarlier || thread.isEmpty())
        return;
    // The top row as it is now, before unpinning can set the window's start, is the one the list
    // must hold still while rows go in above it.
    const QString firstId = thread.at(chatrules::windowStart(thread, m_window->from())).id;
    const qint64 token = ++m_holds;
    cancelJumps();
    // Comes before the next start is worked out: unpinning freezes a floating window, which gives
    // the step back a fixed seq to count from.
    setPinned(false);
    m_holding = true;
    emit holdRequested(firstId);
    const std::optional<qint64> next = chatrules::earlierWindowStart(thread, m_window->from());
    if (!next) {
        // Every loaded message, and the page about to come, falls inside the window.
        setFrom(0);
        // Blocks further calls of showEarlier until loadEarlierPage clears it. On this path the
        // hold lasts until the page has come or failed, not just one turn of the event loop.
        setLoadingEarlier(true);
        loadEarlierPage(QPointer<ChatViewState>(this), token, firstId);
        return;
    }
    setFrom(next);
    // The list keeps the row in place as the rows above it are laid out,
    // then lets go.
    QTimer::singleShot(0, this, [this, token] {
        if (m_holds != token)
            return;
        m_holding = false;
        emit releaseRequested();
    });
}

QCoro::Task<> ChatViewState::loadEarlierPage(QPointer<ChatViewState> self, qint64 token, QString firstId)
{
    Q_UNUSED(firstId);
    // Store and agent id are copied to the coroutine before the wait, during which the pane may be
    // destroyed or given another chat.
    QPointer<OstrelStore> store = self->m_store;
    const QString agentId = self->m_agentId;
    std::optional<OstrelError> failure = store ? co_await store->chats()->loadEarlier(agentId) : OstrelError::notConnected();
    if (!self)
        co_return;
    if (failure)
        self->setChatError(failure->message);
    // The loading flag ends whatever happened meanwhile, but the hold is released only if no
    // scroll, jump to the newest or later hold replaced it.
    self->setLoadingEarlier(false);
    if (self->m_holds == token) {
        self->m_holding = false;
        emit self->releaseRequested();
    }
}

void ChatViewState::setChatError(const QString& sentence)
{
    if (m_store)
        m_store->composer()->setChatError(m_agentId, sentence);
}

// ---- jumps ------------------------------------------------------------------------------

bool ChatViewState::revealInWindow(const QString& id)
{
    const std::optional<qint64> next = chatrules::windowStartIncluding(threadMessages(), m_window->from(), id);
    if (next == m_window->from())
        return false;
    // While pinned, the next message to arrive would send the window back to the end and drop the
    // revealed row.
    setPinned(false);
    setFrom(next);
    return true;
}

void ChatViewState::requestJump(const QString& id, Anchor anchor, double place, bool animated)
{
    // A row outside the window has no index and gets no jump, so revealInWindow has to run first.
    const int row = m_window->rowOf(id);
    if (row >= 0)
        emit jumpRequested(row, anchor, place, animated);
}

void ChatViewState::finishJumpLater(qint64 token)
{
    QPointer<ChatViewState> self(this);
    Scheduler* scheduler = this->scheduler();
    if (!scheduler)
        return;
    scheduler->after(jumpSettles, this, [self, token] {
        // A newer jump changes the token, and a scroll by the user also ends m_leaving; in both
        // cases the pin is no longer this jump's to set.
        if (!self || self->m_jumps != token || !self->m_leaving)
            return;
        self->setLeaving(false);
        // Landing near the end resumes following; landing elsewhere leaves the reader in place.
        self->setPinned(self->m_extent.nearEnd());
    });
}

void ChatViewState::jumpToMessage(const QString& id, Anchor anchor, bool flash)
{
    cancelJumps();
    m_holding = false;
    emit releaseRequested();
    // Set before the window is widened, so the geometry reports this causes cannot change the pin.
    setLeaving(true);
    const qint64 token = m_jumps;
    if (revealInWindow(id))
        setPinned(false);
    // The flash argument also decides whether the scroll is animated.
    requestJump(id, anchor, 0, flash);
    if (flash)
        this->flash(id);
    finishJumpLater(token);
}

void ChatViewState::flash(const QString& id)
{
    if (m_flashing != id) {
        m_flashing = id;
        emit flashingChanged();
    }
    QPointer<ChatViewState> self(this);
    Scheduler* scheduler = this->scheduler();
    if (!scheduler)
        return;
    scheduler->after(flashLasts, this, [self, id] {
        // With row A flashed at 0 ms and row B at 500 ms, A's timer at 1100 ms finds B and leaves
        // it; B's own ends it at 1600 ms.
        if (self && self->m_flashing == id) {
            self->m_flashing.clear();
            emit self->flashingChanged();
        }
    });
}

// ---- search matches ----------------------------------------------------------------------

void ChatViewState::showMatch(const SearchMatch& found)
{
    cancelJumps();
    m_holding = false;
    emit releaseRequested();
    setLeaving(true);
    // Unpinned at once, as older messages may have to load first and new arrivals must not pull
    // the view to the end meanwhile.
    setPinned(false);
    chaseMatch(QPointer<ChatViewState>(this), m_jumps, found);
}

QCoro::Task<> ChatViewState::chaseMatch(QPointer<ChatViewState> self, qint64 token, SearchMatch found)
{
    // The captured references point to parameters kept in the coroutine's frame, so they hold for
    // as long as it runs.
    const auto holds = [&] {
        const QList<Message> thread = self->threadMessages();
        return std::any_of(thread.begin(), thread.end(), [&](const Message& m) { return m.id == found.id; });
    };
    // The server can find messages older than those loaded here; the match's seq tells how far
    // back to load.
    if (!holds() && self->m_store) {
        QPointer<OstrelStore> store = self->m_store;
        const QString agentId = self->m_agentId;
        std::optional<OstrelError> failure = co_await store->chats()->loadMessagesBefore(agentId, found.seq);
        if (!self)
            co_return;
        // A failed load does not stop the chase: with no row to be found the jump request does
        // nothing, and finishJumpLater still gets to end the leaving state.
        if (failure)
            self->setChatError(failure->message);
    }
    // The token catches a newer jump or a scroll by the user. A changed or cleared search result
    // leaves m_jumps as it is, so the match is compared too.
    if (self->m_jumps != token || self->m_search->match() != found.id)
        co_return;
    self->revealInWindow(found.id);
    double place = 0;
    // Read from the thread after the load, since the match carries an id and a seq but its place
    // depends on the message's text.
    for (const Message& m : self->threadMessages()) {
        if (m.id == found.id)
            place = self->m_search->matchPlace(m);
    }
    self->requestJump(found.id, Anchor::Place, place, false);
    self->finishJumpLater(token);
}

// ---- rows --------------------------------------------------------------------------------

RowActions ChatViewState::rowActions(const Message& message) const
{
    // Only messages not yet sent on, waiting or queued, ask the store for a removal question;
    // others pass an empty one.
    const bool held = message.status == MessageStatus::waiting || message.status == MessageStatus::queued;
    const QString question = held && m_store ? m_store->messageActions()->removalQuestion(message) : QString();
    return chatrules::rowActions(message, m_newest, m_agent, question);
}

void ChatViewState::retry(const Message& message)
{
    // Pinned before the store acts, so that whatever the retry adds to the thread is followed from
    // the start.
    followAfterSend();
    if (m_store)
        m_store->messageActions()->retryMessage(message);
}

void ChatViewState::resend(const Message& message)
{
    if (m_store)
        m_store->messageActions()->resendMessage(message);
}

void ChatViewState::cancel(const Message& message)
{
    if (m_store)
        m_store->messageActions()->takeBackQueued(message);
    if (m_ui)
        m_ui->requestMessageFocus();
}

void ChatViewState::edit(const Message& message)
{
    if (m_store)
        m_store->messageActions()->editQueued(message);
    if (m_ui)
        m_ui->requestMessageFocus();
}

void ChatViewState::sendNow(const Message& message)
{
    if (m_store)
        m_store->messageActions()->sendNow(message);
}

void ChatViewState::reply(const Message& message)
{
    if (m_store) {
        Quote quote;
        quote.id = message.id;
        quote.role = message.role;
        quote.fromAgentId = message.fromAgentId;
        quote.text = message.text;
        // The quote carries the message's whole text, not a selected part.
        quote.excerpt = false;
        m_store->composer()->setQuote(m_agentId, quote);
    }
    if (m_ui)
        m_ui->requestMessageFocus();
}

void ChatViewState::sendSuggestion(const QString& text)
{
    // The pin is enough here: once the sent message is the newest, threadUpdated scrolls to it,
    // unless a drag, jump or hold is on.
    setPinned(true);
    if (m_store)
        m_store->composer()->sendText(text, m_agentId);
}

void ChatViewState::acceptDrop(const QList<QUrl>& urls)
{
    QList<QUrl> files;
    for (const QUrl& url : urls) {
        // Addresses that are not local files are dropped one by one, so two files and a web
        // address attach the two files, and a web address alone attaches nothing.
        if (url.isLocalFile())
            files.append(url);
    }
    if (!files.isEmpty() && m_store)
        m_store->composer()->attachLocalFiles(files, m_agentId);
}

} // namespace ostrel
