#pragma once
// Where the device keys of paired environments are kept, one entry per key
// id, in the stored form pairing gives (the key's type byte and its private
// scalar). Pairing saves a key once the server's owner approved the device,
// the device session loads it for every sign-in, and removing an environment
// deletes it.
//
// Main thread. Loading never fails: an entry that is missing or cannot be read
// is no key. Deleting never fails visibly either. The caller keeps the store
// alive until its tasks finish.

#include <optional>

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

namespace ostrel {

enum class KeySaveFailure {
    refused, // this launch keeps no keys
    notKept, // the secret store did not take it
};

class DeviceKeyStore {
public:
    virtual ~DeviceKeyStore() = default;
    virtual QCoro::Task<std::optional<QByteArray>> loadKey(QString keyID) = 0;
    // Replaces what was kept under the id; none on success.
    virtual QCoro::Task<std::optional<KeySaveFailure>> saveKey(QString keyID, QByteArray stored) = 0;
    virtual void deleteKey(const QString& keyID) = 0;
};

// The key store of launches that must leave the user's keys alone: it finds
// no key, refuses to keep one and deletes nothing.
class NoDeviceKeys final : public DeviceKeyStore {
public:
    QCoro::Task<std::optional<QByteArray>> loadKey(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<KeySaveFailure>> saveKey(QString, QByteArray) override
    {
        co_return KeySaveFailure::refused;
    }
    void deleteKey(const QString&) override {}
};

} // namespace ostrel
