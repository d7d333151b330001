/*
 * Turns the secret store's results into the key store's answers: a failed read is no key, a failed
 * write is notKept. A fixture launch returns before the store is used. Loading and saving hold
 * their own share of the store across the wait.
 */
#include "pairing/SecretStoreDeviceKeys.h"

namespace ostrel {

namespace {

// Takes both arguments by value because nobody awaits it: the task's frame must own them after
// deleteKey has returned.
QCoro::Task<> removeQuietly(std::shared_ptr<SecretStore> secrets, QString keyID)
{
    co_await secrets->removeSecret(std::move(keyID)); // a key that is gone already is fine
}

} // namespace

SecretStoreDeviceKeys::SecretStoreDeviceKeys(std::shared_ptr<SecretStore> secrets, LaunchGuard::Mode::Kind launchMode)
    : m_secrets(std::move(secrets)), m_launchMode(launchMode)
{
}

QCoro::Task<std::optional<QByteArray>> SecretStoreDeviceKeys::loadKey(QString keyID)
{
    if (keepsNothing() || !m_secrets)
        co_return std::nullopt;
    const std::shared_ptr<SecretStore> secrets = m_secrets;
    const auto read = co_await secrets->readSecret(std::move(keyID));
    if (!read)
        co_return std::nullopt;
    co_return *read;
}

QCoro::Task<std::optional<KeySaveFailure>> SecretStoreDeviceKeys::saveKey(QString keyID, QByteArray stored)
{
    // Checked before the store, so a fixture launch without one still answers refused.
    if (keepsNothing())
        co_return KeySaveFailure::refused;
    if (!m_secrets)
        co_return KeySaveFailure::notKept;
    const std::shared_ptr<SecretStore> secrets = m_secrets;
    const auto written = co_await secrets->writeSecret(std::move(keyID), std::move(stored));
    if (!written)
        co_return KeySaveFailure::notKept;
    co_return std::nullopt;
}

void SecretStoreDeviceKeys::deleteKey(const QString& keyID)
{
    if (keepsNothing() || !m_secrets)
        return;
    removeQuietly(m_secrets, keyID);
}

} // namespace ostrel
