// The pairing requests over real HTTP to a fake server.

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QTest>

#include "pairing/PairingClient.h"
#include "pairing/PairingProofs.h"
#include "support/Await.h"
#include "support/FakeServer.h"
#include "support/PairingServerKit.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// The kit's code has to parse. A failure here would be a mistake in the test kit, so it is
// asserted and not reported as a test result.
PairingInvitation invitationOf(const PairingServerKit& kit)
{
    auto invitation = PairingInvitation::parse(kit.code());
    Q_ASSERT(invitation);
    return *invitation;
}

// A clock that stands still, so an expiry worked out from it can be compared exactly.
PairingClient::Clock fixedClock(double seconds)
{
    return [seconds] { return seconds; };
}

} // namespace

class TestPairingClient : public QObject {
    Q_OBJECT

private slots:
    // When the error body has a sentence, that sentence is shown, along with its code if there is
    // one. Otherwise the message comes from the status, with a special one for a bare 404. A reply
    // of 200 that cannot be read as a known state is an error as well.
    void failedReplies_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code"); // empty: none

        const QString notUnderstood = QStringLiteral("Ostrel sent an answer this app does not understand. The app and "
                                                     "the server may be different versions.");
        QTest::newRow("404 without a body")
            << FakeReply::empty(404) << "The Ostrel at this address cannot pair devices yet. Update it on the computer first."
            << "";
        QTest::newRow("404 with the server's words")
            << FakeReply::json(404, R"({"error":"This claim is not known.","code":"unknown-claim"})")
            << "This claim is not known." << "unknown-claim";
        QTest::newRow("403 with words and no code")
            << FakeReply::json(403, R"({"error":"Not from here."})") << "Not from here." << "";
        QTest::newRow("500 with HTML")
            << FakeReply::json(500, "<html>oops</html>").withHeader("Content-Type", "text/html")
            << "Ostrel did not answer as expected (500)." << "";
        QTest::newRow("redirect not followed")
            << FakeReply::redirect(302, "/api/pair/elsewhere") << "Ostrel did not answer as expected (302)." << "";
        QTest::newRow("200 missing a member") << FakeReply::json(200, "{}") << notUnderstood << "";
        QTest::newRow("200 with an unknown state") << FakeReply::json(200, R"({"state":"pending"})") << notUnderstood
                                                   << "";
        QTest::newRow("200 state not text") << FakeReply::json(200, R"({"state":1})") << notUnderstood << "";
        QTest::newRow("200 not JSON") << FakeReply::json(200, "approved") << notUnderstood << "";
    }

    void failedReplies()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        QFETCH(QString, code);
        FakeServer server;
        server.route("POST", "/api/pair/status", reply);
        // This route would answer "approved", so a client that followed the redirect would report
        // success and leave a second request behind.
        server.route("POST", "/api/pair/elsewhere", FakeReply::json(200, R"({"state":"approved"})"));
        const PairingClient client(server.address(), "instance-1");

        const auto state = awaitTask(client.status("claim-1"));
        // There are two layers: the outer one says that the task finished, the inner one holds
        // either the state or the error.
        QVERIFY(state && !*state);
        QCOMPARE(state->error().message, message);
        QCOMPARE(state->error().code.value_or(QString()), code);
        // The server did answer, so no network error is set, however odd the answer was. The
        // dropped connection in the next test is the opposite case.
        QVERIFY(!state->error().network);
        // Exactly one request, so a failed reply is neither retried nor redirected.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(bodyOf(server.requests().first()), (QJsonObject{{"claim", "claim-1"}}));
    }

    void transportFailurePassesThrough()
    {
        FakeServer server;
        server.route("POST", "/api/pair/status", FakeReply::drop());
        const auto state = awaitTask(PairingClient(server.address(), "i").status("c"));
        QVERIFY(state && !*state);
        QVERIFY(state->error().network);
    }

    void claimSendsSignedProofAndCarriesTheClaimsTime()
    {
        FakeServer server;
        PairingServerKit kit(server);
        // Installs the kit's normal replies. Tests that need a different one replace that route
        // after this call.
        kit.serve();
        const auto key = DeviceKey::create();
        // This device's clock is far from the server's; only the claim's length counts.
        const PairingClient client(kit.origin(), kit.instanceID, PairingNetwork::connection(), fixedClock(5000));

        const auto claim = awaitTask(client.claim(invitationOf(kit), *key, "Kitchen", "Linux"));
        QVERIFY(claim);
        QVERIFY2(*claim, qPrintable(claim->ok() ? QString() : claim->error().message));
        QCOMPARE((*claim)->id, kit.claimID);
        // The device's clock says 5000 and the claim lasts 120 seconds, so it ends at 5120 in the
        // device's own time. The server's end time is not used directly, since the two clocks may
        // disagree.
        QCOMPARE((*claim)->expiresAt, 5120.0);
        // Worked out again from the kit's values. The number depends on the secret, both ends'
        // identities and the nonce, so it matches only if both sides hold the same ones.
        QCOMPARE((*claim)->code,
                 PairingProofs::comparisonNumber(kit.secret, kit.instanceID, kit.origin(), key->thumbprint(),
                                                 kit.claimNonce));

        const QJsonObject challenge = bodyOf(kit.requestsTo("/api/pair/challenge").value(0));
        const QJsonObject sent = bodyOf(kit.requestsTo("/api/pair/claim").value(0));
        QCOMPARE(challenge.value("invitation").toString(), kit.invitationID);
        // The claim must use the key the challenge was asked for.
        QCOMPARE(sent.value("publicKey"), challenge.value("publicKey"));
        // keys() is sorted, so this list is exact: the four public members of an elliptic curve
        // key and no others. The private part would be called "d".
        QCOMPARE(sent.value("publicKey").toObject().keys(), (QStringList{"crv", "kty", "x", "y"}));
        QVERIFY(!sent.value("publicKey").toObject().contains("d"));

        const QString token = sent.value("assertion").toString();
        // Checked with the key sent in the same request, so the assertion must be signed by the
        // private half of that key.
        const auto claims = PairingServerKit::verifiedClaims(token, sent.value("publicKey").toObject());
        QVERIFY(claims);
        // The audience is the full address of this endpoint, which ties the assertion to one
        // server and one use; signing in has a different one.
        QCOMPARE(claims->value("aud").toString(), kit.origin() + "/api/pair/claim");
        QCOMPARE(claims->value("nonce").toString(), kit.claimNonce);
        QCOMPARE(claims->value("instance").toString(), kit.instanceID);
        QCOMPARE(claims->value("invitation").toString(), kit.invitationID);
        QCOMPARE(claims->value("label").toString(), QStringLiteral("Kitchen"));
        QCOMPARE(claims->value("platform").toString(), QStringLiteral("Linux"));
        // The device's clock stands at 5000, so the issue time in the assertion does not come from
        // it.
        QCOMPARE(claims->value("iat").toInteger(), qint64(1893456000));

        // The proof covers a fixed label, one zero byte and the token. The zero byte is added as a
        // QByteArray of its own because a plain string literal would end there. The result is an
        // HMAC-SHA256 keyed with the secret, in URL-safe base64 without padding.
        const QByteArray proofInput = "ostrel-pair-claim-v1" + QByteArray(1, '\0') + token.toUtf8();
        QCOMPARE(sent.value("proof").toString(),
                 QString::fromLatin1(QMessageAuthenticationCode::hash(proofInput, kit.secret.toUtf8(),
                                                                      QCryptographicHash::Sha256)
                                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
        // The secret itself never travels.
        for (const RecordedRequest& request : server.requests())
            QVERIFY(!request.body.contains(kit.secret.toUtf8()));
    }

    // An empty column leaves that part of the reply valid, so each row breaks exactly one thing.
    void claimRefusals_data()
    {
        QTest::addColumn<QString>("proof");
        QTest::addColumn<QString>("claimEnds");
        QTest::newRow("wrong proof") << "AAAA" << "";
        QTest::newRow("unreadable end") << "" << "soon";
    }

    void claimRefusals()
    {
        QFETCH(QString, proof);
        QFETCH(QString, claimEnds);
        FakeServer server;
        PairingServerKit kit(server);
        kit.serve();
        // Must be set before claimReply() below builds the body.
        if (!claimEnds.isEmpty())
            kit.claimEnds = claimEnds;
        // Replaces the route installed by serve(). The status stays 200, so the refusal has to
        // come from the client's own check of the contents.
        server.route("POST", "/api/pair/claim",
                     FakeReply::json(200, kit.claimReply(proof.isEmpty() ? QString::fromLatin1(kit.serverProof()) : proof)));
        const auto claim = awaitTask(PairingClient(kit.origin(), kit.instanceID)
                                         .claim(invitationOf(kit), *DeviceKey::create(), "Kitchen", "Linux"));
        QVERIFY(claim && !*claim);
        // Both faults end in the same code, whether the server's proof is wrong or the end time
        // cannot be read.
        QCOMPARE(claim->error().code, QStringLiteral("refused"));
    }

    void signIn()
    {
        FakeServer server;
        PairingServerKit kit(server);
        kit.serve();
        const auto key = DeviceKey::create();
        const auto signedIn = awaitTask(PairingClient(kit.origin(), kit.instanceID).signIn(*key));
        QVERIFY(signedIn && *signedIn);
        QCOMPARE((*signedIn)->token, QStringLiteral("bearer-1"));
        // A length in seconds, not a point in time.
        QCOMPARE((*signedIn)->lifetime, 600.0);
        QCOMPARE((*signedIn)->deviceID, kit.deviceID);

        // The device names its key by thumbprint only; the whole public key is not sent again as
        // it is when claiming.
        QCOMPARE(bodyOf(kit.requestsTo("/api/device/challenge").value(0)),
                 (QJsonObject{{"keyId", key->thumbprint()}}));
        const QString token = bodyOf(kit.requestsTo("/api/device/session").value(0)).value("assertion").toString();
        // Verified against the public half of the device's own key, since this test starts from
        // the key and not from a claim.
        const auto claims = PairingServerKit::verifiedClaims(token, key->publicJWK());
        QVERIFY(claims);
        QCOMPARE(claims->value("aud").toString(), kit.origin() + "/api/device/session");
        // The purpose and the missing label set this assertion apart from the one sent with a
        // claim.
        QCOMPARE(claims->value("purpose").toString(), QStringLiteral("sign-in"));
        QCOMPARE(claims->value("nonce").toString(), kit.signInNonce);
        QVERIFY(!claims->contains("label"));
    }

    void signInRefusesAnotherInstance()
    {
        FakeServer server;
        PairingServerKit kit(server);
        kit.serve();
        // A session reply that names another instance. The client was made for the kit's instance,
        // so it must refuse the token even though the server answered 200.
        server.route("POST", "/api/device/session", FakeReply::json(200, kit.sessionReply("bearer-1", "instance-2")));
        const auto signedIn = awaitTask(PairingClient(kit.origin(), kit.instanceID).signIn(*DeviceKey::create()));
        QVERIFY(signedIn && !*signedIn);
        QCOMPARE(signedIn->error().code, QStringLiteral("refused"));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestPairingClient)
#include "tst_pairingclient.moc"
