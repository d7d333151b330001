#pragma once
// An in-memory SecretStore for tests. `available = false` makes every call
// fail the way a desktop without a secret service does.

#include <QMap>

#include "platform/SecretStore.h"

namespace ostrel::test {

class FakeSecretStore : public SecretStore {
public:
    QMap<QString, QByteArray> secrets;
    bool available = true;

    QCoro::Task<SecretResult<std::optional<QByteArray>>> readSecret(QString name) override;
    QCoro::Task<SecretResult<SecretDone>> writeSecret(QString name, QByteArray value) override;
    QCoro::Task<SecretResult<SecretDone>> removeSecret(QString name) override;

    static SecretStoreError unavailableError();
};

} // namespace ostrel::test
