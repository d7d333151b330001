// The device side of pairing, from a code to a paired environment, against a
// fake server over real HTTP and real environments.

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorosignal.h>

#include "pairing/DevicePairingFlow.h"
#include "pairing/DeviceSessions.h"
#include "support/EnvironmentsRig.h"
#include "support/FakeServer.h"
#include "support/PairingServerKit.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

using Step = DevicePairingFlow::Step;

// A held pause awaits released() and FlowRig::release() emits it, so one emission wakes every
// pause that waits at that moment. The signal is why this small type has to be a QObject with its
// own Q_OBJECT.
class PauseGate : public QObject {
    Q_OBJECT
signals:
    void released();
};

// A flow over real environments whose pauses pass at once (or wait for
// release() while `hold` is set), on a clock that stands at the server's time.
struct FlowRig {
    // kit is built from a reference to this server, so server has to stay declared above it.
    FakeServer server;
    PairingServerKit kit{server};
    EnvironmentsRig rig;
    DeviceSessions sessions;
    Environments* environments = nullptr;
    // Declared after rig and sessions, so it is destroyed before them; its callbacks reach both
    // through this struct.
    std::unique_ptr<DevicePairingFlow> flow;
    QList<std::chrono::milliseconds> pauses;
    // One entry for each pause, taken as the pause begins: whether the key store held any key by
    // then. A true before approval would mean that the key was saved too early.
    QList<bool> keyKeptAtPause;
    bool hold = false;
    PauseGate gate;
    // When set, the hand-over fails with this error instead of reaching the environments. It is
    // read at the time of the call, so a test can set it after the rig is built.
    std::optional<OstrelError> refuseHandOver;

    // The callbacks capture this, so a rig has to stay where it was built. The replies that
    // kit.serve() installs are the good path; a test puts its own routes or queued replies over
    // them before it starts the claim.
    FlowRig()
    {
        kit.serve();
        rig.sessions = [this](const DevicePairing& pairing) -> std::shared_ptr<DeviceSession> {
            return sessions.lookUpOrCreate(pairing, rig.keys);
        };
        environments = &rig.make();

        DevicePairingFlow::Services services;
        services.allow = [this](QUrl url) { return environments->checkInvitation(url); };
        // The flow reads an empty optional as success. The environments answer the other way
        // round, with a value on success, so the result is turned over here: a kept pairing
        // becomes nullopt and a refusal becomes its error.
        services.paired = [this](const DevicePairing& pairing) -> std::optional<OstrelError> {
            if (refuseHandOver)
                return refuseHandOver;
            auto kept = environments->addPaired(pairing);
            return kept ? std::nullopt : std::optional<OstrelError>(kept.error());
        };
        services.keys = &rig.keys;
        services.pause = [this](std::chrono::milliseconds duration) { return pause(this, duration); };
        // Copied once, so the flow's clock never moves, and changing kit.nowSeconds later has no
        // effect on it. Waiting can therefore be seen only in the recorded pauses.
        const double now = kit.nowSeconds;
        services.now = [now] { return now; };
        flow = std::make_unique<DevicePairingFlow>(std::move(services), QStringLiteral("Kitchen"));
    }

    // A static coroutine that takes the rig as a parameter, because parameters are copied into the
    // coroutine frame and live across the suspension. Without hold it runs to its end without
    // suspending, so the flow goes on at once. The duration is recorded but never waited for.
    static QCoro::Task<> pause(FlowRig* self, std::chrono::milliseconds duration)
    {
        self->pauses.append(duration);
        self->keyKeptAtPause.append(!self->rig.keys.kept.isEmpty());
        if (self->hold)
            co_await qCoro(&self->gate, &PauseGate::released);
    }

    void release()
    {
        // Cleared before the signal goes out: the run that wakes may pause again, and with hold
        // still set it would wait for a signal that has already passed.
        hold = false;
        emit gate.released();
    }

    void startClaim()
    {
        // Reading a valid code has to come first, since claim() does nothing outside the naming
        // step. A failed QCOMPARE returns from this helper only, without claiming; the calling
        // test then fails on its own checks.
        flow->read(kit.code(), kit.nowSeconds);
        QCOMPARE(flow->step(), Step::Naming);
        flow->claim();
    }

    qsizetype count(const QByteArray& path) const { return kit.requestsTo(path).size(); }

    void routeState(const QString& state) { server.route("POST", "/api/pair/status", FakeReply::json(200, kit.stateReply(state))); }
};

// Reads the claims from the signed token in the request body. The token is three parts joined by
// dots, and the middle one is base64url-encoded JSON. The signature is not checked here. A
// malformed token gives an empty object, so the comparison in the test fails instead of crashing.
QJsonObject claimsOf(const RecordedRequest& request)
{
    const QString token = QJsonDocument::fromJson(request.body).object().value("assertion").toString();
    return QJsonDocument::fromJson(QByteArray::fromBase64(token.split('.').value(1).toLatin1(),
                                                          QByteArray::Base64UrlEncoding))
        .object();
}

} // namespace

class TestPairingFlow : public QObject {
    Q_OBJECT

private slots:
    void codeToPairedEnvironment()
    {
        FlowRig f;
        f.environments->start();
        f.server.route("GET", "/api/events", FakeReply::eventStream());
        // The queued reply serves one poll, then the route set by the kit takes over. That makes
        // two polls: one still waiting, one approved.
        f.server.queue("POST", "/api/pair/status", FakeReply::json(200, f.kit.stateReply("waiting")));
        f.startClaim();
        // Checked without waiting: claim() changes the step before it returns, while the requests
        // are still to come.
        QCOMPARE(f.flow->step(), Step::Claiming);
        QTRY_COMPARE(f.flow->step(), Step::Done);

        // The number was shown while the owner approved, and the key was kept
        // only after approval and sign-in.
        QCOMPARE(f.count("/api/pair/status"), 2);
        QCOMPARE(f.flow->code().size(), 6);
        // Each poll comes after a pause, so two polls mean two entries, and the key store was
        // empty at both.
        QCOMPARE(f.keyKeptAtPause, (QList<bool>{false, false}));
        QCOMPARE(f.rig.keys.kept.size(), 1);
        const QString keyID = f.rig.keys.kept.firstKey();

        QCOMPARE(f.environments->count(), 1);
        const SavedEnvironment environment = *f.environments->activeEnvironment();
        // The saved pairing has to name the same key that the key store holds, or the device could
        // not sign in again later.
        QCOMPARE(environment.pairing,
                 (std::optional<DevicePairing>{{f.kit.instanceID, keyID, f.kit.deviceID, f.kit.origin()}}));
        QCOMPARE(environment.url, f.server.url());

        // The environment's store connects with a bearer token of its own sign-in.
        QTRY_VERIFY(!f.kit.requestsTo("/api/events").isEmpty());
        QCOMPARE(f.kit.requestsTo("/api/events").first().header("Authorization"), "Bearer bearer-1");
        // One sign-in by the flow while finishing, and one by the environment's store for its own
        // connection.
        QCOMPARE(f.count("/api/device/session"), 2);
        QCOMPARE(f.count("/api/pair/cancel"), 0);
        QCOMPARE(claimsOf(f.kit.requestsTo("/api/pair/claim").first()).value("label").toString(),
                 QStringLiteral("Kitchen"));
        // The host lists this device as a Linux computer.
        QCOMPARE(claimsOf(f.kit.requestsTo("/api/pair/claim").first()).value("platform").toString(),
                 QStringLiteral("Linux"));
    }

    // The two rows stand on either side of the allowance for clocks that differ: a code 299
    // seconds past its expiry is still read, one 301 seconds past is refused.
    void readingAndNaming_data()
    {
        QTest::addColumn<double>("pastExpiry");
        QTest::addColumn<QString>("problem");
        QTest::newRow("299 seconds past expiry") << 299.0 << "";
        QTest::newRow("301 seconds past expiry") << 301.0 << "This code is no longer valid. Make a new one on the computer.";
    }

    void readingAndNaming()
    {
        QFETCH(double, pastExpiry);
        QFETCH(QString, problem);
        FlowRig f;
        // The code is made with an expiry that lies pastExpiry seconds before the time given to
        // read(), so 301 means an expiry of now minus 301. A refused code leaves the flow in the
        // reading step, ready for another.
        f.flow->read(f.kit.code(f.kit.nowSeconds - pastExpiry), f.kit.nowSeconds);
        QCOMPARE(f.flow->problem(), problem);
        QCOMPARE(f.flow->step(), problem.isEmpty() ? Step::Naming : Step::Reading);
    }

    void nameRules()
    {
        FlowRig f;
        f.flow->read(QStringLiteral("nonsense"), f.kit.nowSeconds);
        QVERIFY(f.flow->problem().startsWith(QStringLiteral("That is not a Ostrel pairing code.")));
        f.flow->claim(); // not in the naming step: nothing
        QCOMPARE(f.flow->step(), Step::Reading);

        f.flow->read(f.kit.code(), f.kit.nowSeconds);
        QCOMPARE(f.flow->problem(), QString());
        f.flow->read(QStringLiteral("nonsense"), f.kit.nowSeconds); // not in the reading step: nothing
        QCOMPARE(f.flow->problem(), QString());
        // A label of nothing but white space counts as no name, line breaks included. The flow
        // stays in the naming step, so the same code can still be claimed with a better name.
        f.flow->setLabel(QStringLiteral("  \n "));
        f.flow->claim();
        QCOMPARE(f.flow->problem(), QStringLiteral("Name this device first."));
        QCOMPARE(f.flow->step(), Step::Naming);

        // Too long a name is cut, not refused: of 80 letters the claim carries the first 60.
        f.flow->setLabel(QString(80, QLatin1Char('k')));
        f.flow->claim();
        QTRY_COMPARE(f.flow->step(), Step::Done);
        QCOMPARE(claimsOf(f.kit.requestsTo("/api/pair/claim").first()).value("label").toString(),
                 QString(60, QLatin1Char('k')));
    }

    // Each row replaces one reply of the good path and names the sentence shown and the number of
    // cancel requests. Only the refused poll sends one: the claim has been made and no reply has
    // said that it ended. Expired and cancelled claims are already over, and a refused claim
    // request left nothing to cancel.
    void failures_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<int>("cancels");

        QTest::newRow("expired") << QByteArray("/api/pair/status")
                                 << FakeReply::json(200, PairingServerKit::stateReply("expired"))
                                 << "Nobody approved this device in time. Make a new code on the computer and try again." << 0;
        QTest::newRow("cancelled on the computer")
            << QByteArray("/api/pair/status") << FakeReply::json(200, PairingServerKit::stateReply("cancelled"))
            << "Pairing was canceled on the computer. Nothing changed on this device." << 0;
        QTest::newRow("claim refused")
            << QByteArray("/api/pair/claim")
            << FakeReply::json(409, R"({"error":"This code was used already.","code":"code-used"})")
            << "This code was used already." << 0;
        QTest::newRow("server without the secret")
            << QByteArray("/api/pair/claim") << FakeReply::json(200, R"({"claim":"c","proof":"x","expiresAt":"y"})")
            << "Ostrel could not be checked. Make a new code on the computer and try again." << 0;
        // The server's own sentence is shown when its error has one, as here and for the refused
        // claim.
        QTest::newRow("poll refused")
            << QByteArray("/api/pair/status") << FakeReply::json(403, R"({"error":"Not allowed.","code":"forbidden"})")
            << "Not allowed." << 1;
        QTest::newRow("sign-in not paired")
            << QByteArray("/api/device/session")
            << FakeReply::json(401, R"({"error":"Unknown device.","code":"not-paired"})")
            << "This device was not paired. Make a new code on the computer and try again." << 0;
        QTest::newRow("sign-in refused")
            << QByteArray("/api/device/session")
            << FakeReply::json(403, R"({"error":"Device removed.","code":"removed"})") << "Device removed." << 0;
    }

    void failures()
    {
        QFETCH(QByteArray, path);
        QFETCH(FakeReply, reply);
        QFETCH(QString, sentence);
        QFETCH(int, cancels);
        FlowRig f;
        // Set after the rig has installed its good replies, so this one replaces the reply for the
        // path under test.
        f.server.route("POST", path, reply);
        f.startClaim();
        QTRY_COMPARE(f.flow->step(), Step::Failed);
        QCOMPARE(f.flow->failure(), sentence);
        // These failures are final: there is no finished approval left that retryFinishing() could
        // pick up.
        QVERIFY(!f.flow->hasUnfinished());
        // Waits, because the cancel request may reach the server after the step has changed to
        // Failed.
        QTRY_COMPARE(f.count("/api/pair/cancel"), cancels);
        if (cancels > 0) {
            QCOMPARE(QJsonDocument::fromJson(f.kit.requestsTo("/api/pair/cancel").first().body).object(),
                     (QJsonObject{{"claim", f.kit.claimID}}));
        }
        QVERIFY(f.rig.keys.kept.isEmpty());
        QCOMPARE(f.environments->count(), 0);
    }

    void serverThatDoesNotAnswerIsNotClaimed()
    {
        FlowRig f;
        // The address check behind services.allow fails, and the flow stops there. No request at
        // all on the fake server shows that the claim is sent only after this check has passed.
        f.rig.probe.failure = OstrelError::transport(QNetworkReply::ConnectionRefusedError, "refused");
        f.startClaim();
        QTRY_COMPARE(f.flow->step(), Step::Failed);
        QCOMPARE(f.flow->failure(), "Could not reach Ostrel at " + f.kit.origin()
                                        + ". Check that it is running, and that this device can reach that address.");
        QCOMPARE(f.server.requests().size(), 0);
    }

    void pollsUntilTheClaimShouldHaveEnded()
    {
        FlowRig f;
        f.kit.claimEnds = QStringLiteral("2030-01-01T00:00:30.250Z"); // 30 seconds
        // Served again so that the claim reply carries the new end time; the waiting state is
        // routed after it, or this call would put the approving reply back.
        f.kit.serve();
        f.routeState("waiting");
        f.startClaim();
        QTRY_COMPARE(f.flow->step(), Step::Done);
        // The clock stands still, so the end has to come from the number of pauses. The flow polls
        // 45 times, one second apart, past the 30 seconds the claim has left, and then tries to
        // sign in. The sign-in succeeds here, so it ends in Done although no poll ever said
        // approved.
        QCOMPARE(f.count("/api/pair/status"), 45);
        QCOMPARE(f.pauses, QList<std::chrono::milliseconds>(45, 1000ms));
    }

    void unknownClaimGoesOnToSignIn()
    {
        FlowRig f;
        // A claim the server no longer knows may have been approved already, so this 404 is not a
        // failure: the sign-in that follows decides whether the device is paired.
        f.server.route("POST", "/api/pair/status",
                       FakeReply::json(404, R"({"error":"No such claim.","code":"unknown-claim"})"));
        f.startClaim();
        QTRY_COMPARE(f.flow->step(), Step::Done);
    }

    void leavingWhileComparingCancelsTheClaimOnce()
    {
        FlowRig f;
        // Set before the claim, so the run stops in its first pause, before any poll has been
        // sent.
        f.hold = true;
        f.startClaim();
        QTRY_COMPARE(f.flow->step(), Step::Comparing);
        QTRY_COMPARE(f.pauses.size(), 1);
        // Leaves first and wakes the run second: the run has to notice, once its pause is over,
        // that it was stopped.
        f.flow->leave();
        f.release();
        QTRY_COMPARE(f.count("/api/pair/cancel"), 1);
        QCOMPARE(f.flow->step(), Step::Comparing); // leaving changes no step
        // The stopped run polls no more: a sentinel request comes back with
        // nothing else before it.
        const qsizetype before = f.server.requests().size();
        QSignalSpy received(&f.server, &FakeServer::requestReceived);
        PairingClient(f.kit.origin(), f.kit.instanceID).status(QStringLiteral("sentinel"));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(f.server.requests().size(), before + 1);
        // This one is the sentinel's own request. The flow was held before its first poll, so a
        // second one would mean that the stopped run had gone on.
        QCOMPARE(f.count("/api/pair/status"), 1);
        QVERIFY(f.rig.keys.kept.isEmpty());
    }

    void leavingWhileNamingSendsNothing()
    {
        FlowRig f;
        f.flow->read(f.kit.code(), f.kit.nowSeconds);
        f.flow->leave();
        f.flow->startOver();
        QCOMPARE(f.flow->step(), Step::Reading);
        QCOMPARE(f.server.requests().size(), 0);
    }

    void finishingRetriesPassingTrouble()
    {
        FlowRig f;
        // Four failures and then the kit's good reply: the fifth attempt is the last one allowed,
        // and it succeeds.
        for (int i = 0; i < 4; ++i)
            f.server.queue("POST", "/api/device/session", FakeReply::empty(503));
        f.startClaim();
        QTRY_COMPARE(f.flow->step(), Step::Done);
        QCOMPARE(f.count("/api/device/session"), 5);
        // The first pause belongs to the poll. The four that follow lie between the five sign-ins,
        // two seconds each.
        QCOMPARE(f.pauses.mid(1), QList<std::chrono::milliseconds>(4, 2000ms));
    }

    void finishingGivesUpAfterFive()
    {
        FlowRig f;
        f.server.route("POST", "/api/device/session", FakeReply::empty(503));
        f.startClaim();
        QTRY_COMPARE(f.flow->step(), Step::Failed);
        QCOMPARE(f.flow->failure(), QStringLiteral("Ostrel did not answer as expected (503)."));
        QCOMPARE(f.count("/api/device/session"), 5);
        // Unlike a refusal, trouble of this kind leaves the approved pairing open, so the user can
        // finish it without a new code.
        QVERIFY(f.flow->hasUnfinished());
        QVERIFY(f.rig.keys.kept.isEmpty());
    }

    void unreachableWhileFinishingMayBeRetried()
    {
        FlowRig f;
        f.server.route("POST", "/api/device/session", FakeReply::drop());
        f.startClaim();
        QTRY_COMPARE(f.flow->step(), Step::Failed);
        QCOMPARE(f.flow->failure(), "Could not reach Ostrel at " + f.kit.origin()
                                        + ". Check that it is running, and that this device can reach that address.");
        QVERIFY(f.flow->hasUnfinished());

        // Puts the good replies back in place of the dropped connection. retryFinishing() then
        // goes straight to Finishing, without a new code or claim.
        f.kit.serve();
        f.flow->retryFinishing();
        QCOMPARE(f.flow->step(), Step::Finishing);
        QTRY_COMPARE(f.flow->step(), Step::Done);
        QCOMPARE(f.rig.keys.kept.size(), 1);
        QCOMPARE(f.environments->count(), 1);
    }

    void keyDeletedWhenThePairingIsNotTaken()
    {
        FlowRig f;
        f.refuseHandOver = OstrelError{"Not here.", QStringLiteral("refused"), std::nullopt};
        f.startClaim();
        QTRY_COMPARE(f.flow->step(), Step::Failed);
        QCOMPARE(f.flow->failure(), QStringLiteral("Not here."));
        QVERIFY(f.rig.keys.kept.isEmpty());
        // One deletion shows that the key had been saved before the hand-over and was taken back
        // when the pairing was refused, so no key stays behind without an environment.
        QCOMPARE(f.rig.keys.deleted.size(), 1);
    }

    void aKeyThatCannotBeKeptFailsAfterRetries()
    {
        FlowRig f;
        f.rig.keys.saveFailure = KeySaveFailure::notKept;
        f.startClaim();
        QTRY_COMPARE(f.flow->step(), Step::Failed);
        QCOMPARE(f.flow->failure(), QStringLiteral("This device could not keep its key. Try pairing again."));
        // A failed save counts as a failed attempt, and each attempt signs in anew, which makes
        // five sign-ins although the server accepted every one.
        QCOMPARE(f.count("/api/device/session"), 5);
        QVERIFY(f.flow->hasUnfinished());
    }
};

// The include below brings in the generated code for both Q_OBJECT classes of this file. It needs
// their full definitions, so it has to come after them.
OSTREL_TEST_GUILESS_MAIN(TestPairingFlow)
#include "tst_pairingflow.moc"
