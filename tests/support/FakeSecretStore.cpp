/*
 * Answers each secret call from one in-memory map, checking `available` first, so a failed write
 * or removal leaves the map as it was.
 */
#include "support/FakeSecretStore.h"

namespace ostrel::test {

SecretStoreError FakeSecretStore::unavailableError()
{
    return SecretStoreError{QStringLiteral("The secret store did not answer.")};
}

QCoro::Task<SecretResult<std::optional<QByteArray>>> FakeSecretStore::readSecret(QString name)
{
    if (!available)
        co_return unavailableError();
    // A missing name is a success holding no value, distinct from the error above and from a
    // stored empty value.
    if (!secrets.contains(name))
        co_return std::optional<QByteArray>{};
    co_return std::optional<QByteArray>(secrets.value(name));
}

QCoro::Task<SecretResult<SecretDone>> FakeSecretStore::writeSecret(QString name, QByteArray value)
{
    if (!available)
        co_return unavailableError();
    secrets.insert(name, value);
    co_return SecretDone{};
}

// Removing a name that was never stored also succeeds.
QCoro::Task<SecretResult<SecretDone>> FakeSecretStore::removeSecret(QString name)
{
    if (!available)
        co_return unavailableError();
    secrets.remove(name);
    co_return SecretDone{};
}

} // namespace ostrel::test
