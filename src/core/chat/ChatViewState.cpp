#include "chat/ChatViewState.h"

#include <memory>

#include <QTimer>

#include "chat/ChatSearch.h"
#include "model/TimeTexts.h"
#include "platform/OffThread.h"
#include "platform/Scheduler.h"
#include "window/AppUI.h"
#include "store/ChatComposer.h"
#include "store/Completion.h"
#include "store/MessageActions.h"
#include "store/OstrelStore.h"
#include "store/ServerDataOperations.h"

using namespace std::chrono_literals;

namespace ostrel {

namespace {

constexpr auto searchPause = 200ms;
constexpr auto jumpSettles = 450ms;
constexpr auto flashLasts = 1100ms;

// Resumes after `delay` on the views' clock.
QCoro::Task<> pause(std::chrono::milliseconds delay)
{
    auto done = std::make_shared<Completion>();
    Scheduler::views().after(delay, nullptr, [done] { done->complete(); });
    co_await *done;
}

} // namespace

ChatViewState::ChatViewState(QObject* parent) : QObject(parent), m_window(new ChatWindowModel(this)) {}

ChatViewState::~ChatViewState()
{
    // The search of a chat that leaves the screen closes with it.
    if (m_ui && !m_agentId.isEmpty() && m_ui->searching() == m_agentId)
        m_ui->setSearching(QString());
}

void ChatViewState::setStore(OstrelStore* store)
{
    if (m_store == store)
        return;
    m_store = store;
    bindStore();
    emit storeChanged();
}

void ChatViewState::setUi(AppUI* ui)
{
    if (m_ui == ui)
        return;
    if (m_ui)
        disconnect(m_ui, nullptr, this, nullptr);
    m_ui = ui;
    if (m_ui) {
        connect(m_ui, &AppUI::searchingChanged, this, [this] {
            emit searchingHereChanged();
            emit resultsChanged();
            searchKeyChanged();
        });
    }
    emit uiChanged();
    emit searchingHereChanged();
    searchKeyChanged();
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
    for (const auto& c : m_storeConnections)
        disconnect(c);
    m_storeConnections.clear();
    if (m_store) {
        m_storeConnections << connect(m_store, &OstrelStore::agentsChanged, this, &ChatViewState::refreshAgent);
        m_storeConnections << connect(m_store, &OstrelStore::leadAgentIDChanged, this, &ChatViewState::agentChanged);
        m_storeConnections << connect(m_store, &OstrelStore::olderOnServerChanged, this, &ChatViewState::windowChanged);
    }
    refreshAgent();
    bindThread();
}

void ChatViewState::refreshAgent()
{
    Agent next;
    if (m_store && !m_agentId.isEmpty())
        next = m_store->findAgent(m_agentId).value_or(Agent{});
    if (next == m_agent)
        return;
    m_agent = next;
    emit agentChanged();
    emit windowChanged();
}

void ChatViewState::bindThread()
{
    for (const auto& c : m_threadConnections)
        disconnect(c);
    m_threadConnections.clear();
    m_thread = m_store && !m_agentId.isEmpty() ? m_store->thread(m_agentId) : nullptr;
    m_window->setThread(m_thread);
    if (m_thread) {
        const auto changed = [this] { threadUpdated(); };
        m_threadConnections << connect(m_thread, &MessageListModel::countChanged, this, changed);
        m_threadConnections << connect(m_thread, &MessageListModel::loadedChanged, this, changed);
        m_threadConnections << connect(m_thread, &QAbstractItemModel::modelReset, this, changed);
        m_threadConnections << connect(m_thread, &QAbstractItemModel::layoutChanged, this, changed);
        m_threadConnections << connect(m_thread, &QAbstractItemModel::dataChanged, this,
                                       [this](const QModelIndex& first, const QModelIndex& last) {
                                           // A streamed delta changes the last row: it only matters to
                                           // the marks while the last mark waits for its reply, and to
                                           // the search once the reply settles.
                                           const int n = m_thread->count();
                                           if (first.row() == n - 1 && last.row() == n - 1 && !m_settled
                                               && (m_marks.isEmpty() || !m_marks.last().reply.isEmpty())
                                               && m_thread->messages().last().status == MessageStatus::streaming)
                                               return;
                                           threadUpdated();
                                       });
    }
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
    m_settled = thread.isEmpty() || thread.last().status != MessageStatus::streaming;
    const bool newestMoved = newest != m_newest;
    m_newest = newest;
    emit threadChanged();
    emit windowChanged();
    refreshMarks();
    if (newestMoved && follows()) {
        setFrom(std::nullopt);
        emit scrollToEndRequested();
    }
    searchKeyChanged();
}

void ChatViewState::refreshMarks()
{
    QList<MapMark> next = messagemap::userMessageMarks(threadMessages());
    if (next != m_marks) {
        m_marks = std::move(next);
        emit marksChanged();
    }
    refreshCurrentMark();
}

void ChatViewState::refreshCurrentMark()
{
    QStringList ids;
    ids.reserve(m_marks.size());
    for (const MapMark& mark : std::as_const(m_marks))
        ids.append(mark.id);
    const QSet<QString> visible(m_visible.begin(), m_visible.end());
    const QString next = chatrules::currentMark(threadMessages(), ids, m_pinned, visible).value_or(QString());
    if (next == m_currentMark)
        return;
    m_currentMark = next;
    emit currentMarkChanged();
}

bool ChatViewState::earlierOffered() const
{
    return loaded() && messageCount() > 0
           && (m_window->start() > 0 || (m_store && m_store->olderOnServer().contains(m_agentId)));
}

bool ChatViewState::setupShown() const
{
    return m_agent.kind == AgentKind::mcp && m_window->start() == 0
           && !(m_store && m_store->olderOnServer().contains(m_agentId));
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

bool ChatViewState::searchingHere() const
{
    return m_ui && !m_agentId.isEmpty() && m_ui->searching() == m_agentId;
}

void ChatViewState::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    emit queryChanged();
    emit resultsChanged();
    searchKeyChanged();
}

int ChatViewState::matchCount() const
{
    return m_query.trimmed() == m_searched ? int(m_found.size()) : -1;
}

int ChatViewState::matchIndex() const
{
    for (qsizetype i = 0; i < m_found.size(); ++i) {
        if (m_found.at(i).id == m_match)
            return int(i);
    }
    return -1;
}

QString ChatViewState::counter() const
{
    const int count = matchCount();
    const int index = matchIndex();
    return chatrules::matchCounter(m_query, count < 0 ? std::nullopt : std::optional<qsizetype>(count),
                                   index < 0 ? std::nullopt : std::optional<qsizetype>(index));
}

// ---- following the end ---------------------------------------------------------------

bool ChatViewState::follows() const
{
    return m_pinned && !m_dragging && !m_leaving && !m_holding;
}

void ChatViewState::setPinned(bool pinned)
{
    if (m_pinned == pinned)
        return;
    m_pinned = pinned;
    // Reading older messages freezes the window's start, so messages that
    // arrive meanwhile do not shift it.
    if (!pinned && !m_window->from()) {
        const QList<Message> thread = threadMessages();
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
    m_extent = {contentHeight, viewHeight, scrolled};
    m_dragging = dragging;
    if (m_holding || m_leaving)
        return;
    const chatrules::Follow follow = chatrules::geometryChanged(before, m_extent, m_pinned, follows(), dragging);
    setPinned(follow.pinned);
    if (follow.scrollToEnd)
        emit scrollToEndRequested();
}

void ChatViewState::userScrolled()
{
    cancelJumps();
    if (m_holding) {
        m_holding = false;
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
    ++m_jumps;
    setLeaving(false);
}

void ChatViewState::goToNewest()
{
    cancelJumps();
    m_holding = false;
    ++m_holds;
    emit releaseRequested();
    setPinned(true);
    setFrom(std::nullopt);
    emit scrollToEndRequested();
}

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
    const QString firstId = thread.at(chatrules::windowStart(thread, m_window->from())).id;
    const qint64 token = ++m_holds;
    cancelJumps();
    setPinned(false);
    m_holding = true;
    emit holdRequested(firstId);
    const std::optional<qint64> next = chatrules::earlierWindowStart(thread, m_window->from());
    if (!next) {
        // Every loaded message, and the page about to come, falls inside the window.
        setFrom(0);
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
    QPointer<OstrelStore> store = self->m_store;
    const QString agentId = self->m_agentId;
    std::optional<OstrelError> failure = store ? co_await store->loadEarlier(agentId) : OstrelError::notConnected();
    if (!self)
        co_return;
    if (failure)
        self->setChatError(failure->message);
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
    setPinned(false);
    setFrom(next);
    return true;
}

void ChatViewState::requestJump(const QString& id, Anchor anchor, double place, bool animated)
{
    const int row = m_window->rowOf(id);
    if (row >= 0)
        emit jumpRequested(row, anchor, place, animated);
}

void ChatViewState::finishJumpLater(qint64 token)
{
    QPointer<ChatViewState> self(this);
    Scheduler::views().after(jumpSettles, this, [self, token] {
        if (!self || self->m_jumps != token || !self->m_leaving)
            return;
        self->setLeaving(false);
        self->setPinned(self->m_extent.nearEnd());
    });
}

void ChatViewState::jumpToMessage(const QString& id, Anchor anchor, bool flash)
{
    cancelJumps();
    m_holding = false;
    emit releaseRequested();
    setLeaving(true);
    const qint64 token = m_jumps;
    if (revealInWindow(id))
        setPinned(false);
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
    Scheduler::views().after(flashLasts, this, [self, id] {
        if (self && self->m_flashing == id) {
            self->m_flashing.clear();
            emit self->flashingChanged();
        }
    });
}

// ---- search ------------------------------------------------------------------------------

void ChatViewState::openSearch()
{
    if (!m_ui)
        return;
    QPointer<OstrelStore> store = m_store;
    m_ui->searchChat(m_agentId, [store](const QString& id) {
        if (store)
            store->selectAgent(id);
    });
}

void ChatViewState::closeSearch()
{
    if (!m_ui)
        return;
    if (!m_ui->searching().isEmpty())
        m_ui->setSearching(QString());
    m_ui->requestMessageFocus();
}

void ChatViewState::setResults(QString searched, QList<SearchMatch> found, QString match)
{
    if (m_searched == searched && m_found == found && m_match == match)
        return;
    m_searched = std::move(searched);
    m_found = std::move(found);
    m_match = std::move(match);
    emit resultsChanged();
}

void ChatViewState::searchKeyChanged()
{
    const QString q = searchingHere() ? m_query.trimmed() : QString();
    const QString key = q + QChar(0) + m_newest + (m_settled ? u'1' : u'0');
    if (key == m_searchKey)
        return;
    m_searchKey = key;
    const qint64 generation = ++m_searches;
    if (q.isEmpty()) {
        if (!searchingHere() && !m_query.isEmpty()) {
            m_query.clear();
            emit queryChanged();
        }
        setResults(QString(), {}, QString());
        return;
    }
    runSearch(QPointer<ChatViewState>(this), generation, q, q == m_searched);
}

QCoro::Task<> ChatViewState::runSearch(QPointer<ChatViewState> self, qint64 generation, QString query, bool keep)
{
    if (!keep) {
        co_await pause(searchPause);
        if (!self || self->m_searches != generation)
            co_return;
    }
    if (!self->m_store)
        co_return;
    auto answer = co_await self->m_store->serverData()->searchChat(self->m_agentId, query);
    if (!self || self->m_searches != generation)
        co_return;
    QList<SearchMatch> found;
    if (answer) {
        found = *answer;
    } else {
        // The server could not search: look through what is loaded here.
        const QList<Message> thread = self->threadMessages();
        auto local = [query, thread] { return chatsearch::messagesMatchingSearch(query, thread); };
        const QStringList ids = co_await offMainThread(std::move(local));
        if (!self || self->m_searches != generation)
            co_return;
        const QSet<QString> matching(ids.begin(), ids.end());
        for (const Message& m : self->threadMessages()) {
            if (matching.contains(m.id))
                found.append(SearchMatch{m.id, m.seq});
        }
    }
    if (keep && !self->m_match.isEmpty()
        && std::any_of(found.begin(), found.end(), [&](const SearchMatch& m) { return m.id == self->m_match; })) {
        self->setResults(query, found, self->m_match);
        co_return;
    }
    const QString match = found.isEmpty() ? QString() : found.last().id;
    self->setResults(query, found, match);
    if (!found.isEmpty())
        self->jumpToMatch(found.last());
}

void ChatViewState::stepMatch(int delta)
{
    if (m_found.isEmpty())
        return;
    const qsizetype next = chatrules::stepMatch(matchIndex(), m_found.size(), delta);
    const SearchMatch target = m_found.at(next);
    setResults(m_searched, m_found, target.id);
    jumpToMatch(target);
}

void ChatViewState::jumpToMatch(const SearchMatch& found)
{
    cancelJumps();
    m_holding = false;
    emit releaseRequested();
    setLeaving(true);
    setPinned(false);
    chaseMatch(QPointer<ChatViewState>(this), m_jumps, found);
}

QCoro::Task<> ChatViewState::chaseMatch(QPointer<ChatViewState> self, qint64 token, SearchMatch found)
{
    const auto holds = [&] {
        const QList<Message> thread = self->threadMessages();
        return std::any_of(thread.begin(), thread.end(), [&](const Message& m) { return m.id == found.id; });
    };
    if (!holds() && self->m_store) {
        QPointer<OstrelStore> store = self->m_store;
        const QString agentId = self->m_agentId;
        std::optional<OstrelError> failure = co_await store->loadMessagesBefore(agentId, found.seq);
        if (!self)
            co_return;
        if (failure)
            self->setChatError(failure->message);
    }
    if (self->m_jumps != token || self->m_match != found.id)
        co_return;
    self->revealInWindow(found.id);
    double place = 0;
    for (const Message& m : self->threadMessages()) {
        if (m.id == found.id)
            place = self->matchPlace(m);
    }
    self->requestJump(found.id, Anchor::Place, place, false);
    self->finishJumpLater(token);
}

double ChatViewState::matchPlace(const Message& message) const
{
    return chatsearch::searchMatchPlace(m_searched, message.text, true);
}

// ---- rows --------------------------------------------------------------------------------

RowActions ChatViewState::rowActions(const Message& message) const
{
    const bool held = message.status == MessageStatus::waiting || message.status == MessageStatus::queued;
    const QString question = held && m_store ? m_store->messageActions()->removalQuestion(message) : QString();
    return chatrules::rowActions(message, m_newest, m_agent, question);
}

void ChatViewState::retry(const Message& message)
{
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
        quote.excerpt = false;
        m_store->composer()->setQuote(m_agentId, quote);
    }
    if (m_ui)
        m_ui->requestMessageFocus();
}

void ChatViewState::sendSuggestion(const QString& text)
{
    setPinned(true);
    if (m_store)
        m_store->composer()->sendText(text, m_agentId);
}

void ChatViewState::acceptDrop(const QList<QUrl>& urls)
{
    QList<QUrl> files;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            files.append(url);
    }
    if (!files.isEmpty() && m_store)
        m_store->composer()->attachLocalFiles(files, m_agentId);
}

// ---- the message map -----------------------------------------------------------------------

double ChatViewState::mapSpacing(double height, int count, double pitch) const
{
    return messagemap::spacing(height, count, pitch);
}

int ChatViewState::mapIndexAt(double y, double spacing, int count) const
{
    return messagemap::indexAt(y, spacing, count);
}

MapMarkLook ChatViewState::mapMarkLook(bool expanded, bool active, bool current) const
{
    return messagemap::markLook(expanded, active, current);
}

int ChatViewState::markIndex(const QString& id) const
{
    for (qsizetype i = 0; i < m_marks.size(); ++i) {
        if (m_marks.at(i).id == id)
            return int(i);
    }
    return -1;
}

int ChatViewState::mapStep(int step) const
{
    return messagemap::adjusted(markIndex(m_currentMark), m_marks.size(), step);
}

QString ChatViewState::markTime(const QString& iso) const
{
    return dayAndTimeText(iso, QDateTime::currentDateTimeUtc(), CalendarSettings::current());
}

} // namespace ostrel
