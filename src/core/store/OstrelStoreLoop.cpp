// OstrelStore: the event loop, the connection's life and the refresh that
// follows every opening of the event stream.

#include <chrono>

#include "api/OstrelClient.h"
#include "platform/Scheduler.h"
#include "store/OstrelStore.h"
#include "store/StoreDispatcher.h"
#include "store/StoreServer.h"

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
    m_server->settingsQueue().close();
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
                const qint64 n = self->m_dispatcher->handleStreamOpen();
                loop->opened = n;
                co_await self->m_dispatcher->refreshAfterOpen(n);
                if (!self || loop->cancelled)
                    co_return;
                own = n;
            } else if (self->m_connection == own) {
                self->m_dispatcher->handleEvent(signal.event);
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
                self->m_dispatcher->goUnpaired();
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

void OstrelStore::stateFailed(const OstrelError& error)
{
    if (isNotPairedError(error)) {
        m_dispatcher->goUnpaired();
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
