/*
 * Makes, stores, restores and uses a P-256 key, converting between OpenSSL's objects and byte
 * strings of fixed width. A key comes from create, or from restore, which rebuilds the whole pair
 * from the private scalar alone; storedBytes writes the form that restore reads. The public side
 * is built in steps: publicRaw feeds publicJWK, which feeds thumbprint, so a change to the first
 * changes the key's id. Failures come back as empty results or errors, not as exceptions.
 */
#include "pairing/DeviceKey.h"

#include <array>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/param_build.h>

#include <QCryptographicHash>

#include "pairing/Base64Url.h"
#include "api/PairingError.h"

namespace ostrel {

namespace {

// Bytes in a private scalar, in one coordinate and in each half of a signature.
constexpr int kScalarSize = 32;
constexpr char kSoftwareType = 0;

// Overwrites the number's memory before freeing it, because some of these numbers are private
// scalars.
struct BnFree {
    void operator()(BIGNUM* bn) const { BN_clear_free(bn); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

// Given a null pointer, OpenSSL allocates the number, and the caller then owns it.
Bn bnParam(const EVP_PKEY* key, const char* name)
{
    BIGNUM* bn = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &bn) != 1)
        return nullptr;
    return Bn(bn);
}

// Keeps leading zeros: a number that fits in 31 bytes comes out as one zero byte and those 31.
// That lets X and Y be split at byte 32 and gives a stored scalar the length restore demands. A
// null or too large number gives empty bytes.
QByteArray padded(const BIGNUM* bn)
{
    QByteArray out(kScalarSize, '\0');
    if (!bn || BN_bn2binpad(bn, reinterpret_cast<unsigned char*>(out.data()), kScalarSize) != kScalarSize)
        return {};
    return out;
}

// The uncompressed public point (0x04, X, Y) of a private scalar.
QByteArray publicPointOf(const BIGNUM* scalar)
{
    std::unique_ptr<EC_GROUP, decltype(&EC_GROUP_free)> group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1),
                                                              &EC_GROUP_free);
    if (!group)
        return {};
    std::unique_ptr<EC_POINT, decltype(&EC_POINT_free)> point(EC_POINT_new(group.get()), &EC_POINT_free);
    if (!point || EC_POINT_mul(group.get(), point.get(), scalar, nullptr, nullptr, nullptr) != 1)
        return {};
    // 1 byte for the 0x04 mark and 32 for each coordinate make 65.
    QByteArray out(65, '\0');
    const size_t written = EC_POINT_point2oct(group.get(), point.get(), POINT_CONVERSION_UNCOMPRESSED,
                                              reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()), nullptr);
    if (written != 65)
        return {};
    return out;
}

// Zero would give the point at infinity as public key, and a scalar at or above the group order
// repeats the key of a smaller one, so both are turned down.
bool scalarInRange(const BIGNUM* scalar)
{
    std::unique_ptr<EC_GROUP, decltype(&EC_GROUP_free)> group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1),
                                                              &EC_GROUP_free);
    if (!group)
        return false;
    const BIGNUM* order = EC_GROUP_get0_order(group.get());
    return !BN_is_zero(scalar) && !BN_is_negative(scalar) && BN_cmp(scalar, order) < 0;
}

std::shared_ptr<EVP_PKEY> own(EVP_PKEY* key)
{
    return std::shared_ptr<EVP_PKEY>(key, &EVP_PKEY_free);
}

} // namespace

DeviceKey::DeviceKey(std::shared_ptr<EVP_PKEY> key) : m_key(std::move(key)) {}

std::optional<DeviceKey> DeviceKey::create()
{
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    if (!key)
        return std::nullopt;
    return DeviceKey(own(key));
}

Result<DeviceKey, OstrelError> DeviceKey::restore(const QByteArray& stored)
{
    if (stored.isEmpty() || stored.at(0) != kSoftwareType)
        return PairingError::refused();
    // With the type byte gone exactly 32 bytes must remain; a stored form of any length but 33 is
    // refused, not padded or cut.
    const QByteArray scalarBytes = stored.mid(1);
    if (scalarBytes.size() != kScalarSize)
        return PairingError::refused();
    Bn scalar(BN_bin2bn(reinterpret_cast<const unsigned char*>(scalarBytes.constData()), kScalarSize, nullptr));
    if (!scalar || !scalarInRange(scalar.get()))
        return PairingError::refused();
    // The stored form has no public half. It is computed here and put into the key, since
    // publicRaw reads X and Y from there.
    const QByteArray point = publicPointOf(scalar.get());
    if (point.isEmpty())
        return PairingError::refused();

    std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> build(OSSL_PARAM_BLD_new(), &OSSL_PARAM_BLD_free);
    if (!build
        || OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) != 1
        || OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_PRIV_KEY, scalar.get()) != 1
        || OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, point.constData(),
                                            size_t(point.size())) != 1) {
        return PairingError::refused();
    }
    // The builder only refers to the pushed scalar and point until this call copies them, so both
    // must live at least this long.
    std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(build.get()),
                                                                   &OSSL_PARAM_free);
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1
        || EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_KEYPAIR, params.get()) != 1) {
        return PairingError::refused();
    }
    return DeviceKey(own(key));
}

QByteArray DeviceKey::storedBytes() const
{
    // If the scalar cannot be read, the result is the type byte alone, which restore refuses for
    // its length.
    const Bn scalar = bnParam(m_key.get(), OSSL_PKEY_PARAM_PRIV_KEY);
    return QByteArray(1, kSoftwareType) + padded(scalar.get());
}

QByteArray DeviceKey::publicRaw() const
{
    const Bn x = bnParam(m_key.get(), OSSL_PKEY_PARAM_EC_PUB_X);
    const Bn y = bnParam(m_key.get(), OSSL_PKEY_PARAM_EC_PUB_Y);
    return padded(x.get()) + padded(y.get());
}

QJsonObject DeviceKey::publicJWK() const
{
    // Each 32-byte coordinate becomes 43 characters of base64url without padding.
    const QByteArray raw = publicRaw();
    return {
        {QStringLiteral("kty"), QStringLiteral("EC")},
        {QStringLiteral("crv"), QStringLiteral("P-256")},
        {QStringLiteral("x"), base64url::encode(raw.left(kScalarSize))},
        {QStringLiteral("y"), base64url::encode(raw.mid(kScalarSize))},
    };
}

QString DeviceKey::thumbprint() const
{
    // None of the four values can hold a quote or a backslash, so the text below needs no JSON
    // escaping.
    const QJsonObject jwk = publicJWK();
    const auto member = [&jwk](const char* name) { return jwk.value(QLatin1String(name)).toString(); };
    // The member order is fixed by RFC 7638, whatever order the object keeps.
    const QString canonical = QStringLiteral(R"({"crv":"%1","kty":"%2","x":"%3","y":"%4"})")
                                  .arg(member("crv"), member("kty"), member("x"), member("y"));
    return base64url::encode(QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256));
}

std::optional<QByteArray> DeviceKey::sign(const QByteArray& bytes) const
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestSignInit_ex(context.get(), nullptr, "SHA256", nullptr, nullptr, m_key.get(), nullptr) != 1)
        return std::nullopt;
    // The first EVP_DigestSign call has no output buffer and gives only the largest possible
    // length. The second one signs and sets length to what it really wrote.
    size_t length = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    if (EVP_DigestSign(context.get(), nullptr, &length, data, size_t(bytes.size())) != 1)
        return std::nullopt;
    QByteArray der(qsizetype(length), '\0');
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(der.data()), &length, data,
                       size_t(bytes.size())) != 1) {
        return std::nullopt;
    }
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.constData());
    // Parses length bytes and not the whole buffer: a 70-byte signature in a 72-byte buffer leaves
    // two unused bytes at the end. DER integers vary in size, so r and s are taken out and written
    // again at 32 bytes each.
    std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> signature(d2i_ECDSA_SIG(nullptr, &cursor, long(length)),
                                                                    &ECDSA_SIG_free);
    if (!signature)
        return std::nullopt;
    QByteArray raw(2 * kScalarSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(raw.data());
    // r and s still belong to the signature object and must not be freed here.
    if (BN_bn2binpad(ECDSA_SIG_get0_r(signature.get()), out, kScalarSize) != kScalarSize
        || BN_bn2binpad(ECDSA_SIG_get0_s(signature.get()), out + kScalarSize, kScalarSize) != kScalarSize) {
        return std::nullopt;
    }
    return raw;
}

} // namespace ostrel
