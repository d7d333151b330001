/*
 * Takes a chat's search from typed text to a match on screen. Changes of the query, the thread or
 * the window's searching chat all meet in refresh, which drops those that alter nothing relevant
 * and starts run for the rest. run waits, gathers matches and stores them through setResults
 * before it asks the chat to show one. m_searches links the two: refresh raises it, and a run that
 * finds another number after a wait leaves the results alone.
 */
#include "chat/ChatSearchState.h"

#include <memory>

#include <QSet>

#include "chat/ChatRules.h"
#include "chat/ChatSearch.h"
#include "chat/ChatViewState.h"
#include "common/Following.h"
#include "platform/OffThread.h"
#include "platform/Scheduler.h"
#include "store/Completion.h"
#include "store/OstrelStore.h"
#include "store/StoreChats.h"
#include "store/ServerDataOperations.h"
#include "window/AppUI.h"

using namespace std::chrono_literals;

namespace ostrel {

namespace {

// Typing "cat" with less than this between keys starts three runs; the first two wake to a newer
// generation and stop, so one request goes out.
constexpr auto searchPause = 200ms;

// Resumes after `delay` on the views' clock.
QCoro::Task<> searchDelay(Scheduler* scheduler, std::chrono::milliseconds delay)
{
    // The waiting coroutine and the scheduled callback share ownership, so the completion lives
    // until both are done with it.
    auto done = std::make_shared<Completion>();
    scheduler->after(delay, nullptr, [done] { done->complete(); });
    co_await *done;
}

} // namespace

ChatSearchState::ChatSearchState(ChatViewState& chat) : QObject(&chat), m_chat(chat) {}

bool ChatSearchState::searchingHere() const
{
    const AppUI* ui = m_chat.ui();
    // With no search open, searching() is empty and would equal an empty agent id, hence the
    // separate check.
    return ui && !m_chat.agentId().isEmpty() && ui->searching() == m_chat.agentId();
}

void ChatSearchState::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    emit queryChanged();
    // matchCount and counter depend on the typed query too, so they change before new results
    // arrive.
    emit resultsChanged();
    refresh();
}

int ChatSearchState::matchCount() const
{
    // Only the trimmed text counts: typing a space after a settled "cat" keeps its count.
    return m_query.trimmed() == m_searched ? int(m_found.size()) : -1;
}

int ChatSearchState::matchIndex() const
{
    for (qsizetype i = 0; i < m_found.size(); ++i) {
        if (m_found.at(i).id == m_match)
            return int(i);
    }
    return -1;
}

QString ChatSearchState::counter() const
{
    const int count = matchCount();
    const int index = matchIndex();
    return chatrules::matchCounter(m_query, count < 0 ? std::nullopt : std::optional<qsizetype>(count),
                                   index < 0 ? std::nullopt : std::optional<qsizetype>(index));
}

void ChatSearchState::followUi()
{
    follow(m_uiConnections, m_chat.ui(), this, &ChatSearchState::uiSearchingChanged, &AppUI::searchingChanged);
    emit searchingHereChanged();
    refresh();
}

void ChatSearchState::uiSearchingChanged()
{
    emit searchingHereChanged();
    // highlight depends on searchingHere, so opening or closing the search changes it even when
    // the results stay.
    emit resultsChanged();
    refresh();
}

void ChatSearchState::open()
{
    AppUI* ui = m_chat.ui();
    if (!ui)
        return;
    QPointer<OstrelStore> store = m_chat.store();
    ui->searchChat(m_chat.agentId(), [store](const QString& id) {
        if (store)
            store->chats()->selectAgent(id);
    });
}

void ChatSearchState::close()
{
    AppUI* ui = m_chat.ui();
    if (!ui)
        return;
    // This ends whichever chat's search the window has open, not just this one's.
    if (!ui->searching().isEmpty())
        ui->setSearching(QString());
    ui->requestMessageFocus();
}

void ChatSearchState::setResults(QString searched, QList<SearchMatch> found, QString match)
{
    if (m_searched == searched && m_found == found && m_match == match)
        return;
    m_searched = std::move(searched);
    m_found = std::move(found);
    m_match = std::move(match);
    emit resultsChanged();
}

void ChatSearchState::refresh()
{
    const QString q = searchingHere() ? m_query.trimmed() : QString();
    // The zero character keeps the end of the query apart from the start of the id. A new newest
    // message or a reply that settles changes the key and so repeats the search.
    const QString key = q + QChar(0) + m_chat.newestId() + (m_chat.settled() ? u'1' : u'0');
    if (key == m_key)
        return;
    m_key = key;
    // Raised before the empty case, so that clearing the query also stops a run still waiting.
    const qint64 generation = ++m_searches;
    if (q.isEmpty()) {
        // A closed search forgets its query, while blanks typed into an open one stay in the
        // field.
        if (!searchingHere() && !m_query.isEmpty()) {
            m_query.clear();
            emit queryChanged();
        }
        setResults(QString(), {}, QString());
        return;
    }
    // The last argument is true when the settled query is searched again, as after a new message:
    // that run skips the pause and tries to keep the current match.
    run(QPointer<ChatSearchState>(this), generation, q, q == m_searched);
}

QCoro::Task<> ChatSearchState::run(QPointer<ChatSearchState> self, qint64 generation, QString query, bool keep)
{
    Scheduler* scheduler = self->m_chat.scheduler();
    if (!keep && scheduler) {
        co_await searchDelay(scheduler, searchPause);
        if (!self || self->m_searches != generation)
            co_return;
    }
    if (!self->m_chat.store())
        co_return;
    auto answer = co_await self->m_chat.store()->serverData()->searchChat(self->m_chat.agentId(), query);
    if (!self || self->m_searches != generation)
        co_return;
    QList<SearchMatch> found;
    // An answer without matches is still an answer and does not lead to the local search.
    if (answer) {
        found = *answer;
    } else {
        // The server could not search: look through what is loaded here.
        const QList<Message> thread = self->m_chat.threadMessages();
        auto local = [query, thread] { return chatsearch::messagesMatchingSearch(query, thread); };
        const QStringList ids = co_await offMainThread(std::move(local));
        if (!self || self->m_searches != generation)
            co_return;
        const QSet<QString> matching(ids.begin(), ids.end());
        // The thread is read again after the wait, so messages that left meanwhile drop out and
        // the matches follow its present order.
        for (const Message& m : self->m_chat.threadMessages()) {
            if (matching.contains(m.id))
                found.append(SearchMatch{m.id, m.seq});
        }
    }
    // A repeated search must not move the reader, so a current match that is still found stays and
    // the chat is not scrolled.
    if (keep && !self->m_match.isEmpty()
        && std::any_of(found.begin(), found.end(), [&](const SearchMatch& m) { return m.id == self->m_match; })) {
        self->setResults(query, found, self->m_match);
        co_return;
    }
    const QString match = found.isEmpty() ? QString() : found.last().id;
    // Results go in before showMatch, because the chat's chase gives up when match() is not the id
    // it was sent for.
    self->setResults(query, found, match);
    if (!found.isEmpty())
        self->m_chat.showMatch(found.last());
}

void ChatSearchState::step(int delta)
{
    if (m_found.isEmpty())
        return;
    const qsizetype next = chatrules::stepMatch(matchIndex(), m_found.size(), delta);
    // Copied, since setResults replaces the list this element sits in.
    const SearchMatch target = m_found.at(next);
    setResults(m_searched, m_found, target.id);
    m_chat.showMatch(target);
}

double ChatSearchState::matchPlace(const Message& message) const
{
    // Only the message's own text is measured, so a hit found solely in an attachment name or a
    // card gives 0, the top.
    return chatsearch::searchMatchPlace(m_searched, message.text, true);
}

} // namespace ostrel
