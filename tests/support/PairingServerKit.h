#pragma once
// A pairing server for tests, played by FakeServer: codes for it, standing
// replies to the six pairing and sign-in requests (a server proof that
// matches, a claim that ends two minutes after the challenge, approval on the
// first poll unless something else is queued), and a check of the device
// tokens the device sent, signature included, done with OpenSSL directly.
//
//   PairingServerKit kit(server);
//   kit.serve();
//   flow.read(kit.code(), kit.nowSeconds);

#include <optional>

#include <QJsonObject>
#include <QString>

#include "support/FakeServer.h"

namespace ostrel::test {

struct PairingServerKit {
    explicit PairingServerKit(FakeServer& server);

    FakeServer& server;
    QString secret = QStringLiteral("s3cret");
    QString instanceID = QStringLiteral("instance-1");
    QString invitationID = QStringLiteral("invitation-1");
    QString claimNonce = QStringLiteral("nonce-claim");
    QString signInNonce = QStringLiteral("nonce-sign-in");
    QString claimID = QStringLiteral("claim-1");
    QString deviceID = QStringLiteral("device-1");
    QString serverNow = QStringLiteral("2030-01-01T00:00:00.250Z");
    double nowSeconds = 1893456000.25; // serverNow
    QString claimEnds = QStringLiteral("2030-01-01T00:02:00.250Z");
    QString sessionEnds = QStringLiteral("2030-01-01T00:10:00.250Z");

    QString origin() const { return server.address(); }
    // A code for this server, ending at `expiresAt` (seconds since 1970; now
    // by default).
    QString code(std::optional<double> expiresAt = std::nullopt) const;
    static QString codeOf(const QJsonObject& body);

    // Standing replies to every pairing request; bearer tokens "bearer-<n>"
    // come back from the sign-ins queued with queueSignIns().
    void serve();
    QByteArray challengeReply(const QString& nonce) const;
    QByteArray claimReply(const QString& proof) const;
    QByteArray serverProof() const;
    QByteArray sessionReply(const QString& token, const QString& instance) const;
    static QByteArray stateReply(const QString& state);

    // The requests sent to a path, in order.
    QList<RecordedRequest> requestsTo(const QByteArray& path) const;
    // The claims of a device token when its signature verifies with `jwk`.
    static std::optional<QJsonObject> verifiedClaims(const QString& token, const QJsonObject& jwk);
};

} // namespace ostrel::test
