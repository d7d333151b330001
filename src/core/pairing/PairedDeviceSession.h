#pragma once
// The device session of a paired environment: signs in with the device key,
// holds the bearer token, and signs in again once 90 % of the token's lifetime
// has passed or a caller names the held token as refused by the server.
//
// Made by DeviceSessions, one per key id for the whole process, and shared
// (std::shared_ptr) by every store and client of that environment. Main
// thread. Any number of callers may ask at once: one sign-in runs, and all of
// them get its token or its error. No failure is kept: the next call signs in
// afresh. The key store must outlive the session.

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "api/DeviceSession.h"
#include "model/DevicePairing.h"
#include "pairing/PairingClient.h"

namespace ostrel {

class DeviceKeyStore;

class PairedDeviceSession final : public DeviceSession, public std::enable_shared_from_this<PairedDeviceSession> {
public:
    PairedDeviceSession(DevicePairing pairing, DeviceKeyStore& keys, PairingClient client,
                        PairingClient::Clock now = PairingClient::systemClock());
    ~PairedDeviceSession() override;

    QString origin() const override { return m_pairing.origin; }
    QCoro::Task<Result<QString, OstrelError>> obtainToken(std::optional<QString> rejected) override;

    const DevicePairing& pairing() const { return m_pairing; }

private:
    struct Renewal;
    static QCoro::Task<> renew(std::weak_ptr<PairedDeviceSession> session, std::shared_ptr<Renewal> renewal,
                               DeviceKeyStore* keys, QString keyID, PairingClient client);
    void finish(const std::shared_ptr<Renewal>& renewal);

    DevicePairing m_pairing;
    DeviceKeyStore& m_keys;
    PairingClient m_client;
    PairingClient::Clock m_now;
    std::optional<QString> m_token;
    double m_renewAt = -std::numeric_limits<double>::infinity();
    std::shared_ptr<Renewal> m_renewal;
};

} // namespace ostrel
