// The device session: one sign-in at a time, tokens reused for most of their
// lifetime, renewal on refusal, and the API client's 401 renewal through it.

#include <QTest>

#include "api/OstrelClient.h"
#include "pairing/DeviceSessions.h"
#include "support/Await.h"
#include "support/FakeEnvironmentServices.h"
#include "support/FakeServer.h"
#include "support/PairingServerKit.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

using TokenResult = Result<QString, OstrelError>;

// A paired device with its key kept, against a fake server, on a clock the
// test moves.
struct Paired {
    FakeServer server;
    PairingServerKit kit{server};
    FakeDeviceKeys keys;
    double now = 1000;
    DeviceSessions sessions{PairingNetwork::connection(), [this] { return now; }};
    DevicePairing pairing;
    std::shared_ptr<PairedDeviceSession> session;

    Paired()
    {
        kit.serve();
        const auto key = DeviceKey::create();
        keys.kept.insert(key->thumbprint(), key->storedBytes());
        pairing = {kit.instanceID, key->thumbprint(), kit.deviceID, kit.origin()};
        session = sessions.lookUpOrCreate(pairing, keys);
    }

    // A session that lasts `seconds` by the server's clock.
    void lasting(const QString& ends) { kit.sessionEnds = ends; kit.serve(); }

    int signIns() const { return int(kit.requestsTo("/api/device/session").size()); }

    std::optional<TokenResult> token(std::optional<QString> rejected = std::nullopt)
    {
        return awaitTask(session->obtainToken(std::move(rejected)));
    }
};

QCoro::Task<> collect(std::shared_ptr<PairedDeviceSession> session, QList<TokenResult>* out)
{
    out->append(co_await session->obtainToken(std::nullopt));
}

} // namespace

class TestDeviceSession : public QObject {
    Q_OBJECT

private slots:
    void concurrentCallersShareOneSignIn()
    {
        Paired device;
        device.server.route("POST", "/api/device/session",
                            FakeReply::json(200, device.kit.sessionReply("bearer-1", device.kit.instanceID))
                                .withDelay(100ms));
        QList<TokenResult> tokens;
        for (int i = 0; i < 10; ++i)
            collect(device.session, &tokens);
        QTRY_COMPARE(tokens.size(), 10);
        for (const TokenResult& token : tokens)
            QCOMPARE(token, TokenResult(QStringLiteral("bearer-1")));
        QCOMPARE(device.signIns(), 1);
        QCOMPARE(device.kit.requestsTo("/api/device/challenge").size(), 1);
    }

    void tokenIsReusedForNineTenthsOfItsLifetime()
    {
        Paired device;
        device.lasting("2030-01-01T00:01:00.250Z"); // 60 seconds
        QCOMPARE(*device.token(), TokenResult(QStringLiteral("bearer-1")));
        device.now = 1053.9;
        QCOMPARE(*device.token(), TokenResult(QStringLiteral("bearer-1")));
        QCOMPARE(device.signIns(), 1);
        device.now = 1054;
        QVERIFY(device.token()->ok());
        QCOMPARE(device.signIns(), 2);
    }

    void aLifetimeThatIsNotPositiveServesOnce()
    {
        Paired device;
        device.lasting(device.kit.serverNow);
        QVERIFY(device.token()->ok());
        QVERIFY(device.token()->ok());
        QCOMPARE(device.signIns(), 2);
    }

    void rejectingTheHeldTokenRenewsIt()
    {
        Paired device;
        device.server.queue("POST", "/api/device/session",
                            FakeReply::json(200, device.kit.sessionReply("bearer-1", device.kit.instanceID)));
        device.server.route("POST", "/api/device/session",
                            FakeReply::json(200, device.kit.sessionReply("bearer-2", device.kit.instanceID)));
        QCOMPARE(*device.token(), TokenResult(QStringLiteral("bearer-1")));
        // An older token named as refused changes nothing.
        QCOMPARE(*device.token(QStringLiteral("bearer-0")), TokenResult(QStringLiteral("bearer-1")));
        QCOMPARE(device.signIns(), 1);
        QCOMPARE(*device.token(QStringLiteral("bearer-1")), TokenResult(QStringLiteral("bearer-2")));
        QCOMPARE(device.signIns(), 2);
    }

    void aMissingKeyIsNotPairedEveryTime()
    {
        Paired device;
        const QByteArray stored = device.keys.kept.take(device.pairing.keyID);
        for (int i = 0; i < 2; ++i) {
            const auto token = device.token();
            QVERIFY(token && !*token);
            QCOMPARE(token->error().code, QStringLiteral("not-paired"));
            QVERIFY(isNotPairedError(token->error()));
        }
        QCOMPARE(device.signIns(), 0);
        // No failure is kept: with its key back the session signs in.
        device.keys.kept.insert(device.pairing.keyID, stored);
        QVERIFY(device.token()->ok());
    }

    void aKeyThatDoesNotRestoreIsNotPaired()
    {
        Paired device;
        device.keys.kept.insert(device.pairing.keyID, QByteArray(1, '\2') + QByteArray(32, 'a'));
        QCOMPARE(device.token()->error().code, QStringLiteral("not-paired"));
    }

    void serverRefusalPassesWithItsCode()
    {
        Paired device;
        device.server.route("POST", "/api/device/challenge",
                            FakeReply::json(401, R"({"error":"This device was removed.","code":"not-paired"})"));
        const auto token = device.token();
        QCOMPARE(token->error().message, QStringLiteral("This device was removed."));
        QVERIFY(isNotPairedError(token->error()));
    }

    void oneSessionPerKey()
    {
        Paired device;
        QCOMPARE(device.sessions.lookUpOrCreate(device.pairing, device.keys), device.session);
        DevicePairing other = device.pairing;
        other.origin = QStringLiteral("https://elsewhere.example.com");
        QCOMPARE(device.sessions.lookUpOrCreate(other, device.keys), device.session);
        QCOMPARE(device.session->origin(), device.kit.origin());
        QVERIFY(!device.sessions.lookUpOrCreate(std::nullopt, device.keys));
        QCOMPARE(device.sessions.size(), 1);
    }

    void clientRenewsOnceOn401()
    {
        Paired device;
        device.server.queue("POST", "/api/device/session",
                            FakeReply::json(200, device.kit.sessionReply("bearer-1", device.kit.instanceID)));
        device.server.route("POST", "/api/device/session",
                            FakeReply::json(200, device.kit.sessionReply("bearer-2", device.kit.instanceID)));
        device.server.queue("GET", "/api/state", FakeReply::json(401, R"({"error":"Token expired."})"));
        device.server.route("GET", "/api/state", FakeReply::json(200, "{}"));
        OstrelClient client(device.server.url(), device.session);

        const auto reply = awaitTask(client.performAuthorized(ApiRequest::get(QStringLiteral("/state"))));
        QVERIFY(reply && reply->ok());
        QList<QByteArray> sent;
        for (const RecordedRequest& request : device.kit.requestsTo("/api/state"))
            sent.append(request.header("Authorization"));
        QCOMPARE(sent, (QList<QByteArray>{"Bearer bearer-1", "Bearer bearer-2"}));
        QCOMPARE(device.signIns(), 2);
        // The pairing requests never carry the bearer token.
        for (const RecordedRequest& request : device.kit.requestsTo("/api/device/session"))
            QVERIFY(!request.hasHeader("Authorization"));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestDeviceSession)
#include "tst_devicesession.moc"
