// A store's life as the environments drive it: resuming, adopting a newly
// paired device, forgetting its preferences; whether an agent needs the
// user; and the moment that caches of other parts are keyed by.

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include "api/EventStreamParser.h"
#include "support/FakeDeviceSession.h"
#include "support/FakeServer.h"
#include "support/StoreKit.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

// These are the base names. An environment's store adds a dot and its scope, as in
// "ostrel.theme.E1", while the idle store uses the plain name.
const QStringList kScopedKeys = {"ostrel.selectedAgent", "ostrel.theme",    "ostrel.appearance",
                                 "ostrel.uiFont",        "ostrel.fontSizes", "ostrel.dismissedUpdate.server"};

// Answers what a starting store asks for. The state has no agents, so there are no chats whose
// messages would need a route.
void routeEmptyServer(FakeServer& server)
{
    server.route("GET", "/api/events", FakeReply::eventStream());
    server.route("GET", "/api/state", FakeReply::json(200, bytes(stateJson({}))));
    server.route("GET", "/api/health", FakeReply::json(200, R"({"devices":[],"types":[]})"));
    server.route("GET", "/api/push", FakeReply::json(200, R"({"previews":true,"devices":[]})"));
}

// Picks out the openings of the event stream from all recorded requests. Their number tells
// whether a store connected once, again, or not at all.
QList<RecordedRequest> streamRequests(const FakeServer& server)
{
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : server.requests()) {
        if (r.path() == "/api/events")
            out.append(r);
    }
    return out;
}

} // namespace

// Each test builds its own rig. Where a live connection matters a fake server answers; elsewhere
// the dispatcher is called directly, so the result is there without waiting.
class TestStoreLifecycle : public QObject {
    Q_OBJECT

private slots:
    void resumeStartsOnlyAStoreThatShouldRun()
    {
        // With no server URL there is nothing to connect to, so resuming must not start the loop.
        StoreRig idle(std::nullopt);
        idle.store->resumeIfNeeded();
        QVERIFY(!idle.store->loopRunning());

        FakeServer server;
        routeEmptyServer(server);
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        store.resumeIfNeeded();
        QVERIFY(store.loopRunning());
        QTRY_COMPARE(store.status(), OstrelStore::Status::ready);
        store.resumeIfNeeded(); // already running: the stream stays as it is
        // The barrier comes before the count so that a second stream request, if the resume had
        // caused one, would not be missed by counting too early.
        QVERIFY(server.barrier());
        QCOMPARE(streamRequests(server).size(), 1);

        // Being unpaired ends the running loop, and a resume must not bring it back: only a new
        // device can. The stream count therefore stays at 1.
        store.dispatcher().goUnpaired();
        store.resumeIfNeeded();
        QVERIFY(!store.loopRunning());
        QVERIFY(server.barrier());
        QCOMPARE(streamRequests(server).size(), 1);
        store.stop();
    }

    // The first device fails to sign in, which leaves the store unpaired and offline although it
    // was started. Adopting a second device must clear that state and reconnect without another
    // call to start().
    void adoptedDeviceRestartsAStartedStore()
    {
        FakeServer server;
        routeEmptyServer(server);
        auto refused = std::make_shared<FakeDeviceSession>(server.address());
        refused->signInFailure = OstrelError{QStringLiteral("Not paired."), QStringLiteral("not-paired"), {}};
        StoreRig rig(server.url(), {}, LaunchGuard::Mode::Kind::normal, refused);
        OstrelStore& store = *rig.store;
        store.start();
        QTRY_VERIFY(store.unpaired());
        QCOMPARE(store.status(), OstrelStore::Status::offline);

        auto paired = std::make_shared<FakeDeviceSession>(server.address());
        // The spy is created after the store has gone offline, so it counts only what
        // adoptDevice() causes.
        QSignalSpy status(&store, &OstrelStore::statusChanged);
        store.adoptDevice(paired);
        QVERIFY(!store.unpaired());
        QVERIFY(!store.connectError());
        // Nothing has run the event loop since the adoption, so the single change must have
        // happened inside the call itself. Reaching ready needs replies from the server and is
        // waited for below.
        QCOMPARE(status.count(), 1); // offline -> connecting
        QCOMPARE(store.status(), OstrelStore::Status::connecting);
        QVERIFY(store.loopRunning());

        QTRY_COMPARE(store.status(), OstrelStore::Status::ready);
        const QList<RecordedRequest> streams = streamRequests(server);
        QCOMPARE(streams.size(), 1); // the refused device never got as far as a request
        // The token shows that the stream was opened with the adopted session, which signed in
        // exactly once.
        QCOMPARE(streams.first().header("Authorization"), QByteArray("Bearer token-1"));
        QCOMPARE(paired->signIns, 1);
        store.stop();
    }

    // Counterpart of the restart above: here start() was never called. The new device clears the
    // unpaired state and gets a client, but no loop runs and the server sees no request.
    void adoptedDeviceDoesNotStartAStoreNeverStarted()
    {
        FakeServer server;
        routeEmptyServer(server);
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        store.dispatcher().goUnpaired();

        auto paired = std::make_shared<FakeDeviceSession>(server.address());
        store.adoptDevice(paired);
        QVERIFY(!store.unpaired());
        QCOMPARE(store.status(), OstrelStore::Status::connecting);
        QVERIFY(store.client());
        // The cast gives both sides of the comparison the same pointer type, which QCOMPARE needs.
        QCOMPARE(store.client()->device(), std::shared_ptr<DeviceSession>(paired));
        QVERIFY(!store.loopRunning());
        QVERIFY(server.barrier());
        QVERIFY(server.requests().isEmpty());

        // The idle store has no server to pair with.
        StoreRig idle(std::nullopt);
        idle.store->adoptDevice(paired);
        QVERIFY(!idle.store->client());
    }

    void forgetsOnlyItsOwnPreferences_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::newRow("an environment's store") << "E1";
        QTest::newRow("the idle store") << "";
    }

    // Every key is written in three forms: plain, ".E1" and ".E2". Forgetting must remove just the
    // form that belongs to the store's scope.
    void forgetsOnlyItsOwnPreferences()
    {
        QFETCH(QString, scope);
        StoreRig rig(std::nullopt, scope);
        for (const QString& key : kScopedKeys) {
            rig.defaults->setValue(key, QStringLiteral("plain"));
            rig.defaults->setValue(key + QStringLiteral(".E1"), QStringLiteral("scoped"));
            rig.defaults->setValue(key + QStringLiteral(".E2"), QStringLiteral("other"));
        }
        rig.store->forgetDefaults();
        for (const QString& key : kScopedKeys) {
            // For scope E1 the plain value stays and ".E1" goes; for the idle store it is the
            // other way round. The ".E2" value belongs to another environment and survives both.
            QCOMPARE(rig.defaults->contains(key), !scope.isEmpty());
            QCOMPARE(rig.defaults->contains(key + QStringLiteral(".E1")), scope.isEmpty());
            QVERIFY(rig.defaults->contains(key + QStringLiteral(".E2")));
        }
    }

    // Asking and error need the user by themselves. Idle does so only with unread messages, while
    // working and waiting do not even then. One such agent is enough, whatever the others are
    // doing.
    void needsAttention_data()
    {
        QTest::addColumn<QStringList>("agents"); // id:state, "+" when it has unread messages
        QTest::addColumn<bool>("needs");

        QTest::newRow("no agents") << QStringList{} << false;
        QTest::newRow("working with unread messages") << QStringList{"a:working+"} << false;
        QTest::newRow("waiting with unread messages") << QStringList{"a:waiting+"} << false;
        QTest::newRow("idle, all read") << QStringList{"a:idle"} << false;
        QTest::newRow("idle with unread messages") << QStringList{"a:working", "b:idle+"} << true;
        QTest::newRow("asking") << QStringList{"a:idle", "b:asking"} << true;
        QTest::newRow("failed") << QStringList{"a:error"} << true;
    }

    void needsAttention()
    {
        QFETCH(QStringList, agents);
        QFETCH(bool, needs);

        StoreRig rig(std::nullopt);
        OstrelStore& store = *rig.store;
        QJsonArray list;
        for (const QString& entry : agents) {
            const QString id = entry.section(u':', 0, 0);
            // "b:idle+" gives the id b and the state idle; the plus is only a mark for the second
            // loop and must not reach the state text.
            list.append(agentJson(id, id, entry.section(u':', 1).remove(u'+')));
        }
        QJsonObject state = stateJson({});
        state.insert("agents", list);
        store.setOnScreen(false); // so replies count as unread
        store.dispatcher().applyState(appInfo(state), std::nullopt);
        // Unread messages are delivered after the state is applied, so their agents are already
        // known to the store. Each goes through the normal event path as an upsert.
        for (const QString& entry : agents) {
            if (entry.endsWith(u'+')) {
                const QString id = entry.section(u':', 0, 0);
                store.dispatcher().handleEvent(
                    ServerEvent{"message.upsert", bytes(messageJson("m-" + id, id, 1, "hi")), {}});
            }
        }
        QCOMPARE(store.needsAttention(), needs);
    }

    // The store is never started, so the URL is not contacted; the two dispatcher calls stand in
    // for a connection that opens.
    void momentsDifferAcrossAReopening()
    {
        StoreRig rig(QUrl("http://127.0.0.1:8800"));
        OstrelStore& store = *rig.store;
        store.dispatcher().applyState(appInfo(stateJson({})), std::nullopt);
        const EnvironmentMoment before = store.captureMoment();
        store.dispatcher().handleStreamOpen();
        const EnvironmentMoment after = store.captureMoment();
        QVERIFY(before != after);
        // Only the connection count moves, by one, while the URL and the visit stay equal. That
        // alone makes the moments unequal, so something cached under the earlier moment no longer
        // matches after the stream reopens.
        QCOMPARE(after.connection, before.connection + 1);
        QCOMPARE(after.url, before.url);
        QCOMPARE(after.visit, before.visit);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestStoreLifecycle)
#include "tst_store_lifecycle.moc"
