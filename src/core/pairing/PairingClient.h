#pragma once
// The six requests of pairing and sign-in to one server, known by its origin
// and the instance id this device expects of it. Builds the requests, signs
// the tokens, checks the server's proof and words every failure for pairing.
// Nothing is retried here.
//
// A value; its operations run on the main thread and may overlap.

#include <functional>

#include <QJsonObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include "api/OstrelError.h"
#include "common/Result.h"
#include "pairing/DeviceKey.h"
#include "pairing/PairingInvitation.h"
#include "pairing/PairingNetwork.h"

namespace ostrel {

class PairingClient {
public:
    using Send = PairingNetwork::Send;
    // This device's time, in seconds since 1970.
    using Clock = std::function<double()>;

    struct Claim {
        QString id;
        QString code;         // the six-digit comparison number
        double expiresAt = 0; // on this device's clock
    };
    struct SignedIn {
        QString token;
        double lifetime = 0; // seconds
        QString deviceID;
    };
    enum class ClaimState { waiting, approved, expired, cancelled };

    PairingClient(QString origin, QString instanceID, Send send = PairingNetwork::connection(),
                  Clock now = systemClock());

    const QString& origin() const { return m_origin; }
    const QString& instanceID() const { return m_instanceID; }

    QCoro::Task<Result<Claim, OstrelError>> claim(PairingInvitation invitation, DeviceKey key, QString label,
                                                  QString platform) const;
    QCoro::Task<Result<ClaimState, OstrelError>> status(QString claimID) const;
    // The answer is read and not used.
    QCoro::Task<Result<QString, OstrelError>> cancel(QString claimID) const;
    QCoro::Task<Result<SignedIn, OstrelError>> signIn(DeviceKey key) const;

    // One POST of `body` to origin + path, the reply as a JSON object whose
    // `required` members are all strings (or objects, for "device").
    QCoro::Task<Result<QJsonObject, OstrelError>> post(QString path, QJsonObject body, QStringList required) const;

    // An ISO 8601 time in UTC with fractional seconds ("2025-01-02T03:04:05.678Z",
    // or a zone as "+0100"), in seconds since 1970.
    static std::optional<double> parseServerTime(const QString& text);
    static Clock systemClock();

private:
    QString m_origin;
    QString m_instanceID;
    Send m_send;
    Clock m_now;
};

} // namespace ostrel
