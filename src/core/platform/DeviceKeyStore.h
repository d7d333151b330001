#pragma once
// Where the device keys of paired environments live. Removing an environment
// deletes its key through this; the rest of the key's life (making, signing)
// belongs to pairing.
//
// Main thread only. Deleting never fails visibly: a key that is already gone,
// or a store that does not answer, leaves nothing for the caller to do.

#include <QString>

namespace ostrel {

class DeviceKeyStore {
public:
    virtual ~DeviceKeyStore() = default;
    virtual void deleteKey(const QString& keyID) = 0;
};

// The key store of launches that must leave the user's keys alone: it finds
// no key and deletes nothing.
class NoDeviceKeys final : public DeviceKeyStore {
public:
    void deleteKey(const QString&) override {}
};

} // namespace ostrel
