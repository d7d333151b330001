#pragma once
// The P-256 signing key a paired device proves itself with. The server knows
// it by its public key and by its key id, the RFC 7638 thumbprint of that
// public key; the same id names the key's entry in the secret store.
//
// A value: copies share one immutable OpenSSL key, so any thread may use it.
// The private scalar leaves it only through storedBytes(), the one form in
// which a key is kept; nothing prints it.

#include <memory>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "api/OstrelError.h"
#include "common/Result.h"

typedef struct evp_pkey_st EVP_PKEY;

namespace ostrel {

class DeviceKey {
public:
    enum class Kind { software };

    // A new key. Only fails when OpenSSL itself cannot make one.
    static std::optional<DeviceKey> create();
    // The key of a stored form: a type byte (0, software) and the 32-byte
    // private scalar, which must lie between 1 and the group order less one.
    // A missing or unknown type byte is "refused"; a bad scalar is refused too.
    static Result<DeviceKey, OstrelError> restore(const QByteArray& stored);

    Kind kind() const { return Kind::software; }
    QByteArray storedBytes() const;
    // X then Y, 32 bytes each, big endian.
    QByteArray publicRaw() const;
    // {"kty": "EC", "crv": "P-256", "x": ..., "y": ...}, every member a string.
    QJsonObject publicJWK() const;
    // base64url(SHA-256 of {"crv","kty","x","y"} written in that order, no spaces).
    QString thumbprint() const;
    // The ECDSA signature over SHA-256 of `bytes`: r then s, 32 bytes each.
    std::optional<QByteArray> sign(const QByteArray& bytes) const;

private:
    explicit DeviceKey(std::shared_ptr<EVP_PKEY> key);
    std::shared_ptr<EVP_PKEY> m_key;
};

} // namespace ostrel
