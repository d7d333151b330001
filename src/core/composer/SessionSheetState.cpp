/*
 * Keeps a snapshot of one agent, taken again whenever the store reports its agents changed or an
 * input is bound, and derives the sheet's texts and fullness from it. Starting a session and
 * clearing the chat both pass through run, which marks the sheet busy and hands the request to a
 * coroutine. Success asks the sheet to close; failure stores the message and makes it idle again.
 */
#include "composer/SessionSheetState.h"

#include "common/Following.h"
#include "store/AgentOperations.h"
#include "store/OstrelStore.h"

namespace ostrel {

SessionSheetState::SessionSheetState(QObject* parent) : QObject(parent) {}

OstrelStore* SessionSheetState::store() const
{
    return m_store;
}

void SessionSheetState::setStore(OstrelStore* store)
{
    if (m_store == store)
        return;
    m_store = store;
    follow(m_storeConnections, store, this, &SessionSheetState::refresh, &OstrelStore::agentsChanged);
    emit storeChanged();
    refresh();
}

void SessionSheetState::setAgentId(const QString& agentId)
{
    if (m_agentId == agentId)
        return;
    m_agentId = agentId;
    emit agentIdChanged();
    refresh();
}

void SessionSheetState::refresh()
{
    m_agent = m_store ? m_store->findAgent(m_agentId) : std::nullopt;
    m_texts = m_agent ? sessionSheetTexts(*m_agent) : SessionSheetTexts();
    m_fullness = m_agent ? sessionFullness(*m_agent) : SessionFullness();
    emit agentChanged();
    const bool canStart = this->canStart();
    // m_canStart is the value last announced. The answer depends on both the agent and m_busy, so
    // refresh and setBusy each compare against it and signal only a real change.
    if (canStart != m_canStart) {
        m_canStart = canStart;
        emit canStartChanged();
    }
    // A sheet for an agent that is not there closes, at once or when the
    // agent goes. Until both inputs are bound there is nothing to judge.
    if (m_store && !m_agentId.isEmpty() && !m_agent)
        emit closeRequested();
}

bool SessionSheetState::canStart() const
{
    return m_agent && !m_busy && !m_agent->busy;
}

void SessionSheetState::setNotes(bool notes)
{
    if (m_notes == notes)
        return;
    m_notes = notes;
    emit notesChanged();
}

void SessionSheetState::askToClear()
{
    if (m_confirmClear)
        return;
    m_confirmClear = true;
    emit confirmClearChanged();
}

void SessionSheetState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
    if (canStart() != m_canStart) {
        m_canStart = canStart();
        emit canStartChanged();
    }
}

void SessionSheetState::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    emit errorChanged();
}

void SessionSheetState::startNewSession()
{
    if (!canStart() || !m_store)
        return;
    run(m_store->agentOps()->startNewSession(m_agentId, m_notes));
}

// Needs the confirmation step first. Unlike a new session, clearing is not held back while the
// agent itself is busy.
void SessionSheetState::clearChat()
{
    if (!m_confirmClear || m_busy || !m_agent || !m_store)
        return;
    run(m_store->agentOps()->clearChatAwaited(m_agentId));
}

void SessionSheetState::run(ApiTask<Ignored> work)
{
    // Busy is set before the request is awaited, so a second click is refused by the guards in
    // startNewSession and clearChat.
    setBusy(true);
    setError(std::nullopt);
    await(QPointer<SessionSheetState>(this), std::move(work));
}

// Static with a guarded pointer, because the sheet may be destroyed while the request runs; after
// the await, members are reached only through self once it is checked.
QCoro::Task<> SessionSheetState::await(QPointer<SessionSheetState> self, ApiTask<Ignored> work)
{
    auto done = co_await std::move(work);
    if (!self)
        co_return;
    if (done) {
        // Stays busy: the sheet is on its way out.
        emit self->closeRequested();
        co_return;
    }
    // The error is in place before busy drops, so a view reacting to busyChanged already finds it.
    self->setError(done.error().message);
    self->setBusy(false);
}

} // namespace ostrel
