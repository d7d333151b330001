/*
 * Lets a network request out only when the launch mode allows it. Requests made on the manager
 * pass through createRequest, which gives either a real reply from the base class or one that
 * fails on its own. To callers a stopped request looks like a server that cannot be reached, so
 * they need no special case.
 */
#include "api/LaunchGate.h"

#include <QNetworkReply>
#include <QTimer>

namespace ostrel {

namespace {

// The answer to a request the gate stopped: it finishes on the next turn of
// the event loop with ConnectionRefusedError, like a server that is not there.
class RefusedReply : public QNetworkReply {
public:
    RefusedReply(QNetworkAccessManager::Operation op, const QNetworkRequest& request, QObject* parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(op);
        QIODevice::open(QIODevice::ReadOnly);
        // Delayed by one turn so that the caller can connect to the signals first. If abort()
        // comes earlier, its error stands, since finishWith acts only once.
        QTimer::singleShot(0, this, [this] {
            finishWith(QNetworkReply::ConnectionRefusedError, QStringLiteral("Connection refused"));
        });
    }

    void abort() override { finishWith(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled")); }
    qint64 bytesAvailable() const override { return 0; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }

private:
    void finishWith(QNetworkReply::NetworkError error, const QString& text)
    {
        if (isFinished())
            return;
        setError(error, text);
        setFinished(true);
        emit errorOccurred(error);
        emit finished();
    }
};

} // namespace

LaunchGate::LaunchGate(LaunchGuard::Mode mode, QObject* parent)
    : QNetworkAccessManager(parent)
    , m_mode(std::move(mode))
{
}

QNetworkReply* LaunchGate::createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData)
{
    if (!LaunchGuard::allows(request.url(), m_mode))
        return new RefusedReply(op, request, this);
    QNetworkRequest checked(request);
    // Overrides the policy the caller set; a redirect must come back as a new request and pass the
    // check above.
    checked.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return QNetworkAccessManager::createRequest(op, checked, outgoingData);
}

} // namespace ostrel
