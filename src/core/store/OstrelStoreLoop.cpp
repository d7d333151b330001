// OstrelStore: the event loop, the connection's life and the refresh that
// follows every opening of the event stream.

#include <chrono>

#include "api/OstrelClient.h"
#include "platform/Scheduler.h"
#include "store/AgentListModel.h"
#include "store/MessageListModel.h"
#include "store/OstrelStore.h"

namespace ostrel {

using namespace std::chrono_literals;

namespace {

constexpr auto kReconnectDelay = 2s;

} // namespace

// One run of the event loop. The store keeps it in `m_loop`; the coroutine
// keeps it too, so cancelling never leaves the coroutine without it.
struct OstrelStore::Loop {
    QPointer<OstrelClient> client;
    QUrl address; // for the failure texts
    qint64 opened = -1; // the connection the open stream started
    bool cancelled = false;
    // The open stream. Closing it (reset) makes the coroutine's pending read
    // end with a cancellation.
    std::unique_ptr<EventStream> stream;
    // Set when the store closed the stream on purpose after a failed refresh;
    // its end then reads as a clean one.
    bool dropped = false;
    std::shared_ptr<Completion> wake; // the wait before reconnecting

    void cancel()
    {
        cancelled = true;
        stream.reset();
        if (wake)
            wake->complete();
    }
};

bool OstrelStore::loopRunning() const
{
    return m_loop && !m_loop->cancelled;
}

void OstrelStore::start()
{
    m_started = true;
    if (m_loop)
        m_loop->cancel();
    if (!m_client)
        return;
    m_loop = std::make_shared<Loop>();
    m_loop->client = m_client.get();
    m_loop->address = m_client->baseURL();
    runEventLoop(QPointer<OstrelStore>(this), m_loop);
}

void OstrelStore::stop()
{
    endLoop();
    m_settingsQueue->close();
}

void OstrelStore::endLoop()
{
    if (m_loop)
        m_loop->cancel();
    m_loop.reset();
}

QCoro::Task<> OstrelStore::runEventLoop(QPointer<OstrelStore> self, std::shared_ptr<Loop> loop)
{
    qint64 own = -1; // this loop's connection, once its refresh has run
    for (;;) {
        if (loop->cancelled || !self || !loop->client)
            co_return;
        loop->dropped = false;
        loop->opened = -1;
        loop->stream = loop->client->events();

        std::optional<OstrelError> failure;
        for (;;) {
            if (!loop->stream)
                break; // closed by the store after a failed refresh
            StreamRead read = co_await loop->stream->next();
            if (!self || loop->cancelled)
                co_return;
            if (!read) {
                failure = read.error();
                break;
            }
            if (!read->has_value())
                break;
            StreamSignal& signal = **read;
            if (signal.kind == StreamSignal::Kind::open) {
                // Events that arrive meanwhile wait in the stream, in order.
                const qint64 n = self->handleStreamOpen();
                loop->opened = n;
                co_await self->refreshAfterOpen(n);
                if (!self || loop->cancelled)
                    co_return;
                own = n;
            } else if (self->m_connection == own) {
                self->handleEvent(signal.event);
            }
        }
        loop->stream.reset();
        // An event may have stopped or replaced this loop: then nothing of
        // the ending connection is shown and no reconnect is started.
        if (!self || loop->cancelled)
            co_return;

        if (loop->dropped)
            failure.reset(); // the refresh already showed why
        if (failure) {
            if (isNotPairedError(*failure)) {
                self->goUnpaired();
                co_return;
            }
            self->setConnectError(describeConnectionError(*failure, loop->address));
            if (loop->cancelled)
                co_return;
        }
        self->setStatus(Status::offline);

        loop->wake = std::make_shared<Completion>();
        self->m_services.scheduler->after(kReconnectDelay, self.data(), [wake = loop->wake] { wake->complete(); });
        co_await *loop->wake;
    }
}

qint64 OstrelStore::handleStreamOpen()
{
    ++m_connection;
    m_settingsQueue->handleReconnect();
    if (m_services.hosted)
        m_services.hosted->forgetAnswer();
    assign(m_serverFiles, ServerFiles{}, &OstrelStore::serverFilesChanged);
    m_loads.clear();
    m_stale.clear();
    for (auto it = m_chats.begin(); it != m_chats.end(); ++it) {
        it->shownUpTo.reset();
        if (it->model->isLoaded())
            m_stale.insert(it.key());
    }
    return m_connection;
}

void OstrelStore::goUnpaired()
{
    assign(m_unpaired, true, &OstrelStore::unpairedChanged);
    endLoop();
    handleStreamOpen(); // anything still on its way from the old stream is dropped
    setStatus(Status::offline);
    setConnectError(std::nullopt);

    if (m_agentList->setAgents({}))
        emit agentsChanged();
    assign(m_leadAgentID, std::optional<QString>(), &OstrelStore::leadAgentIDChanged);
    assign(m_workspace, std::optional<WorkspaceInfo>(), &OstrelStore::workspaceChanged);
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
    assign(m_latestCommit, std::optional<Commit>(), &OstrelStore::latestCommitChanged);
    assign(m_usageReport, std::optional<UsageReport>(), &OstrelStore::usageReportChanged);
    m_usageBootBefore.reset();
    assign(m_push, std::optional<PushStatus>(), &OstrelStore::pushChanged);
    assign(m_update, std::optional<UpdateInfo>(), &OstrelStore::updateChanged);
    assign(m_health, std::optional<HealthStatus>(), &OstrelStore::healthChanged);
}

QCoro::Task<> OstrelStore::refreshAfterOpen(std::optional<qint64> connection)
{
    QPointer<OstrelStore> self(this);
    const qint64 n = connection.value_or(m_connection);
    const qint64 read = m_settingsQueue->beginRead();
    if (!m_client)
        co_return;

    auto state = co_await m_client->fetchState();
    if (!self || self->m_connection != n)
        co_return;
    if (!state) {
        self->stateFailed(state.error());
        co_return;
    }
    self->applyState(*state, read);

    if (self->m_selectedID)
        co_await self->loadChat(*self->m_selectedID, true);
    if (!self || self->m_connection != n)
        co_return;

    // Health and push are extras: a failure keeps what was there.
    if (self->m_client) {
        auto health = co_await self->m_client->fetchHealth();
        if (!self)
            co_return;
        if (health && self->m_connection == n)
            self->assign(self->m_health, std::optional<HealthStatus>(*health), &OstrelStore::healthChanged);
    }
    if (self->m_client) {
        auto push = co_await self->m_client->fetchPush();
        if (!self)
            co_return;
        if (push && self->m_connection == n)
            self->assign(self->m_push, std::optional<PushStatus>(*push), &OstrelStore::pushChanged);
    }
}

void OstrelStore::stateFailed(const OstrelError& error)
{
    if (isNotPairedError(error)) {
        goUnpaired();
        return;
    }
    setStatus(Status::offline);
    setConnectError(m_client ? describeConnectionError(error, m_client->baseURL()) : error.message);
    // Offline while the stream stays open would never mend itself: no new
    // opening would come to refresh again. End the stream instead; the loop
    // then reconnects after its usual wait.
    if (m_loop && m_loop->stream && m_loop->opened == m_connection) {
        m_loop->dropped = true;
        m_loop->stream.reset();
    }
}

QCoro::Task<Result<AppInfo, OstrelError>> OstrelStore::probeServer(QUrl address)
{
    auto client = std::make_unique<OstrelClient>(address);
    auto state = co_await client->fetchState();
    if (!state)
        co_return OstrelError{describeConnectionError(state.error(), address), std::nullopt, std::nullopt};
    co_return std::move(state).value();
}

QString describeConnectionError(const OstrelError& error, const QUrl& address)
{
    if (!error.network)
        return error.message;
    switch (*error.network) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("Could not reach Ostrel at %1. Check that it is running, and that this device can "
                              "reach that address.")
            .arg(OstrelClient::absoluteText(address));
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Could not make a secure connection to %1. Other devices need the https:// address.")
            .arg(OstrelClient::absoluteText(address));
    default:
        return error.message;
    }
}

} // namespace ostrel
