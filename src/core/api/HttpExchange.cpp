/*
 * Sends HTTP requests and lets coroutines wait for the replies. authorizedExchange adds a bearer
 * token and hands over to sendExchange, which starts one request per hop, wraps its reply in an
 * Exchange and waits with ReplyNews until the body or the headers are in. Transport failures are
 * sorted out before the status is looked at, and only then is a redirect weighed against the rule.
 * The Exchange given back owns the reply, so the body must be read while it lives. A reply may
 * vanish during a wait, which is why it is held by QPointer.
 */
#include "api/HttpExchange.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include "api/DeviceSession.h"
#include "api/SameOriginRedirects.h"

namespace ostrel::detail {

namespace {

constexpr int kMaxRedirects = 16;

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Errors Qt raises for a reply that got no complete HTTP answer. The others
// (content, server and "invalid operation" errors) only restate the status.
bool isTransportError(QNetworkReply::NetworkError error)
{
    if (error == QNetworkReply::NoError)
        return false;
    // Qt numbers connection and proxy errors below 200, and ContentAccessDenied is 201. A
    // connection closed by the server (2) is thus a transport failure, while a 404, raised as
    // ContentNotFoundError (203), stays an ordinary reply.
    if (error < QNetworkReply::ContentAccessDenied)
        return true; // connection and proxy errors
    return error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

bool followsByRule(RedirectRule rule, const QUrl& from, const QUrl& to)
{
    switch (rule) {
    case RedirectRule::sameOrigin:
        return SameOriginRedirects::follows(from, to);
    case RedirectRule::platform: {
        const QString scheme = to.scheme();
        if (!to.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            return false;
        return !(from.scheme() == QLatin1String("https") && scheme == QLatin1String("http"));
    }
    }
    return false;
}

QNetworkReply* start(QNetworkAccessManager* manager, const Outgoing& out)
{
    QNetworkRequest request(out.url);
    // Qt must not follow redirects itself, or sendExchange would never see the 3xx reply and
    // neither the rule nor the hop limit would apply.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    for (const auto& [name, value] : out.headers)
        request.setRawHeader(name, value);
    if (out.method == "GET" && out.body.isEmpty())
        return manager->get(request);
    return manager->sendCustomRequest(request, out.method, out.body);
}

} // namespace

void resumeLater(std::coroutine_handle<> handle)
{
    QCoreApplication* app = QCoreApplication::instance();
    Q_ASSERT(app);
    QMetaObject::invokeMethod(app, [handle] { handle.resume(); }, Qt::QueuedConnection);
}

void ReplyNews::await_suspend(std::coroutine_handle<> handle)
{
    auto fire = [this, handle] {
        // Several signals can arrive for one wait, and resuming a handle twice is undefined
        // behaviour. The first sets the flag and drops the connections; a later one returns here.
        if (m_fired)
            return;
        m_fired = true;
        disconnectAll();
        resumeLater(handle);
    };
    QNetworkReply* reply = m_reply.data();
    m_connections[0] = QObject::connect(reply, &QNetworkReply::metaDataChanged, fire);
    m_connections[1] = QObject::connect(reply, &QIODevice::readyRead, fire);
    m_connections[2] = QObject::connect(reply, &QNetworkReply::finished, fire);
    // A reply deleted while awaited may send no other signal; without this one the coroutine would
    // stay suspended for good.
    m_connections[3] = QObject::connect(reply, &QObject::destroyed, fire);
}

void ReplyNews::disconnectAll()
{
    for (auto& c : m_connections) {
        if (c)
            QObject::disconnect(c);
    }
}

// Replaces the first entry whose name matches in any letter case and keeps that entry's spelling.
// authorizedExchange relies on this: the renewed token takes the place of the rejected one instead
// of joining it.
void Outgoing::setHeader(const QByteArray& name, const QByteArray& value)
{
    for (auto& [key, existing] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            existing = value;
            return;
        }
    }
    headers.append({name, value});
}

void Outgoing::removeHeader(const QByteArray& name)
{
    headers.removeIf([&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

Exchange::Exchange(QNetworkReply* reply, std::chrono::milliseconds idleTimeout)
    : m_reply(reply)
    , m_idle(std::make_unique<QTimer>())
{
    m_idle->setSingleShot(true);
    m_idle->setInterval(idleTimeout);
    QTimer* timer = m_idle.get();
    // Each sign of life starts the interval afresh, so the time-out measures silence, not total
    // length: with 30 seconds, a reply that sends bytes every 20 runs on.
    auto restart = [timer] { timer->start(); };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, restart);
    QObject::connect(reply, &QIODevice::readyRead, timer, restart);
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::finished, timer, [timer] { timer->stop(); });
    QObject::connect(timer, &QTimer::timeout, reply, [this] {
        // Qt reports an abort as a cancellation; remember that it was ours.
        m_timedOut = true;
        if (m_reply)
            m_reply->abort();
    });
    if (!reply->isFinished())
        timer->start();
}

Exchange::~Exchange()
{
    m_idle.reset();
    if (QNetworkReply* reply = m_reply.data()) {
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
}

bool Exchange::hasHeaders() const
{
    // isFinished() is also true for a deleted reply, so a null pointer is not followed.
    return isFinished() || m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

int Exchange::status() const
{
    if (!m_reply)
        return 0;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

HeaderList Exchange::headers() const
{
    HeaderList out;
    if (!m_reply)
        return out;
    for (const auto& pair : m_reply->rawHeaderPairs())
        out.append({pair.first, pair.second});
    return out;
}

std::optional<OstrelError> Exchange::transportFailure() const
{
    if (!m_reply)
        return cancelled();
    // Checked ahead of the reply's own error, which after our abort() is only
    // OperationCanceledError and would read as a cancellation.
    if (m_timedOut)
        return OstrelError::transport(QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
    if (!m_reply->isFinished())
        return std::nullopt;
    const QNetworkReply::NetworkError error = m_reply->error();
    if (isTransportError(error))
        return OstrelError::transport(error, m_reply->errorString());
    // Covers errors that isTransportError leaves out when no status came either; without this the
    // caller would get a reply with status 0.
    if (status() == 0 && error != QNetworkReply::NoError)
        return OstrelError::transport(error, m_reply->errorString());
    return std::nullopt;
}

OstrelError tooLarge()
{
    return OstrelError::plain(QStringLiteral("Ostrel sent an answer larger than 64 MiB. Nothing of it was used."));
}

// Each read asks for no more than is missing: with a limit of 100 and 70 bytes held, the next
// takes at most 30. If the reply is destroyed during a wait, the bytes read so far are given, with
// no sign that more was to come.
QCoro::Task<QByteArray> readBounded(QNetworkReply* reply, qint64 limit)
{
    QPointer<QNetworkReply> held(reply);
    QByteArray body;
    while (held && body.size() < limit) {
        body += held->read(limit - body.size());
        if (held->isFinished() && held->bytesAvailable() == 0)
            break;
        if (body.size() < limit)
            co_await ReplyNews(held.data());
    }
    co_return body;
}

OstrelError cancelled()
{
    return OstrelError::transport(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
}

QCoro::Task<ExchangeResult> sendExchange(QPointer<QNetworkAccessManager> manager, Outgoing out, ReadMode mode,
                                         RedirectRule rule, Owner owner)
{
    for (int hop = 0;; ++hop) {
        // Tested on every hop, since the manager or the owner may have gone while the last reply
        // was awaited. An owner that is set but null has gone; no owner at all means nothing is
        // watched.
        if (!manager || (owner && !*owner))
            co_return cancelled();
        auto exchange = std::make_unique<Exchange>(start(manager.data(), out), out.timeout);
        if (owner) {
            QNetworkReply* reply = exchange->reply();
            // With the reply as context the connection lasts as long as the reply, and so also
            // covers a stream already handed to the caller.
            QObject::connect(owner->data(), &QObject::destroyed, reply, [reply] { reply->abort(); });
        }
        if (mode == ReadMode::whole) {
            // A reply is kept whole in memory: one that outgrows the bound
            // is abandoned rather than read on.
            while (!exchange->isFinished()) {
                co_await ReplyNews(exchange->reply());
                if (QNetworkReply* reply = exchange->reply(); reply && reply->bytesAvailable() > out.replyLimit)
                    co_return tooLarge();
            }
            // Catches a reply that was finished before the first wait, for which the loop never
            // ran.
            if (QNetworkReply* reply = exchange->reply(); reply && reply->bytesAvailable() > out.replyLimit)
                co_return tooLarge();
        } else {
            while (!exchange->hasHeaders())
                co_await ReplyNews(exchange->reply());
        }
        if (auto failure = exchange->transportFailure())
            co_return *failure;

        const int status = exchange->status();
        if (!isRedirectStatus(status))
            co_return std::move(exchange);
        const QByteArray location = exchange->reply()->rawHeader("Location");
        const QUrl from = exchange->reply()->url();
        // A relative Location counts from the address that answered: "b" from /api/a gives /api/b.
        // Without a Location the empty address fails the platform rule, and the 3xx itself goes
        // back as the reply.
        const QUrl to = location.isEmpty() ? QUrl() : from.resolved(QUrl::fromEncoded(location, QUrl::StrictMode));
        if (!followsByRule(rule, from, to))
            co_return std::move(exchange);
        // hop counts from 0: at hop 15 the sixteenth redirect is still followed; at hop 16 the sum
        // is 17 and the chain fails.
        if (hop + 1 > kMaxRedirects) {
            co_return OstrelError::transport(QNetworkReply::TooManyRedirectsError,
                                             QStringLiteral("Too many redirects"));
        }
        // A POST answered with 302 goes on as a GET without a body, while a PUT keeps its method
        // and body; 303 turns both into GET. With 307 and 308 only the address changes.
        const bool becomesGet = (status == 303 && out.method != "HEAD")
            || ((status == 301 || status == 302) && out.method == "POST");
        if (becomesGet) {
            out.method = "GET";
            out.body.clear();
            out.removeHeader("Content-Type");
        }
        out.url = to;
    }
}

QCoro::Task<ExchangeResult> authorizedExchange(QPointer<QNetworkAccessManager> manager,
                                               std::shared_ptr<DeviceSession> device, Outgoing out, ReadMode mode,
                                               Owner owner)
{
    if (!device)
        co_return co_await sendExchange(manager, std::move(out), mode, RedirectRule::platform, owner);

    auto token = co_await device->obtainToken(std::nullopt);
    if (!token)
        co_return token.error();
    out.setHeader("Authorization", "Bearer " + token->toUtf8());
    // Sent as a copy, because the resend after a 401 needs the same request again.
    auto first = co_await sendExchange(manager, out, mode, RedirectRule::sameOrigin, owner);
    if (!first || (*first)->status() != 401)
        co_return std::move(first);

    const QString rejected = *token;
    first->reset(); // its body or stream is of no use
    auto renewed = co_await device->obtainToken(rejected);
    if (!renewed)
        co_return renewed.error();
    out.setHeader("Authorization", "Bearer " + renewed->toUtf8());
    // A second 401 is not retried; it reaches the caller as the reply.
    co_return co_await sendExchange(manager, std::move(out), mode, RedirectRule::sameOrigin, owner);
}

} // namespace ostrel::detail
