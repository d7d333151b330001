/*
 * Plays the server's side of pairing and sign-in. The fields hold one consistent set of ids,
 * nonces and times, from which the codes and reply bodies are built. `serve` renders those bodies
 * once and hands them to FakeServer, so a field changed later reaches a route only after another
 * call. `verifiedClaims` stands apart from that state: it checks a device token against a public
 * key with OpenSSL and hands back the decoded claims.
 */
#include "support/PairingServerKit.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace ostrel::test {

namespace {

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray fromBase64Url(const QString& text)
{
    // Input without padding is accepted, and characters outside the alphabet are skipped rather
    // than reported, so callers must check the decoded length themselves.
    return QByteArray::fromBase64(text.toLatin1(), QByteArray::Base64UrlEncoding);
}

} // namespace

PairingServerKit::PairingServerKit(FakeServer& fakeServer) : server(fakeServer) {}

QString PairingServerKit::codeOf(const QJsonObject& body)
{
    return QStringLiteral("OSTREL1.")
        + QString::fromLatin1(compact(body).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString PairingServerKit::code(std::optional<double> expiresAt) const
{
    // Times come in as seconds and go out multiplied by 1000: the default 1893456000.25 is written
    // as 1893456000250.
    return codeOf({{"n", invitationID},
                   {"i", instanceID},
                   {"o", origin()},
                   {"p", "pair"},
                   {"s", secret},
                   {"e", expiresAt.value_or(nowSeconds) * 1000}});
}

QByteArray PairingServerKit::challengeReply(const QString& nonce) const
{
    return compact({{"nonce", nonce}, {"now", serverNow}});
}

QByteArray PairingServerKit::serverProof() const
{
    // Written out here rather than taken from the app, so a wrong label or
    // joining in the app shows.
    const QByteArray message = "ostrel-pair-server-v1" + QByteArray(1, '\0') + claimID.toUtf8() + QByteArray(1, '\0')
        + claimNonce.toUtf8();
    // The secret is the HMAC key, not part of the message. With the default fields the message is
    // the label, a zero byte, "claim-1", a zero byte and "nonce-claim".
    return QMessageAuthenticationCode::hash(message, secret.toUtf8(), QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray PairingServerKit::claimReply(const QString& proof) const
{
    return compact({{"claim", claimID}, {"proof", proof}, {"expiresAt", claimEnds}});
}

QByteArray PairingServerKit::sessionReply(const QString& token, const QString& instance) const
{
    return compact({{"token", token},
                    {"expiresAt", sessionEnds},
                    {"now", serverNow},
                    {"instanceId", instance},
                    {"device", QJsonObject{{"id", deviceID}}}});
}

QByteArray PairingServerKit::stateReply(const QString& state)
{
    return compact({{"state", state}});
}

void PairingServerKit::serve()
{
    server.route("POST", "/api/pair/challenge", FakeReply::json(200, challengeReply(claimNonce)));
    // The proof covers `claimNonce`, the same nonce the challenge route above gives out; the two
    // must come from the same field value to match.
    server.route("POST", "/api/pair/claim", FakeReply::json(200, claimReply(QString::fromLatin1(serverProof()))));
    server.route("POST", "/api/pair/status", FakeReply::json(200, stateReply("approved")));
    server.route("POST", "/api/pair/cancel", FakeReply::json(200, stateReply("cancelled")));
    server.route("POST", "/api/device/challenge", FakeReply::json(200, challengeReply(signInNonce)));
    server.route("POST", "/api/device/session", FakeReply::json(200, sessionReply("bearer-1", instanceID)));
}

QList<RecordedRequest> PairingServerKit::requestsTo(const QByteArray& path) const
{
    QList<RecordedRequest> out;
    for (const RecordedRequest& request : server.requests()) {
        if (request.path() == path)
            out.append(request);
    }
    return out;
}

// Gives nothing for a wrong number of parts, wrong lengths or a failed signature. The token's
// header is signed over but not decoded; the curve and hash are fixed here.
std::optional<QJsonObject> PairingServerKit::verifiedClaims(const QString& token, const QJsonObject& jwk)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    const QByteArray x = fromBase64Url(jwk.value("x").toString());
    const QByteArray y = fromBase64Url(jwk.value("y").toString());
    const QByteArray signature = fromBase64Url(parts[2]);
    // A P-256 coordinate takes 32 bytes, and the raw signature is two 32-byte numbers end to end.
    if (x.size() != 32 || y.size() != 32 || signature.size() != 64)
        return std::nullopt;

    // The leading 4 marks an uncompressed point, 65 bytes in all.
    const QByteArray point = QByteArray(1, '\x04') + x + y;
    OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_utf8_string(build, OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0);
    OSSL_PARAM_BLD_push_octet_string(build, OSSL_PKEY_PARAM_PUB_KEY, point.constData(), size_t(point.size()));
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(build);
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr);
    EVP_PKEY* key = nullptr;
    EVP_PKEY_fromdata_init(context);
    EVP_PKEY_fromdata(context, &key, EVP_PKEY_PUBLIC_KEY, params);

    ECDSA_SIG* sig = ECDSA_SIG_new();
    // OpenSSL verifies DER signatures, so the raw halves are rebuilt as a pair. The pair takes
    // ownership of both numbers, which is why they are not freed below.
    ECDSA_SIG_set0(sig, BN_bin2bn(reinterpret_cast<const unsigned char*>(signature.constData()), 32, nullptr),
                   BN_bin2bn(reinterpret_cast<const unsigned char*>(signature.constData()) + 32, 32, nullptr));
    // Starting from null makes the encoder allocate the buffer, released later with OPENSSL_free.
    unsigned char* der = nullptr;
    const int derLength = i2d_ECDSA_SIG(sig, &der);

    // The signature covers the first two parts as they were sent, still encoded, with the dot
    // between them.
    const QByteArray signedText = (parts[0] + QLatin1Char('.') + parts[1]).toUtf8();
    EVP_MD_CTX* verify = EVP_MD_CTX_new();
    const bool valid = key && EVP_DigestVerifyInit_ex(verify, nullptr, "SHA256", nullptr, nullptr, key, nullptr) == 1
        && EVP_DigestVerify(verify, der, size_t(derLength),
                            reinterpret_cast<const unsigned char*>(signedText.constData()), size_t(signedText.size()))
            == 1;

    EVP_MD_CTX_free(verify);
    OPENSSL_free(der);
    ECDSA_SIG_free(sig);
    EVP_PKEY_free(key);
    EVP_PKEY_CTX_free(context);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(build);
    if (!valid)
        return std::nullopt;
    // Reached only with a valid signature; a payload that is not a JSON object comes back as an
    // empty object, not as nothing.
    return QJsonDocument::fromJson(fromBase64Url(parts[1])).object();
}

} // namespace ostrel::test
