#pragma once
// The proofs both sides of a pairing give that they know the code's secret,
// and the six-digit number the owner compares on both screens. All are
// HMAC-SHA256 codes keyed by the secret, each over its own label and parts.
// The labels must equal the server's byte for byte. Pure functions.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ostrel {

struct PairingProofs {
    PairingProofs() = delete;

    static constexpr auto claimLabel = "ostrel-pair-claim-v1";
    static constexpr auto serverLabel = "ostrel-pair-server-v1";
    static constexpr auto numberLabel = "ostrel-pair-code-v1";

    // The parts joined with one NUL between each two, as UTF-8.
    static QByteArray message(const QStringList& parts);
    // HMAC-SHA256 keyed by the secret's UTF-8 bytes, as the code carries it.
    static QByteArray hmac(const QString& secret, const QStringList& parts);

    // Sent with a claim: base64url of the code over the claim's token.
    static QString claimProof(const QString& secret, const QString& token);
    // The server's proof over the claim id and the challenge's nonce, compared
    // in constant time once the lengths agree.
    static bool serverProofMatches(const QString& secret, const QString& claimID, const QString& nonce,
                                   const QString& proof);
    static QString comparisonNumber(const QString& secret, const QString& instanceID, const QString& origin,
                                    const QString& keyID, const QString& nonce);
    // Six decimal digits of the first eight bytes of a code, big endian.
    static QString numberOf(const QByteArray& code);
};

} // namespace ostrel
