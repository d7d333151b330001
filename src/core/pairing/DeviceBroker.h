#pragma once
// The pairing operations of the computer that runs the server, as the
// broker carries them out: listing the paired devices, making, watching and
// cancelling a pairing code (relayed to the server), and approving a claim
// or removing a device (both confirmed by the owner first).
//
// `BrokerDevices` is the real one, over the app's broker link. Every
// failure is a BrokerCallFailure: the broker's own sentence with its two
// flags, or, for a reply that does not read as expected, the reading
// error's sentence with neither flag. Main thread only.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "common/Json.h"
#include "common/Result.h"
#include "model/PairingStatus.h"
#include "platform/BrokerLink.h"

namespace ostrel {

// A pairing code the server made: its id, the code a device reads, and
// when it runs out (as the server writes dates).
struct HostInvitation {
    QString id;
    QString text;
    QString expiresAt;

    static json::Decoded<HostInvitation> fromJson(const QJsonValue& value);
    bool operator==(const HostInvitation&) const = default;
};

class DeviceBroker {
public:
    template <class T>
    using Answer = QCoro::Task<Result<T, BrokerCallFailure>>;

    virtual ~DeviceBroker() = default;
    virtual Answer<QList<PairedDevice>> listDevices() = 0;
    virtual Answer<HostInvitation> startPairing() = 0;
    virtual Answer<PairingStatus> pairingStatus() = 0;
    virtual Answer<BrokerDone> cancelPairing(QString invitation) = 0;
    // Owner-confirmed.
    virtual Answer<BrokerDone> approvePairing(QString claim, QString code) = 0;
    // Owner-confirmed.
    virtual Answer<BrokerDone> revokeDevice(QString device) = 0;
};

class BrokerDevices final : public DeviceBroker {
public:
    // `link` outlives this.
    explicit BrokerDevices(BrokerLink& link) : m_link(&link) {}

    Answer<QList<PairedDevice>> listDevices() override;
    Answer<HostInvitation> startPairing() override;
    Answer<PairingStatus> pairingStatus() override;
    Answer<BrokerDone> cancelPairing(QString invitation) override;
    Answer<BrokerDone> approvePairing(QString claim, QString code) override;
    Answer<BrokerDone> revokeDevice(QString device) override;

    // The failure of a result that did not read as expected.
    static BrokerCallFailure unreadable(const json::DecodeError& error);

private:
    BrokerLink* m_link;
};

} // namespace ostrel
