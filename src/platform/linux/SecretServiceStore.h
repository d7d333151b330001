#pragma once
// SecretStore over the desktop's Secret Service (through QtKeychain): each
// secret is one entry of `service`, named by its key. Nothing is ever written
// to a plain file: QtKeychain's insecure fallback stays off, so when no secret
// service answers every call fails with a sentence.
//
// Main thread. The store may be shared; each call runs one QtKeychain job.

#include <QString>

#include "platform/SecretStore.h"

namespace ostrel {

class SecretServiceStore final : public SecretStore {
public:
    explicit SecretServiceStore(QString service);

    QCoro::Task<SecretResult<std::optional<QByteArray>>> readSecret(QString name) override;
    QCoro::Task<SecretResult<SecretDone>> writeSecret(QString name, QByteArray value) override;
    QCoro::Task<SecretResult<SecretDone>> removeSecret(QString name) override;

private:
    QString m_service;
};

} // namespace ostrel
