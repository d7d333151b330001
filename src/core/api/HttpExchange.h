#pragma once
// Sending one request through a QNetworkAccessManager and waiting for its
// reply from a coroutine, with redirects decided by our own code and an idle
// time-out that we can tell apart from a cancellation.
//
// Used by OstrelClient only. Everything runs on the main thread. A coroutine
// waiting here is always resumed from the event loop, never from inside a
// reply's signal, so whatever it does next (abort, delete, start another
// request) cannot pull a reply out from under Qt.

#include <array>
#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QMetaObject>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include "api/ApiRequest.h"
#include "api/OstrelError.h"
#include "common/Result.h"

class QNetworkAccessManager;
class QTimer;

namespace ostrel {
class DeviceSession;
}

namespace ostrel::detail {

// Resumes `handle` on the next turn of the event loop.
void resumeLater(std::coroutine_handle<> handle);

// co_await ReplyNews(reply): suspends until the reply has news (headers,
// bytes, its end) or is destroyed. Callers loop until what they wait for holds.
class ReplyNews {
public:
    explicit ReplyNews(QNetworkReply* reply) : m_reply(reply) {}
    // Moved only before it is awaited; its connections are made when it suspends.
    ReplyNews(ReplyNews&&) = default;
    ReplyNews(const ReplyNews&) = delete;
    ReplyNews& operator=(const ReplyNews&) = delete;
    ~ReplyNews() { disconnectAll(); }

    bool await_ready() const noexcept { return m_reply.isNull(); }
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() noexcept {}

private:
    void disconnectAll();

    QPointer<QNetworkReply> m_reply;
    std::array<QMetaObject::Connection, 4> m_connections;
    bool m_fired = false;
};

// The most of a reply body kept in memory, and the failure of a longer one.
inline constexpr qint64 kMaxReplyBytes = 64 * 1024 * 1024;
OstrelError tooLarge();

// A request as it goes on the wire.
struct Outgoing {
    QUrl url;
    QByteArray method;
    HeaderList headers;
    QByteArray body;
    std::chrono::milliseconds timeout{};
    // A whole reply with a longer body fails with tooLarge().
    qint64 replyLimit = kMaxReplyBytes;

    void setHeader(const QByteArray& name, const QByteArray& value);
    void removeHeader(const QByteArray& name);
};

// Which redirects are followed.
enum class RedirectRule {
    platform,   // any http or https address that is not a downgrade from https
    sameOrigin, // only the same scheme, host and port (see SameOriginRedirects)
};

// One request on the wire: its reply and its idle time-out. Destroying it
// aborts a reply still running.
class Exchange {
public:
    Exchange(QNetworkReply* reply, std::chrono::milliseconds idleTimeout);
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;
    ~Exchange();

    QNetworkReply* reply() const { return m_reply.data(); }
    bool isFinished() const { return !m_reply || m_reply->isFinished(); }
    // The status line has been read (or the reply ended without one).
    bool hasHeaders() const;
    int status() const; // 0 when there is no HTTP reply
    HeaderList headers() const;
    // Set when the reply failed below HTTP: no connection, time-out,
    // cancellation (its manager went away), a connection lost mid-body.
    std::optional<OstrelError> transportFailure() const;

private:
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QTimer> m_idle;
    bool m_timedOut = false;
};

enum class ReadMode {
    whole,  // wait for the end of the body
    stream, // wait for the headers only; the body is read by the caller
};

using ExchangeResult = Result<std::unique_ptr<Exchange>, OstrelError>;

// Sends `out` through `manager`, following redirects by `rule` (at most 16),
// and gives the last exchange once it is finished (whole) or has its headers
// (stream). A redirect that is not followed is itself the reply. When an
// `owner` is given and goes away, the request fails as cancelled: one in
// flight is aborted, one not yet sent is never sent.
using Owner = std::optional<QPointer<QObject>>;
QCoro::Task<ExchangeResult> sendExchange(QPointer<QNetworkAccessManager> manager, Outgoing out, ReadMode mode,
                                         RedirectRule rule, Owner owner = std::nullopt);

// The same with a paired device's bearer token: same-origin redirects only,
// and after a 401 one renewal naming the rejected token and one resend.
// Without a device the request goes out as it is, with the platform's
// redirect rule, and a 401 is an ordinary reply.
QCoro::Task<ExchangeResult> authorizedExchange(QPointer<QNetworkAccessManager> manager,
                                               std::shared_ptr<DeviceSession> device, Outgoing out, ReadMode mode,
                                               Owner owner = std::nullopt);

OstrelError cancelled();

// Reads what is left of a streamed reply's body, at most `limit` bytes; the
// reply is left as it is once the limit is reached.
QCoro::Task<QByteArray> readBounded(QNetworkReply* reply, qint64 limit);

} // namespace ostrel::detail
