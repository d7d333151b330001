/*
 * Runs one streaming request and hands its signals to a single awaiting consumer. The run()
 * coroutine opens the exchange, feeds arriving bytes to the parser and passes each event to
 * give(), then closes with end(). Signals go through a buffer that take() empties before it
 * reports the end, so nothing given earlier is lost. A consumer that finds nothing registers
 * itself as the waiter; give(), end() or the destructor fills in its result and schedules it to go
 * on.
 */
#include "api/EventStream.h"

#include <QNetworkAccessManager>

#include "api/DeviceSession.h"

namespace ostrel {

namespace {

// A failure record is a few lines; a refusal longer than this is not one.
constexpr qint64 kMaxRefusalBytes = 64 * 1024;

} // namespace

// When a signal or the end is already there, the consumer goes on without suspending.
bool EventStream::Next::await_ready()
{
    m_result = m_stream->take();
    return m_result.has_value();
}

void EventStream::Next::await_suspend(std::coroutine_handle<> handle)
{
    Q_ASSERT(!m_stream->m_waiter);
    m_handle = handle;
    // This object lives in the suspended consumer's frame, so the pointer holds until the consumer
    // is resumed.
    m_stream->m_waiter = this;
}

StreamRead EventStream::Next::await_resume()
{
    Q_ASSERT(m_result.has_value());
    return std::move(*m_result);
}

EventStream::EventStream(QPointer<QNetworkAccessManager> manager, std::shared_ptr<DeviceSession> device,
                         Result<detail::Outgoing, OstrelError> request)
{
    // The coroutine starts at once and runs to its first wait inside this constructor; a request
    // that is already an error has ended the stream by the time it returns.
    run(std::move(manager), std::move(device), std::move(request));
}

EventStream::~EventStream()
{
    // The waiter needs its result before it is resumed, because await_resume() reads only that and
    // does not touch the stream.
    if (Next* waiter = std::exchange(m_waiter, nullptr)) {
        waiter->m_result = StreamRead(detail::cancelled());
        detail::resumeLater(waiter->m_handle);
    }
}

// The outer optional is empty when there is nothing to read yet. A normal end is a different
// value: a result that holds an empty signal.
std::optional<StreamRead> EventStream::take()
{
    if (!m_buffer.empty()) {
        StreamSignal front = std::move(m_buffer.front());
        m_buffer.pop_front();
        return StreamRead(std::optional<StreamSignal>(std::move(front)));
    }
    if (m_end)
        return *m_end;
    return std::nullopt;
}

void EventStream::give(StreamSignal signal)
{
    m_buffer.push_back(std::move(signal));
    if (Next* waiter = std::exchange(m_waiter, nullptr)) {
        // A waiter exists only when the buffer was empty, so this takes the signal just added.
        waiter->m_result = take();
        detail::resumeLater(waiter->m_handle);
    }
}

void EventStream::end(StreamRead how)
{
    // The first end wins; a later one changes nothing.
    if (m_end)
        return;
    m_end = std::move(how);
    // Lets go of the exchange, so run() returns after each call of end() and no longer uses the
    // reply.
    m_exchange.reset();
    if (Next* waiter = std::exchange(m_waiter, nullptr)) {
        waiter->m_result = take();
        detail::resumeLater(waiter->m_handle);
    }
}

QCoro::Task<> EventStream::run(QPointer<QNetworkAccessManager> manager, std::shared_ptr<DeviceSession> device,
                               Result<detail::Outgoing, OstrelError> request)
{
    if (!request) {
        end(StreamRead(request.error()));
        co_return;
    }
    // After every wait this checks that the stream still exists, and stops
    // when it does not.
    QPointer<EventStream> self(this);
    auto opened = co_await detail::authorizedExchange(std::move(manager), std::move(device),
                                                      std::move(request).value(), detail::ReadMode::stream,
                                                      detail::Owner(QPointer<QObject>(this)));
    if (!self)
        co_return;
    if (!opened) {
        end(StreamRead(opened.error()));
        co_return;
    }
    m_exchange = std::move(opened).value();
    const int status = m_exchange->status();
    if (status != 200) {
        // A refused stream's body is the server's failure record (it may say
        // that this device is not paired), read only up to a bound.
        const QByteArray body = co_await detail::readBounded(m_exchange->reply(), kMaxRefusalBytes);
        if (!self)
            co_return;
        end(StreamRead(OstrelError::fromFailedResponse(status, body)));
        co_return;
    }
    // Only a 200 reply gets this far, so a refused request gives an error without an open signal
    // first.
    give(StreamSignal::opened());

    QList<ServerEvent> events;
    for (;;) {
        QNetworkReply* reply = m_exchange->reply();
        if (!reply) {
            end(StreamRead(detail::cancelled()));
            co_return;
        }
        if (reply->bytesAvailable() > 0) {
            // Events completed before the parser gave up are still delivered, ahead of the error.
            const bool fine = m_parser.feed(reply->readAll(), events);
            for (ServerEvent& e : events)
                give(StreamSignal::of(std::move(e)));
            events.clear();
            if (!fine) {
                end(StreamRead(OstrelError{QStringLiteral("Ostrel sent an event stream line or event longer than 16 MiB."),
                                           std::nullopt, std::nullopt}));
                co_return;
            }
        }
        // A finished reply may still hold unread bytes, so the stream ends only once they are used
        // up.
        if (reply->isFinished() && reply->bytesAvailable() == 0) {
            if (auto failure = m_exchange->transportFailure())
                end(StreamRead(*failure));
            else
                end(StreamRead(std::optional<StreamSignal>()));
            co_return;
        }
        // Waits only after the bytes at hand are read and the end is ruled out.
        co_await detail::ReplyNews(reply);
        if (!self)
            co_return;
    }
}

} // namespace ostrel
