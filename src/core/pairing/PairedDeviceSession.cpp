/*
 * Hands out a sign-in token, cached until shortly before it runs out. When a new one is needed,
 * the first caller starts a renewal and later callers wait for that same one. The renewal loads
 * the key, signs in, stores the outcome, updates the session if it still exists and then wakes the
 * waiters.
 */
#include "pairing/PairedDeviceSession.h"

#include <cmath>

#include <qcoro/qcorosignal.h>

#include "api/PairingError.h"
#include "platform/DeviceKeyStore.h"

namespace ostrel {

namespace {

// A token with a lifetime of 600 seconds is replaced from 540 seconds on.
constexpr double kRenewShare = 0.9;

class RenewalDone : public QObject {
    Q_OBJECT
signals:
    void done();
};

} // namespace

// One sign-in and everyone waiting for it.
struct PairedDeviceSession::Renewal {
    RenewalDone signal;
    std::optional<Result<PairingClient::SignedIn, OstrelError>> outcome;
};

PairedDeviceSession::PairedDeviceSession(DevicePairing pairing, DeviceKeyStore& keys, PairingClient client,
                                         PairingClient::Clock now)
    : m_pairing(std::move(pairing)), m_keys(keys), m_client(std::move(client)), m_now(std::move(now))
{
}

PairedDeviceSession::~PairedDeviceSession() = default;

QCoro::Task<Result<QString, OstrelError>> PairedDeviceSession::obtainToken(std::optional<QString> rejected)
{
    // Only a rejection of the cached token forces a sign-in; a caller rejected with an older one
    // gets the current token.
    if (m_token && rejected != m_token && m_now() < m_renewAt)
        co_return QString(*m_token);

    std::shared_ptr<Renewal> renewal = m_renewal;
    if (!renewal) {
        m_token.reset();
        renewal = std::make_shared<Renewal>();
        // Set before renew() starts, because renew() may finish without suspending and finish()
        // must then find and clear it.
        m_renewal = renewal;
        renew(weak_from_this(), renewal, &m_keys, m_pairing.keyID, m_client);
    }
    // The signal is not repeated, so waiting after the outcome is there would never end.
    if (!renewal->outcome)
        co_await qCoro(&renewal->signal, &RenewalDone::done);
    // The session may be gone by now; the outcome belongs to the renewal.
    const auto& outcome = *renewal->outcome;
    if (!outcome)
        co_return outcome.error();
    co_return QString(outcome->token);
}

// Holds the session weakly and the rest by copy or pointer, so waiters get their outcome even if
// the session goes. The key store must outlive it.
QCoro::Task<> PairedDeviceSession::renew(std::weak_ptr<PairedDeviceSession> session, std::shared_ptr<Renewal> renewal,
                                         DeviceKeyStore* keys, QString keyID, PairingClient client)
{
    std::optional<QByteArray> stored = co_await keys->loadKey(keyID);
    std::optional<DeviceKey> key;
    if (stored) {
        if (auto restored = DeviceKey::restore(*stored))
            key = *restored;
    }
    if (!key)
        renewal->outcome = Result<PairingClient::SignedIn, OstrelError>(PairingError::notPaired());
    else
        renewal->outcome = co_await client.signIn(*key);

    // The session is updated before the signal, so resumed callers already find the new token
    // cached.
    if (auto self = session.lock())
        self->finish(renewal);
    emit renewal->signal.done();
}

void PairedDeviceSession::finish(const std::shared_ptr<Renewal>& renewal)
{
    if (m_renewal == renewal)
        m_renewal.reset();
    const auto& outcome = *renewal->outcome;
    if (!outcome)
        return; // renewAt stays, so the next call signs in at once
    m_token = outcome->token;
    const double lifetime = outcome->lifetime;
    // A lifetime that is not a positive number makes the token good for one use.
    const double now = m_now();
    m_renewAt = (std::isfinite(lifetime) && lifetime > 0) ? now + kRenewShare * lifetime : now;
}

} // namespace ostrel

#include "PairedDeviceSession.moc"
