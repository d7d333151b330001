#pragma once
// The HTTP client of one Ostrel server.
//
// Owned by a store (or made for a moment to probe an address); main thread.
// It holds the server's base address, the paired device's session when there
// is one, and two network access managers: one for ordinary requests and
// uploads, one for the event stream. Nothing in it changes after it is made.
// Destroying it aborts every request still in flight: their callers get an
// OperationCanceledError failure.
//
// Every request has one shape: base address + "/api" + path, a 60-second
// idle time-out (uploads 300), a JSON body with "Content-Type:
// application/json" when it has one, sent through performAuthorized and read
// with decodeReply. An endpoint function is a few lines:
//
//   QCoro::Task<Result<Agent, OstrelError>> OstrelClient::fetchAgent(QString agentId) const
//   {
//       auto path = apiPath(u"/agents/%1", {agentId});
//       if (!path)
//           co_return path.error();
//       co_return co_await send<Agent>(ApiRequest::get(*path));
//   }
//
// Coroutines here take their arguments by value and touch `this` only before
// their first suspension, so a caller may drop the client while they wait.

#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include "api/ApiPath.h"
#include "api/ApiRequest.h"
#include "api/EventStream.h"
#include "api/OstrelError.h"
#include "api/OutgoingFile.h"
#include "api/Replies.h"
#include "common/Json.h"
#include "common/Result.h"
#include "model/FileAttachment.h"

class QNetworkAccessManager;

namespace ostrel {

class DeviceSession;

class OstrelClient : public QObject {
    Q_OBJECT
public:
    // `device` is kept only when it was paired with exactly this base address
    // (compared as absolute text); a session paired elsewhere is never used.
    explicit OstrelClient(QUrl baseURL, std::shared_ptr<DeviceSession> device = {}, QObject* parent = nullptr);
    ~OstrelClient() override;

    const QUrl& baseURL() const { return m_baseURL; }
    const std::shared_ptr<DeviceSession>& device() const { return m_device; }

    // Sends `request` and gives the whole reply, whatever its status. With a
    // device session: its bearer token, redirects only within the same
    // scheme, host and port, and after a 401 one renewal naming the rejected
    // token and one resend. Fails only below HTTP (token, network, time-out,
    // cancellation) or for an address that cannot be made.
    QCoro::Task<Result<HttpResponse, OstrelError>> performAuthorized(ApiRequest request) const;

    // Reads a 2xx reply as R; any other status gives the server's error.
    template <json::Decodable R>
    static Result<R, OstrelError> decodeReply(const HttpResponse& response)
    {
        if (response.status >= 200 && response.status <= 299) {
            auto decoded = json::decode<R>(response.body);
            if (!decoded)
                return OstrelError::notUnderstood();
            return std::move(decoded).value();
        }
        return OstrelError::fromFailedResponse(response.status, response.body);
    }

    // performAuthorized, then decodeReply.
    template <json::Decodable R>
    QCoro::Task<Result<R, OstrelError>> send(ApiRequest request) const
    {
        auto response = co_await performAuthorized(std::move(request));
        if (!response)
            co_return response.error();
        co_return decodeReply<R>(*response);
    }

    // Opens the server's event stream; see EventStream.
    std::unique_ptr<EventStream> events() const;

    // Uploads one file to the agent's chat and gives the server's record of it.
    QCoro::Task<Result<FileAttachment, OstrelError>> uploadAttachment(QString agentId, OutgoingFile file) const;

    // ---- addresses (no network) ----

    // A base address (scheme, host, port) from what a user typed, or none.
    static std::optional<QUrl> normalizeAddress(const QString& text);
    // The same server on the next port (the Workspace's usual address), or none.
    static std::optional<QString> nextPortAddress(const QString& text);
    // scheme + "://" + host (+ ":" + port), no trailing "/".
    static QString absoluteText(const QUrl& url);
    // The path of the event stream under "/api": servers on this machine
    // also get the looks that agents ask for.
    static QString eventsPath(const QUrl& baseURL);
    // Where an attachment's content and a background image are loaded from;
    // none for an id or name that cannot be one path segment.
    std::optional<QUrl> attachmentURL(const QString& attachmentId) const;
    std::optional<QUrl> backgroundImageURL(const QString& name) const;
    // "/secrets/" + the name as one percent-encoded path segment.
    static Result<QString, OstrelError> secretPath(const QString& name);

private:
    Result<QUrl, OstrelError> addressOf(const QString& path) const;

    QUrl m_baseURL;
    QString m_baseText;
    std::shared_ptr<DeviceSession> m_device;
    QPointer<QNetworkAccessManager> m_session;
    QPointer<QNetworkAccessManager> m_streamSession;
};

} // namespace ostrel
