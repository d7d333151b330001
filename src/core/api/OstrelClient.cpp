/*
 * Turns API calls into exchanges with one server: a path becomes an address under the base, the
 * request goes out with the device's token if there is a device, and the reply comes back as plain
 * values. Whole replies and event streams run on separate managers. Failures travel as values in a
 * Result; in performAuthorized an HTTP error status is not one of them, so its callers must look
 * at the status.
 */
#include "api/OstrelClient.h"

#include <QNetworkAccessManager>

#include "api/DeviceSession.h"
#include "api/HttpExchange.h"
#include "api/MultipartBody.h"
#include "api/NetworkAccess.h"

namespace ostrel {

namespace {

// replyLimit is not given here and so keeps its default, kMaxReplyBytes.
detail::Outgoing outgoing(QUrl url, ApiRequest request)
{
    return detail::Outgoing{std::move(url), std::move(request.method), std::move(request.headers),
                            std::move(request.body), request.timeout};
}

} // namespace

OstrelClient::OstrelClient(QUrl baseURL, std::shared_ptr<DeviceSession> device, QObject* parent)
    : QObject(parent)
    , m_baseURL(std::move(baseURL))
    , m_baseText(absoluteText(m_baseURL))
{
    // A device whose origin differs from the base is dropped without an error; m_device then stays
    // null and requests go out without its token.
    if (device && device->origin() == m_baseText)
        m_device = std::move(device);
    m_session = NetworkAccess::make(this);
    m_streamSession = NetworkAccess::make(this);
}

OstrelClient::~OstrelClient() = default;

Result<QUrl, OstrelError> OstrelClient::addressOf(const QString& path) const
{
    // The parts are joined as text, so the path must begin with a slash and be percent-encoded
    // already; StrictMode rejects bad characters instead of repairing them.
    QUrl url(m_baseText + QStringLiteral("/api") + path, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
        return OstrelError{QStringLiteral("The request was not sent: its address is not valid."), std::nullopt,
                           std::nullopt};
    }
    return url;
}

QCoro::Task<Result<HttpResponse, OstrelError>> OstrelClient::performAuthorized(ApiRequest request) const
{
    auto url = addressOf(request.path);
    if (!url)
        co_return url.error();
    auto exchange = co_await detail::authorizedExchange(m_session, m_device, outgoing(*url, std::move(request)),
                                                        detail::ReadMode::whole);
    if (!exchange)
        co_return exchange.error();
    const detail::Exchange& done = **exchange;
    HttpResponse response;
    response.status = done.status();
    response.headers = done.headers();
    // sendExchange only waits for a whole reply and reads nothing of it, so the full body is still
    // buffered here.
    if (QNetworkReply* reply = done.reply())
        response.body = reply->readAll();
    co_return response;
}

std::unique_ptr<EventStream> OstrelClient::events() const
{
    ApiRequest request = ApiRequest::get(eventsPath(m_baseURL));
    request.setHeader("Accept", "text/event-stream");
    auto url = addressOf(request.path);
    // A bad address is not reported here but handed to the stream, as events() has no Result to
    // give it in.
    Result<detail::Outgoing, OstrelError> out = url ? Result<detail::Outgoing, OstrelError>(
                                                          outgoing(*url, std::move(request)))
                                                    : Result<detail::Outgoing, OstrelError>(url.error());
    return std::unique_ptr<EventStream>(new EventStream(m_streamSession, m_device, std::move(out)));
}

QCoro::Task<Result<FileAttachment, OstrelError>> OstrelClient::uploadAttachment(QString agentId,
                                                                                OutgoingFile file) const
{
    auto path = apiPath(u"/agents/%1/attachments", {agentId});
    if (!path)
        co_return path.error();
    const QByteArray boundary = MultipartBody::makeBoundary();
    ApiRequest request = ApiRequest::withBody("POST", *path, MultipartBody::build(boundary, file),
                                              MultipartBody::contentType(boundary));
    // This becomes the idle time-out of the exchange, so it bounds the silence between signs of
    // progress, not the length of the whole upload.
    request.timeout = kUploadTimeout;
    auto reply = co_await send<ReplyWith<"attachment", FileAttachment>>(std::move(request));
    if (!reply)
        co_return reply.error();
    co_return std::move(reply->value);
}

} // namespace ostrel
