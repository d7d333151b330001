/*
 * Looks a session up by its key id and makes it on first use. Callers with the same key id get the
 * same object, so they share its cached token and its running sign-in.
 */
#include "pairing/DeviceSessions.h"

namespace ostrel {

DeviceSessions::DeviceSessions(PairingClient::Send send, PairingClient::Clock now)
    : m_send(std::move(send)), m_now(std::move(now))
{
}

std::shared_ptr<PairedDeviceSession> DeviceSessions::lookUpOrCreate(const std::optional<DevicePairing>& pairing,
                                                                    DeviceKeyStore& keys)
{
    if (!pairing)
        return {};
    auto found = m_sessions.find(pairing->keyID);
    if (found != m_sessions.end())
        return found->second;
    auto session = std::make_shared<PairedDeviceSession>(
        *pairing, keys, PairingClient(pairing->origin, pairing->instanceID, m_send, m_now), m_now);
    m_sessions.emplace(pairing->keyID, session);
    return session;
}

} // namespace ostrel
