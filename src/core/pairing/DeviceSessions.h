#pragma once
// The device sessions of this process, one per device key id. A session is
// made the first time a pairing with its key id is looked up and kept until
// the registry goes, also after its environment was removed (its key is then
// gone, and a sign-in of it fails with "not-paired").
//
// Owned by main (or a test) and outliving the environments; main thread.

#include <map>
#include <memory>
#include <optional>

#include "model/DevicePairing.h"
#include "pairing/PairedDeviceSession.h"

namespace ostrel {

class DeviceKeyStore;

class DeviceSessions {
public:
    explicit DeviceSessions(PairingClient::Send send = PairingNetwork::connection(),
                            PairingClient::Clock now = PairingClient::systemClock());

    // The session of the pairing's key id, made with `keys` when there is none
    // yet; an existing one is returned as it was made. None without a pairing.
    std::shared_ptr<PairedDeviceSession> lookUpOrCreate(const std::optional<DevicePairing>& pairing,
                                                        DeviceKeyStore& keys);

    qsizetype size() const { return qsizetype(m_sessions.size()); }

private:
    PairingClient::Send m_send;
    PairingClient::Clock m_now;
    std::map<QString, std::shared_ptr<PairedDeviceSession>> m_sessions;
};

} // namespace ostrel
