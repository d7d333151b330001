// The store's event loop against a fake server over real HTTP: the refresh
// after each opening, events that wait for it, reconnecting after the stream
// ends, and losing the pairing.

#include <QSignalSpy>
#include <QTest>

#include "api/EventStreamParser.h"
#include "store/MessageListModel.h"
#include "support/FakeDeviceSession.h"
#include "support/FakeServer.h"
#include "support/StoreKit.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

// A server with two agents (a1 leads) and a chat of a1.
void routeServer(FakeServer& server)
{
    // Routes match on the path alone: the store asks for "/api/events?looks=1" and still gets this
    // stream.
    server.route("GET", "/api/events", FakeReply::eventStream());
    server.route("GET", "/api/state", FakeReply::json(200, bytes(stateJson({"a1", "a2"}, "a1"))));
    // Only a1 has a message page. The one message reads "hello", which is the text that later
    // deltas are appended to.
    server.route("GET", "/api/agents/a1/messages",
                 FakeReply::json(200, bytes(pageJson({messageJson("m1", "a1", 1, "hello")}))));
    server.route("GET", "/api/health", FakeReply::json(200, R"({"devices":[],"types":[]})"));
    server.route("GET", "/api/push", FakeReply::json(200, R"({"previews":true,"devices":[]})"));
}

// Lists the request targets with their query strings, in the order the server recorded them, so
// one comparison checks both which requests were made and their order.
QStringList targets(const FakeServer& server)
{
    QStringList out;
    for (const RecordedRequest& r : server.requests())
        out.append(QString::fromUtf8(r.target));
    return out;
}

// The filter matches substrings, so targets with a query count too. Dropped and refused attempts
// are included, which lets the tests count retries that never got a stream.
int streamRequestCount(const FakeServer& server)
{
    return int(targets(server).filter(QStringLiteral("/api/events")).size());
}

// Both parameters are taken by value because a coroutine copies those into its frame. After a
// timeout the caller is gone, and a late answer must still have a live slot to write to.
QCoro::Task<> keepProbe(QUrl url, std::shared_ptr<std::optional<Result<AppInfo, OstrelError>>> slot)
{
    slot->emplace(co_await OstrelStore::probeServer(url));
}

// Two layers of result: an empty optional means that no answer came within 10 seconds, while a
// held Result tells whether the probe itself succeeded or failed.
std::optional<Result<AppInfo, OstrelError>> awaitProbe(const QUrl& url)
{
    auto slot = std::make_shared<std::optional<Result<AppInfo, OstrelError>>>();
    // The returned task is dropped on purpose. A QCoro task starts running at once and goes on
    // without its handle, and the slot reports when it is done.
    keepProbe(url, slot);
    if (!QTest::qWaitFor([&] { return slot->has_value(); }, 10000))
        return std::nullopt;
    return *slot;
}

const QByteArray kNotPaired = R"({"error":"This device is no longer paired with that Mac.","code":"not-paired"})";

} // namespace

class TestStoreLoop : public QObject {
    Q_OBJECT

private slots:
    void refreshAsksInOrder()
    {
        FakeServer server;
        routeServer(server);
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        store.start();

        // The push settings are the last of the five answers, so once they are held the whole
        // refresh is over and the list of requests can be compared exactly.
        QTRY_VERIFY(store.server()->push());
        QCOMPARE(targets(server), (QStringList{"/api/events?looks=1", "/api/state", "/api/agents/a1/messages",
                                               "/api/health", "/api/push"}));
        QCOMPARE(store.status(), OstrelStore::Status::ready);
        QCOMPARE(store.connection(), qint64(1));
        QCOMPARE(store.chats()->selectedID().value_or(QString()), QStringLiteral("a1"));
        QVERIFY(store.server()->health());
        QCOMPARE(store.chats()->thread("a1")->count(), 1);
        store.stop();
    }

    void eventDuringSlowStateWaitsForIt()
    {
        FakeServer server;
        routeServer(server);
        // Replaces the route set above. The 300 ms leave time for both events to arrive while the
        // snapshot is still outstanding.
        server.route("GET", "/api/state",
                     FakeReply::json(200, bytes(stateJson({"a1", "a2"}, "a1"))).withDelay(300ms));
        // Sent as soon as the stream is open, long before the state answers.
        connect(&server, &FakeServer::streamOpened, &server, [&server] {
            // This contradicts the snapshot, which names a1 as lead. Applied on arrival, it would
            // be overwritten when the state came in; a2 can only last if the event is handled
            // after the state.
            server.pushEvent("lead", R"({"leadAgentId":"a2"})");
            // The delta needs m1 to be loaded already: "hello" from the message page plus " there"
            // gives the text expected below.
            server.pushEvent("message.delta", R"({"id":"m1","agentId":"a1","delta":" there"})");
        });
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        store.start();

        QTRY_COMPARE(store.leadAgentID().value_or(QString()), QStringLiteral("a2"));
        QTRY_COMPARE(store.chats()->threadMessages("a1").value(0).text, QStringLiteral("hello there"));
        store.stop();
    }

    void serverCloseGoesOfflineAndReconnects()
    {
        FakeServer server;
        routeServer(server);
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        store.start();
        QTRY_COMPARE(store.status(), OstrelStore::Status::ready);
        // Waits for the end of the refresh, so that the stream is closed with no refresh request
        // still under way.
        QTRY_VERIFY(store.server()->push());

        server.closeStreams();
        QTRY_COMPARE(store.status(), OstrelStore::Status::offline);
        // A stream that the server ends in the normal way takes the store offline but leaves no
        // error to show.
        QVERIFY(!store.connectError());
        // The rig's scheduler runs on a clock moved by hand. The delay of 2000 ms is only recorded
        // here, and no second stream request goes out until the clock is advanced.
        QCOMPARE(rig.scheduler.requested(), QList<std::chrono::milliseconds>{2000ms});
        QCOMPARE(streamRequestCount(server), 1);

        rig.scheduler.advance(2s);
        QTRY_COMPARE(streamRequestCount(server), 2);
        QTRY_COMPARE(store.status(), OstrelStore::Status::ready);
        // The connection number counts openings: 1 after the first stream, 2 after the reconnect.
        QCOMPARE(store.connection(), qint64(2));
        store.stop();
    }

    void stopFromInsideAnEventStartsNoReconnect()
    {
        FakeServer server;
        routeServer(server);
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        store.start();
        QTRY_COMPARE(store.status(), OstrelStore::Status::ready);
        // The view that follows the lead stops the store while the event is handled.
        connect(&store, &OstrelStore::leadAgentIDChanged, &store, [&store] { store.stop(); });
        // The store is stopped by its own signal while it is still handling this event, so the
        // loop has to cope with being ended from inside one of its own calls.
        server.pushEvent("lead", R"({"leadAgentId":"a2"})");
        QTRY_COMPARE(store.leadAgentID().value_or(QString()), QStringLiteral("a2"));
        // The loop ends within the event's own turn: nothing to wait for.
        QVERIFY(!store.loopRunning());
        // A deliberate stop is not a lost connection: the status stays ready and no reconnect is
        // scheduled.
        QCOMPARE(store.status(), OstrelStore::Status::ready);
        QCOMPARE(rig.scheduler.pending(), 0);
        QVERIFY(server.barrier());
        QCOMPARE(streamRequestCount(server), 1);
    }

    void unreachableServerIsWordedAndRetried()
    {
        FakeServer server;
        // The connection is dropped before any reply, so no stream opens and the routes for the
        // refresh are not needed.
        server.route("GET", "/api/events", FakeReply::drop());
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        store.start();

        const QString sentence = QStringLiteral("Could not reach Ostrel at %1. Check that it is running, and that "
                                                "this device can reach that address.")
                                     .arg(server.address());
        QTRY_COMPARE(store.connectError().value_or(QString()), sentence);
        QCOMPARE(store.status(), OstrelStore::Status::offline);
        // A failed attempt is retried after the same 2 seconds as a stream that ended normally.
        rig.scheduler.advance(2s);
        QTRY_COMPARE(streamRequestCount(server), 2);
        store.stop();
    }

    void failedStateEndsTheStream()
    {
        FakeServer server;
        routeServer(server);
        // A queued reply is used once, before the route. The first refresh therefore gets the 500,
        // and the one after the reconnect gets the normal state.
        server.queue("GET", "/api/state", FakeReply::json(500, "{}"));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        store.start();

        // The body "{}" brings no error text of its own, so the message is built from the status
        // code.
        QTRY_COMPARE(store.connectError().value_or(QString()), QStringLiteral("The request failed (500)."));
        QCOMPARE(store.status(), OstrelStore::Status::offline);
        // Offline with a live stream would never recover: the stream is ended
        // and the usual reconnect follows.
        QTRY_COMPARE(server.openStreams(), 0);
        QTRY_COMPARE(rig.scheduler.pending(), 1);
        rig.scheduler.advance(2s);
        QTRY_COMPARE(store.status(), OstrelStore::Status::ready);
        // The successful second connection has to clear the error left by the first.
        QVERIFY(!store.connectError());
        QCOMPARE(streamRequestCount(server), 2);
        store.stop();
    }

    // The refusal can come at three points: before the stream, as the answer to the stream
    // request, or from the state request when a stream is already open. All of them must end in
    // the same unpaired state.
    void notPairedUnpairs_data()
    {
        QTest::addColumn<QString>("refusal"); // who says this device is not paired
        QTest::newRow("device sign-in refused") << "sign-in";
        QTest::newRow("the stream answers not-paired") << "stream";
        QTest::newRow("state answers not-paired") << "state";
    }

    void notPairedUnpairs()
    {
        QFETCH(QString, refusal);
        FakeServer server;
        routeServer(server);
        auto device = std::make_shared<FakeDeviceSession>(server.address());
        StoreRig rig(server.url(), {}, LaunchGuard::Mode::Kind::normal, device);
        OstrelStore& store = *rig.store;
        // Something to lose: a snapshot, a thread, a status record.
        store.dispatcher().applyState(appInfo(stateJson({"a1"}, "a1")), 1);
        // Filled by hand before the start, since in these cases the loop is refused before it
        // could load a thread itself.
        store.chats()->setThread("a1", {}, true);
        store.server()->applyUsage(UsageReport{});
        if (refusal == u"sign-in")
            device->signInFailure = OstrelError{QStringLiteral("Not paired."), QStringLiteral("not-paired"), {}};
        else if (refusal == u"stream")
            server.route("GET", "/api/events", FakeReply::json(403, kNotPaired));
        else
            server.route("GET", "/api/state", FakeReply::json(403, kNotPaired));
        // Attached after the setup and before the start, so it counts only what the loop causes.
        // Exactly one change is expected.
        QSignalSpy unpaired(&store, &OstrelStore::unpairedChanged);
        store.start();

        QTRY_VERIFY(store.unpaired());
        QCOMPARE(unpaired.count(), 1);
        QCOMPARE(store.status(), OstrelStore::Status::offline);
        // Losing the pairing is told through unpaired() and not through the connection error.
        QVERIFY(!store.connectError());
        QVERIFY(store.agents().isEmpty());
        QVERIFY(!store.leadAgentID());
        QVERIFY(!store.server()->workspace());
        QVERIFY(!store.chats()->hasThread("a1"));
        QVERIFY(store.chats()->olderOnServer().isEmpty());
        QVERIFY(!store.server()->usageReport());
        QVERIFY(!store.loopRunning());
        // Matters most for the refused state request, where the stream had been opened and must be
        // closed again.
        QTRY_COMPARE(server.openStreams(), 0);
        const int requests = int(server.requests().size());
        // Five times the usual 2 second delay: a reconnect left over from the refusal would show
        // up as a pending entry or as another request.
        rig.scheduler.advance(10s);
        QCOMPARE(rig.scheduler.pending(), 0);
        QCOMPARE(int(server.requests().size()), requests);
        if (refusal == u"stream")
            QCOMPARE(streamRequestCount(server), 1);
    }

    void staleStateAnswerIsDropped()
    {
        FakeServer server;
        routeServer(server);
        server.route("GET", "/api/state",
                     FakeReply::json(200, bytes(stateJson({"a1", "a2"}, "a1"))).withDelay(200ms));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        // The dispatcher is driven by hand without start(), so no loop adds requests or openings
        // of its own. The number returned here ties the refresh to this opening.
        const qint64 n = store.dispatcher().handleStreamOpen();
        auto refresh = store.dispatcher().refreshAfterOpen(n);
        // The request must have reached the server before the next opening, which then falls
        // within the 200 ms that the answer is held back.
        QTRY_COMPARE(server.requests().size(), 1);
        store.dispatcher().handleStreamOpen(); // a newer connection opened meanwhile
        QVERIFY(awaitDone(std::move(refresh)));
        QTRY_VERIFY(!store.chats()->isLoading("a1"));
        // The answer named a1 and a2, but it belongs to opening n, which is no longer the current
        // one, so nothing of it is applied.
        QVERIFY(store.agents().isEmpty());
        QCOMPARE(store.status(), OstrelStore::Status::connecting);
        // The outdated refresh also stops there: no messages, health or push requests follow the
        // state.
        QCOMPARE(targets(server), QStringList{"/api/state"});
    }

    void restartReplacesTheLoop()
    {
        FakeServer server;
        routeServer(server);
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        store.start();
        QTRY_VERIFY(store.server()->push());
        // A second start with no stop in between. The old stream has to go, leaving one open
        // stream although two were requested.
        store.start();
        QTRY_COMPARE(store.connection(), qint64(2));
        QTRY_COMPARE(server.openStreams(), 1);
        QTRY_COMPARE(streamRequestCount(server), 2);
        // Two push requests mean that the second refresh has reached its last step before the
        // delta is sent.
        QTRY_COMPARE(int(targets(server).filter("/api/push").size()), 2);

        server.pushEvent("message.delta", R"({"id":"m1","agentId":"a1","delta":"!"})");
        // The delta has to be added once to the freshly loaded "hello".
        QTRY_COMPARE(store.chats()->threadMessages("a1").value(0).text, QStringLiteral("hello!"));
        store.stop();
        QTRY_COMPARE(server.openStreams(), 0);
        QVERIFY(!store.loopRunning());
    }

    void probe()
    {
        FakeServer server;
        routeServer(server);
        // Used up by the first probe, so the second one gets the two agents from the route.
        server.queue("GET", "/api/state", FakeReply::json(403, kNotPaired));
        auto refused = awaitProbe(server.url());
        QVERIFY(refused && !refused->ok());
        QCOMPARE(refused->error().message, QStringLiteral("This device is no longer paired with that Mac."));
        // The server sent the code "not-paired", but the probe passes on only the wording.
        QVERIFY(!refused->error().code);

        auto found = awaitProbe(server.url());
        QVERIFY(found && found->ok());
        QCOMPARE(found->value().agents.size(), 2);

        server.route("GET", "/api/state", FakeReply::drop());
        auto unreachable = awaitProbe(server.url());
        QVERIFY(unreachable && !unreachable->ok());
        QVERIFY(unreachable->error().message.startsWith(QStringLiteral("Could not reach Ostrel at ") + server.address()));
    }

    void storeWithoutClientStartsNothing()
    {
        StoreRig rig(std::nullopt);
        rig.store->start();
        // started() records that a start was asked for, even where there is no client and so no
        // loop to run.
        QVERIFY(rig.store->started());
        QVERIFY(!rig.store->loopRunning());
    }

    void droppingTheStoreEndsItsLoop()
    {
        FakeServer server;
        routeServer(server);
        StoreRig rig(server.url());
        rig.store->start();
        QTRY_VERIFY(rig.store->server()->push());
        rig.store.reset();
        // Sent after the store is gone: a loop that outlived it would now handle an event for a
        // destroyed object.
        server.pushEvent("message.delta", R"({"id":"m1","agentId":"a1","delta":"!"})");
        QTRY_COMPARE(server.openStreams(), 0);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestStoreLoop)
#include "tst_store_loop.moc"
