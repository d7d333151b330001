#pragma once
// The server's event stream as a sequence of signals: first `open` when the
// server accepted the request, then one `event` per complete event, then the
// end, normal (the server closed the body) or with an error.
//
// Made by OstrelClient::events(); owned by its consumer (the store's event
// loop) on the main thread. Reading starts at once and runs on its own:
// signals wait in an unbounded buffer until the consumer takes them with
// `co_await stream->next()`. Destroying the stream aborts the request; a
// consumer still waiting then gets a cancellation error. One waiter at a time.

#include <deque>
#include <memory>
#include <optional>
// after the headers above: moc cannot read <coroutine> first
#include <coroutine>

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include "api/EventStreamParser.h"
#include "api/HttpExchange.h"
#include "api/OstrelError.h"
#include "common/Result.h"

class QNetworkAccessManager;

namespace ostrel {

class DeviceSession;

struct StreamSignal {
    enum class Kind { event, open };
    Kind kind = Kind::open;
    ServerEvent event; // for `event`

    static StreamSignal opened() { return {}; }
    static StreamSignal of(ServerEvent e) { return {Kind::event, std::move(e)}; }
    bool operator==(const StreamSignal&) const = default;
};

// One read: a signal, none at the normal end, or the error the stream ended with.
using StreamRead = Result<std::optional<StreamSignal>, OstrelError>;

class EventStream : public QObject {
    Q_OBJECT
public:
    ~EventStream() override;

    class Next {
    public:
        explicit Next(EventStream* stream) : m_stream(stream) {}
        bool await_ready();
        void await_suspend(std::coroutine_handle<> handle);
        StreamRead await_resume();

    private:
        friend class EventStream;
        EventStream* m_stream;
        std::coroutine_handle<> m_handle;
        std::optional<StreamRead> m_result;
    };

    // The next signal, waiting for it when none is buffered. After the end,
    // every call gives the end again.
    Next next() { return Next(this); }

    bool hasEnded() const { return m_end.has_value(); }

private:
    friend class OstrelClient;
    EventStream(QPointer<QNetworkAccessManager> manager, std::shared_ptr<DeviceSession> device,
                Result<detail::Outgoing, OstrelError> request);

    QCoro::Task<> run(QPointer<QNetworkAccessManager> manager, std::shared_ptr<DeviceSession> device,
                      Result<detail::Outgoing, OstrelError> request);
    void give(StreamSignal signal);
    void end(StreamRead how);
    std::optional<StreamRead> take();

    std::deque<StreamSignal> m_buffer;
    std::optional<StreamRead> m_end;
    Next* m_waiter = nullptr;
    std::unique_ptr<detail::Exchange> m_exchange;
    EventStreamParser m_parser;
};

} // namespace ostrel
