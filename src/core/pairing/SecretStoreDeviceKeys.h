#pragma once
// The device keys of a normal launch, kept in this computer's secret store:
// one entry per key id, holding the key's stored form. There is no other
// place: when no secret store answers, saving fails and nothing is written
// anywhere else. A fixture launch keeps nothing and never touches the store.
//
// Made by main; main thread. Shares the secret store with its pending tasks.

#include <memory>

#include "platform/DeviceKeyStore.h"
#include "platform/SecretStore.h"
#include "settings/LaunchGuard.h"

namespace ostrel {

class SecretStoreDeviceKeys final : public DeviceKeyStore {
public:
    // The secret store's service of device keys.
    static constexpr auto service = "com.tryostrel.ostrel.device-key";

    SecretStoreDeviceKeys(std::shared_ptr<SecretStore> secrets, LaunchGuard::Mode::Kind launchMode);

    QCoro::Task<std::optional<QByteArray>> loadKey(QString keyID) override;
    QCoro::Task<std::optional<KeySaveFailure>> saveKey(QString keyID, QByteArray stored) override;
    void deleteKey(const QString& keyID) override;

private:
    bool keepsNothing() const { return m_launchMode == LaunchGuard::Mode::Kind::fixture; }

    std::shared_ptr<SecretStore> m_secrets;
    LaunchGuard::Mode::Kind m_launchMode;
};

} // namespace ostrel
