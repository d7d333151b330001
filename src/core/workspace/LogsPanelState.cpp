/*
 * Polls the Workspace logs as a chain: a fetch waits for its reply, then has the scheduler start
 * the next one. restart begins a new chain under a new generation, and the old chain stops at its
 * next check of that number. Completion in QML, a new store and a changed backend state all lead
 * to restart. The texts are built from the last logs received.
 */
#include "workspace/LogsPanelState.h"

#include "api/OstrelClient.h"
#include "platform/Scheduler.h"
#include "store/OstrelStore.h"
#include "store/StoreServer.h"
#include "settings/ViewServices.h"

namespace ostrel {

LogsPanelState::LogsPanelState(QObject* parent)
    : QObject(parent)
{
}

LogsPanelState::LogsPanelState(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_scheduler(&scheduler)
{
}

void LogsPanelState::componentComplete()
{
    // classBegin cleared this, so a store set while QML was still creating the panel started no
    // fetch. A panel made in C++ has it true from the start and polls as soon as it gets a store.
    m_complete = true;
    restart();
}

Scheduler* LogsPanelState::scheduler() const
{
    if (m_scheduler)
        return m_scheduler;
    return m_services ? m_services->parts().scheduler : nullptr;
}

void LogsPanelState::setStore(OstrelStore* store)
{
    if (m_store == store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store)
        connect(store->server(), &StoreServer::workspaceChanged, this, &LogsPanelState::keyMaybeChanged);
    emit storeChanged();
    // An unset key differs from every state, so a new store restarts the poll even when its
    // backend is in the same state as the old one's.
    m_key.reset();
    keyMaybeChanged();
}

std::optional<BackendStatus::State> LogsPanelState::key() const
{
    if (!m_store || !m_store->server()->workspace())
        return std::nullopt;
    return m_store->server()->workspace()->backend.state;
}

void LogsPanelState::keyMaybeChanged()
{
    const std::optional<BackendStatus::State> now = key();
    if (m_key && *m_key == now)
        return;
    m_key = now;
    restart();
}

void LogsPanelState::restart()
{
    // Raised before the tests, so taking the store away also ends the running chain.
    const quint64 generation = ++m_generation;
    if (!m_store || !m_complete)
        return;
    fetch(QPointer<LogsPanelState>(this), generation);
}

QCoro::Task<> LogsPanelState::fetch(QPointer<LogsPanelState> self, quint64 generation)
{
    if (!self || self->m_generation != generation || !self->m_store)
        co_return;
    // Without a client this round asks nothing but still schedules the next, so the poll picks up
    // once there is one.
    if (OstrelClient* client = self->m_store->client()) {
        ++self->m_fetches;
        emit self->fetchesChanged();
        auto result = co_await client->fetchWorkspaceLogs();
        // The panel closed, or the backend's state started the poll over.
        if (!self || self->m_generation != generation)
            co_return;
        if (result) {
            self->m_logs = std::move(*result);
            emit self->logsChanged();
        }
    }
    Scheduler* scheduler = self->scheduler();
    if (!scheduler)
        co_return;
    // The pause starts after the reply, so requests of one chain do not overlap: with a reply that
    // takes 2 seconds, fetches start about 5 seconds apart.
    scheduler->after(pollInterval, self, [self, generation] {
        if (self)
            fetch(self, generation);
    });
}

QString LogsPanelState::pageErrorsText() const
{
    if (!m_logs)
        return {};
    QStringList lines;
    for (const WorkspacePageError& error : m_logs->pageErrors)
        lines.append(pageErrorLine(error));
    return lines.join(u'\n');
}

QString LogsPanelState::backendSummary(const BackendStatus& backend)
{
    const QString name = backend.entry.value_or(QStringLiteral("server.ts"));
    switch (backend.state) {
    case BackendStatus::State::absent:
        return QStringLiteral("This workspace has no backend. An agent can add one by creating server.ts.");
    case BackendStatus::State::starting:
        return QStringLiteral("Backend %1 is starting.").arg(name);
    case BackendStatus::State::running:
        return QStringLiteral("Backend %1 is running.").arg(name);
    case BackendStatus::State::down:
        return QStringLiteral("Backend %1 is not running.").arg(name);
    }
    // Reached only if the state holds none of the four values above.
    return {};
}

QString LogsPanelState::pageErrorLine(const WorkspacePageError& error)
{
    // A message "x is undefined" with source "app.js:4" and page "chart.html" becomes "x is
    // undefined  (app.js:4)  [in frame chart.html]"; a part that is not set is left out.
    QString line = error.message;
    if (error.source)
        line += QStringLiteral("  (") + *error.source + u')';
    if (error.page)
        line += QStringLiteral("  [in frame ") + *error.page + u']';
    return line;
}

QString LogsPanelState::outputText(const QList<QString>& lines)
{
    if (lines.isEmpty())
        return QStringLiteral("Nothing yet.");
    return lines.join(u'\n');
}

} // namespace ostrel
