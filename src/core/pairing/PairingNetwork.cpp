#include "pairing/PairingNetwork.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <qcoro/qcoronetworkreply.h>

#include "api/NetworkAccess.h"

namespace ostrel {

namespace {

// Forgets every cookie it is given.
class NoCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
};

// One connection's manager, shared by its copies and by its requests.
struct PairingConnection {
    PairingConnection() = default;
    PairingConnection(const PairingConnection&) = delete;
    PairingConnection& operator=(const PairingConnection&) = delete;
    ~PairingConnection()
    {
        // The last request may end inside its reply's own finished signal.
        if (manager)
            manager->deleteLater();
    }

    QNetworkAccessManager* take()
    {
        // Made on first use because most runs never pair. The application
        // object takes it down if no event loop runs after its connection goes.
        if (!manager) {
            manager = NetworkAccess::make(QCoreApplication::instance());
            manager->setCookieJar(new NoCookies(manager));
            manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        }
        return manager;
    }

    QPointer<QNetworkAccessManager> manager;
};

struct LaterDelete {
    void operator()(QNetworkReply* reply) const
    {
        // The reply may still be inside its own finished signal.
        if (reply)
            reply->deleteLater();
    }
};

QCoro::Task<Result<PairingReply, OstrelError>> postOn(std::shared_ptr<PairingConnection> connection, QUrl url,
                                                     QByteArray body)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(int(std::chrono::milliseconds(PairingNetwork::requestTimeLimit).count()));

    std::unique_ptr<QNetworkReply, LaterDelete> reply(connection->take()->post(request, body));
    if (!reply->isFinished())
        co_await qCoro(reply.get()).waitForFinished();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Nothing here aborts a reply, so a cancelled one ran out of time.
    if (error == QNetworkReply::OperationCanceledError)
        co_return OstrelError::transport(QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
    // A reply with a status is the server's answer, whatever Qt thinks of it.
    if (error != QNetworkReply::NoError && !status.isValid())
        co_return OstrelError::transport(error, reply->errorString());
    co_return PairingReply{reply->readAll(), status.isValid() ? status.toInt() : 0};
}

} // namespace

PairingNetwork::Send PairingNetwork::connection()
{
    auto shared = std::make_shared<PairingConnection>();
    return [shared](QUrl url, QByteArray body) { return postOn(shared, std::move(url), std::move(body)); };
}

} // namespace ostrel
