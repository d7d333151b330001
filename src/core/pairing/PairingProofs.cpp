/*
 * Each proof takes the same path: a label and its parts are joined, the result is keyed with the
 * secret, and the code is turned into text. The claim and server proofs become base64url, the
 * comparison number six digits. The label goes first, so a code made for one use does not match
 * another's.
 */
#include "pairing/PairingProofs.h"

#include <openssl/crypto.h>

#include <QMessageAuthenticationCode>

#include "pairing/Base64Url.h"

namespace ostrel {

QByteArray PairingProofs::message(const QStringList& parts)
{
    QByteArray out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // The separator keeps part borders in the code: "ab","c" and "a","bc" would otherwise give
        // the same bytes.
        if (i > 0)
            out.append('\0');
        out.append(parts.at(i).toUtf8());
    }
    return out;
}

QByteArray PairingProofs::hmac(const QString& secret, const QStringList& parts)
{
    return QMessageAuthenticationCode::hash(message(parts), secret.toUtf8(), QCryptographicHash::Sha256);
}

QString PairingProofs::claimProof(const QString& secret, const QString& token)
{
    return base64url::encode(hmac(secret, {QString::fromLatin1(claimLabel), token}));
}

bool PairingProofs::serverProofMatches(const QString& secret, const QString& claimID, const QString& nonce,
                                       const QString& proof)
{
    const QByteArray expected =
        base64url::encode(hmac(secret, {QString::fromLatin1(serverLabel), claimID, nonce})).toLatin1();
    const QByteArray given = proof.toUtf8();
    // CRYPTO_memcmp reads the same count from both buffers, so a shorter proof would be read past
    // its end.
    if (given.size() != expected.size())
        return false;
    return CRYPTO_memcmp(given.constData(), expected.constData(), size_t(expected.size())) == 0;
}

QString PairingProofs::comparisonNumber(const QString& secret, const QString& instanceID, const QString& origin,
                                        const QString& keyID, const QString& nonce)
{
    return numberOf(hmac(secret, {QString::fromLatin1(numberLabel), instanceID, origin, keyID, nonce}));
}

QString PairingProofs::numberOf(const QByteArray& code)
{
    quint64 value = 0;
    for (qsizetype i = 0; i < 8 && i < code.size(); ++i)
        value = (value << 8) | quint8(code.at(i));
    // Leading zeros are kept: a value of 1000001 leaves 1 and gives "000001".
    return QStringLiteral("%1").arg(value % 1000000, 6, 10, QLatin1Char('0'));
}

} // namespace ostrel
