// The store's operations on agents against a fake server: the editor's
// requests, look access through the broker for a server on this machine,
// selection, reordering with its delayed save, presence, stop, lead, clear
// and new sessions.

#include <functional>

#include <QSignalSpy>
#include <QTest>

#include "api/EventStreamParser.h"
#include "store/AgentListModel.h"
#include "store/MessageListModel.h"
#include "support/Await.h"
#include "support/FakeServer.h"
#include "support/StoreKit.h"
#include "support/StoreOpsFakes.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

// These sentences are compared word for word, so a change of wording in the store has to be made
// here too.
const QString kNotConnected = QStringLiteral("Ostrel is not connected.");
const QString kNotConfirmed = QStringLiteral("Not confirmed, so what it can see did not change.");
// Expected in two cases: when the broker does not answer, and when there is no broker at all.
const QString kNeedsOwnServer = QStringLiteral(
    "Changing what an agent can see needs Ostrel’s server to be started by this app. Turn on “Run Ostrel’s server "
    "on this computer” in Settings under Server.");

// Writes the agents' order as one short string such as "B,C,A", so a test can compare the whole
// list at once. An empty list gives an empty string.
QString order(const OstrelStore& store)
{
    QStringList ids;
    for (const Agent& agent : store.agents())
        ids.append(agent.id);
    return ids.join(u',');
}

// Maps a row's name to the operation it runs. The operations return different things, and
// failureOf brings them to one shape, so a single test body can drive them all. The keys must
// match the "call" column of relays_data.
const QMap<QString, Call>& relayCalls()
{
    static const QMap<QString, Call> calls = {
        {"models", [](OstrelStore& s) { return failureOf(s.agentOps()->loadAgentModels("a1")); }},
        {"create", [](OstrelStore& s) { return failureOf(s.agentOps()->makeAgent(AgentDraft{})); }},
        {"save", [](OstrelStore& s) { return failureOf(s.agentOps()->saveAgent("a1", AgentDraft{})); }},
        {"delete", [](OstrelStore& s) { return failureOf(s.agentOps()->deleteAgent("a1")); }},
        {"make lead", [](OstrelStore& s) { return failureOf(s.agentOps()->makeLeadAwaited("a1")); }},
        {"runtime", [](OstrelStore& s) { return failureOf(s.agentOps()->loadRuntimeVersion("a1", false)); }},
        {"runtime refreshed", [](OstrelStore& s) { return failureOf(s.agentOps()->loadRuntimeVersion("a1", true)); }},
        {"update runtime", [](OstrelStore& s) { return failureOf(s.agentOps()->updateRuntime("a1")); }},
        {"clear or throw", [](OstrelStore& s) { return failureOf(s.agentOps()->clearChatAwaited("a1")); }},
        {"new session", [](OstrelStore& s) { return failureOf(s.agentOps()->startNewSession("a1", true)); }},
    };
    return calls;
}

} // namespace

// Each test builds its own rig, and a server where it needs one, so no store state passes from one
// test to the next. A rig made with std::nullopt has no client. Delayed work waits on
// rig.scheduler, whose time moves when a test advances it, so the delay of the order save costs no
// real waiting.
class TestStoreAgents : public QObject {
    Q_OBJECT

private slots:
    void relays_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("request"); // a body of "…" is not compared

        QTest::newRow("models") << "models" << "GET /api/agents/a1/models";
        // The draft's own fields are left out of the comparison here and in the save row; method,
        // path and the presence of a body are still checked.
        QTest::newRow("create") << "create" << "POST /api/agents …";
        QTest::newRow("save") << "save" << "PATCH /api/agents/a1 …";
        QTest::newRow("delete") << "delete" << "DELETE /api/agents/a1";
        QTest::newRow("make lead") << "make lead" << R"(POST /api/lead {"agentId":"a1"})";
        QTest::newRow("runtime") << "runtime" << "GET /api/agents/a1/runtime";
        // The refresh flag shows up as a query on the same path, so the two runtime rows differ in
        // nothing else.
        QTest::newRow("runtime refreshed") << "runtime refreshed" << "GET /api/agents/a1/runtime?refresh=1";
        QTest::newRow("update runtime") << "update runtime" << "POST /api/agents/a1/runtime/update {}";
        QTest::newRow("clear or throw") << "clear or throw" << "POST /api/agents/a1/clear {}";
        QTest::newRow("new session") << "new session" << R"(POST /api/agents/a1/session {"notes":true})";
    }

    // Runs one operation twice, first on a store without a client and then against a server with
    // no routes. The second run must fail, which shows that the caller gets the server's failure
    // and does not take the answer for a success.
    void relays()
    {
        QFETCH(QString, call);
        QFETCH(QString, request);
        // A const QMap returns the value as a temporary, and binding it to this reference keeps it
        // alive to the end of the test. A name that is not in the map would give an empty Call.
        const Call& op = relayCalls()[call];

        // Not connected: the sentence, and nothing is sent.
        StoreRig idle(std::nullopt);
        // One broker serves both halves, so the check at the end covers both runs: none of these
        // operations may ask the owner.
        FakeBroker broker;
        idle.with([&](OstrelStore::Services& s) { s.broker = &broker; });
        auto refused = run(op, *idle.store);
        QVERIFY(refused);
        QCOMPARE(refused->message, kNotConnected);
        QVERIFY(broker.actions.isEmpty());

        // Connected: one request; the server's failure (nothing is routed) reaches the caller.
        FakeServer server;
        StoreRig rig(server.url());
        rig.with([&](OstrelStore::Services& s) { s.broker = &broker; });
        auto failed = run(op, *rig.store);
        QVERIFY(failed);
        const QStringList lines = requestLines(server);
        QCOMPARE(lines.size(), 1);
        // Chopping the "…" leaves the space before it, so "POST /api/agents " matches a request to
        // exactly that path with a body, and would not match one to /api/agents/order.
        if (request.endsWith(u'…'))
            QVERIFY2(lines.first().startsWith(request.chopped(1)), qPrintable(lines.first()));
        else
            QCOMPARE(lines.first(), request);
        QVERIFY(broker.actions.isEmpty());
        // The awaited forms hand their failure to the caller and must not also leave it in a chat.
        QVERIFY(rig.store->composer()->chatErrors().isEmpty());
    }

    // The "broker" column picks the broker's behaviour and "expected" is the sentence the caller
    // gets, empty for success. Access travels as an int and is cast back in the test.
    void lookAccessOnThisMachineGoesThroughTheOwner_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("access");
        QTest::addColumn<QString>("broker"); // ok, canceled, unreachable, a sentence, or none
        QTest::addColumn<QString>("expected");

        QTest::newRow("127.0.0.1, confirmed") << "127.0.0.1" << int(LookAccess::health) << "ok" << "";
        QTest::newRow("localhost, cancelled") << "localhost" << int(LookAccess::workspace) << "canceled"
                                              << kNotConfirmed;
        // An IPv6 address needs its brackets inside a URL, since the port is put after it with a
        // colon.
        QTest::newRow("::1, unreachable") << "[::1]" << int(LookAccess::off) << "unreachable" << kNeedsOwnServer;
        QTest::newRow("the broker's own sentence")
            << "127.0.0.1" << int(LookAccess::workspace) << "The owner check failed." << "The owner check failed.";
        QTest::newRow("no broker at all") << "127.0.0.1" << int(LookAccess::workspace) << "none" << kNeedsOwnServer;
    }

    void lookAccessOnThisMachineGoesThroughTheOwner()
    {
        QFETCH(QString, host);
        QFETCH(int, access);
        QFETCH(QString, broker);
        QFETCH(QString, expected);

        // Any fallback to the HTTP request would reach this server.
        FakeServer server;
        // The route would answer with success, so a fallback to HTTP could turn an expected
        // refusal into a success as well as show up in the request list.
        server.route("PUT", "/api/agents/a1/look", FakeReply::json(200, "{}"));
        StoreRig rig(QUrl(QStringLiteral("http://%1:%2").arg(host).arg(server.port())));
        // Any loopback name of this computer's own server.
        rig.with([&](OstrelStore::Services& s) { s.ownServerURL = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port())); });
        FakeBroker link;
        // The two flags after the message decide what the user reads. The first, unreachable,
        // gives the advice to run the server from this app; the second, cancelled, gives the "Not
        // confirmed" sentence. With neither set, the broker's message is passed on unchanged.
        if (broker == u"canceled")
            link.failure = BrokerCallFailure{"Cancelled.", false, true};
        else if (broker == u"unreachable")
            link.failure = BrokerCallFailure{"Ostrel’s server on this computer did not answer.", true, false};
        else if (broker != u"ok" && broker != u"none")
            link.failure = BrokerCallFailure{broker, false, false};
        if (broker != u"none")
            rig.with([&](OstrelStore::Services& s) { s.broker = &link; });

        auto failed = run([&](OstrelStore& s) { return failureOf(s.agentOps()->setLookAccess("a1", LookAccess(access))); },
                          *rig.store);
        QCOMPARE(failed ? failed->message : QString(), expected);
        // A failure that came by way of the broker has no code, since no HTTP answer was involved.
        QCOMPARE(failed ? failed->code : std::nullopt, std::nullopt);
        if (broker != u"none") {
            // One call means one question to the owner: a cancelled or failed confirmation is not
            // tried again.
            QCOMPARE(link.actions.size(), 1);
            const QMap<QString, QString> action{{"type", "agent.look"},
                                                {"agentId", "a1"},
                                                {"access", json::enumText(LookAccess(access))}};
            QCOMPARE(link.actions.first(), action);
        }
        // The barrier comes before the check that nothing was sent, because a request still on its
        // way would otherwise be missed and the test would pass wrongly.
        QVERIFY(server.barrier());
        QCOMPARE(requestLines(server), QStringList{});
    }

    void lookAccessElsewhereNeverAsksTheBroker()
    {
        // Test programs send nothing beyond this machine, so the request
        // itself fails here; its shape is the client's own.
        StoreRig rig(QUrl("http://studio.example.net:8800"));
        FakeBroker link;
        rig.with([&](OstrelStore::Services& s) { s.broker = &link; });
        auto failed = run([](OstrelStore& s) { return failureOf(s.agentOps()->setLookAccess("a1", LookAccess::health)); },
                          *rig.store);
        QVERIFY(failed);
        // A network failure shows that the store took the HTTP way. A refusal from the broker's
        // side would not set this flag.
        QVERIFY(failed->network);
        QVERIFY(link.actions.isEmpty());
    }

    void lookAccessThroughATunnelGoesToTheServer()
    {
        // A loopback port that is not this computer's own server: a tunnel to
        // another one, whose owner is not asked here.
        FakeServer server;
        // The answer is a whole agent, as this request is meant to succeed.
        server.route("PUT", "/api/agents/a1/look", FakeReply::json(200, bytes(agentJson("a1"))));
        StoreRig rig(server.url());
        FakeBroker link;
        rig.with([&](OstrelStore::Services& s) {
            s.broker = &link;
            s.ownServerURL = QUrl("http://127.0.0.1:8800");
        });
        auto failed = run([](OstrelStore& s) { return failureOf(s.agentOps()->setLookAccess("a1", LookAccess::health)); },
                          *rig.store);
        QVERIFY(!failed);
        const QStringList sent{R"(PUT /api/agents/a1/look {"access":"health"})"};
        QCOMPARE(requestLines(server), sent);
        QVERIFY(link.actions.isEmpty());
    }

    // With confirmLook set, the store asks it instead of the broker, even though a broker is there
    // and the address is this computer's own server.
    void replacedConfirmationIsUsed()
    {
        StoreRig rig(QUrl("http://localhost:1"));
        rig.with([&](OstrelStore::Services& s) { s.ownServerURL = QUrl("http://127.0.0.1:1"); });
        FakeBroker link;
        rig.with([&](OstrelStore::Services& s) { s.broker = &link; });
        QStringList asked;
        // The arguments are taken by value, so they live in the coroutine's frame and not in the
        // caller's. The list is captured by reference and gathers entries such as "a2=off".
        rig.with([&](OstrelStore::Services& s) { s.confirmLook = [&](QString agentId, LookAccess access)
                                      -> QCoro::Task<Result<BrokerDone, BrokerCallFailure>> {
            asked.append(agentId + u'=' + json::enumText(access));
            co_return BrokerCallFailure{"Cancelled.", false, true};
        }; });
        auto failed = run([](OstrelStore& s) { return failureOf(s.agentOps()->setLookAccess("a2", LookAccess::off)); },
                          *rig.store);
        // The cancelled flag is turned into the same sentence as when it comes from the broker, so
        // a replacement only has to report the outcome.
        QCOMPARE(failed ? failed->message : QString(), kNotConfirmed);
        QCOMPARE(asked, QStringList{"a2=off"});
        QVERIFY(link.actions.isEmpty());
    }

    // The moved agent takes the place its target had before the move. A onto C: C stood at index
    // 2, A is taken out, leaving B,C, and goes in at index 2, giving B,C,A. Moving up works alike:
    // C onto A goes in at index 0, giving C,A,B.
    void moves_data()
    {
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("sends");

        QTest::newRow("first onto last") << "A" << "C" << "B,C,A" << true;
        QTest::newRow("last onto first") << "C" << "A" << "C,A,B" << true;
        QTest::newRow("middle onto first") << "B" << "A" << "B,A,C" << true;
        // Moving onto itself or onto an unknown id changes nothing, so no save is started either.
        QTest::newRow("onto itself") << "A" << "A" << "A,B,C" << false;
        QTest::newRow("onto an unknown agent") << "A" << "X" << "A,B,C" << false;
    }

    void moves()
    {
        QFETCH(QString, moved);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        QFETCH(bool, sends);

        FakeServer server;
        server.route("POST", "/api/agents/order", FakeReply::json(200, "{}"));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        // A move needs agents to work on, so the list is put in place directly, without a request
        // that would show up in the checks below.
        store.dispatcher().applyState(appInfo(stateJson({"A", "B", "C"})), std::nullopt);

        store.agentOps()->moveAgent(moved, target);
        // The list changes within the call; the save is what waits.
        QCOMPARE(order(store), expected);
        // Steps to either side of the 400 ms delay: nothing may be sent at 399 ms, and the save is
        // due with the next millisecond.
        rig.scheduler.advance(399ms);
        QVERIFY(server.barrier());
        QCOMPARE(requestLines(server), QStringList{});
        rig.scheduler.advance(1ms);
        if (sends) {
            // Turns "B,C,A" into "B","C","A" for the JSON array, so the order sent is checked
            // against the same column as the order shown.
            const QString ids = u'"' + expected.split(u',').join(QStringLiteral("\",\"")) + u'"';
            QTRY_COMPARE(requestLines(server), QStringList{R"(POST /api/agents/order {"ids":[)" + ids + "]}"});
        } else {
            QVERIFY(server.barrier());
            QCOMPARE(requestLines(server), QStringList{});
        }
    }

    // Each move starts the 400 ms wait anew. The moves come at 0, 300 and 600 ms, so the save is
    // due at 1000 ms and the check at 999 ms still finds nothing. A wait that was not restarted
    // would have sent B,C,D,A at 400 ms.
    void quickMovesSendOneOrder()
    {
        FakeServer server;
        server.route("POST", "/api/agents/order", FakeReply::json(200, "{}"));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        store.dispatcher().applyState(appInfo(stateJson({"A", "B", "C", "D"})), std::nullopt);

        store.agentOps()->moveAgent("A", "D"); // B,C,D,A
        rig.scheduler.advance(300ms);
        store.agentOps()->moveAgent("D", "B"); // D,B,C,A
        rig.scheduler.advance(300ms);
        store.agentOps()->moveAgent("A", "C"); // D,B,A,C
        rig.scheduler.advance(399ms);
        QVERIFY(server.barrier());
        QCOMPARE(requestLines(server), QStringList{});
        rig.scheduler.advance(1s);
        QTRY_COMPARE(requestLines(server), QStringList{R"(POST /api/agents/order {"ids":["D","B","A","C"]})"});
        // A second barrier after the first order arrived, to catch a save left over from one of
        // the earlier moves.
        QVERIFY(server.barrier());
        QCOMPARE(requestLines(server).size(), 1);
        QCOMPARE(order(store), QStringLiteral("D,B,A,C"));
    }

    // When the save fails, the store does not undo the move from memory. It reads the state again
    // and takes the order found there, which is right even if the server's list has changed in the
    // meantime.
    void failedOrderSaveReadsTheServersOrderAgain()
    {
        FakeServer server;
        server.route("POST", "/api/agents/order", FakeReply::json(500, R"({"error":"Disk full."})"));
        server.route("GET", "/api/state", FakeReply::json(200, bytes(stateJson({"A", "B", "C"}))));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        store.dispatcher().applyState(appInfo(stateJson({"A", "B", "C"})), std::nullopt);

        store.agentOps()->moveAgent("A", "C");
        QCOMPARE(order(store), QStringLiteral("B,C,A"));
        rig.scheduler.advance(400ms);
        // The order is waited for, not the requests, because it changes last: after the failed
        // save and the state read that follows it.
        QTRY_COMPARE(order(store), QStringLiteral("A,B,C"));
        // Just the first two requests are compared, so what may follow the state read does not
        // matter.
        QCOMPARE(requestLines(server).mid(0, 2),
                 (QStringList{R"(POST /api/agents/order {"ids":["B","C","A"]})", "GET /api/state"}));
        QVERIFY(store.composer()->chatErrors().isEmpty());
    }

    void orderSaveOfAStoreThatIsGoneSendsNothing()
    {
        FakeServer server;
        server.route("POST", "/api/agents/order", FakeReply::json(200, "{}"));
        StoreRig rig(server.url());
        rig.store->dispatcher().applyState(appInfo(stateJson({"A", "B"})), std::nullopt);
        rig.store->agentOps()->moveAgent("A", "B");
        // The store goes while its save is still waiting. The scheduler belongs to the rig and
        // lives on, so the wait does run out, and what wakes then must notice that the store is
        // gone before using it.
        rig.store.reset();
        rig.scheduler.advance(1s);
        QVERIFY(server.barrier());
        QCOMPARE(requestLines(server), QStringList{});
    }

    // Without a client the new order stays as it is. There is no server to take it and none to
    // read the old order from, so the save that finds no client must not count as a failure and
    // undo the move.
    void moveWithoutClientReordersOnly()
    {
        StoreRig rig(std::nullopt);
        rig.store->dispatcher().applyState(appInfo(stateJson({"A", "B"})), std::nullopt);
        rig.store->agentOps()->moveAgent("B", "A");
        QCOMPARE(order(*rig.store), QStringLiteral("B,A"));
        rig.scheduler.advance(1s);
        QCoreApplication::processEvents(); // the order save wakes on the next turn
        QCOMPARE(order(*rig.store), QStringLiteral("B,A"));
    }

    void selection()
    {
        FakeServer server;
        server.route("GET", "/api/agents/a2/messages",
                     FakeReply::json(200, bytes(pageJson({messageJson("m1", "a2", 1, "hi")}))));
        // The second argument becomes the ending of the key under which the choice is remembered,
        // here ostrel.selectedAgent.E1, so the choices for different ids are kept apart.
        StoreRig rig(server.url(), "E1");
        OstrelStore& store = *rig.store;
        store.dispatcher().applyState(appInfo(stateJson({"a1", "a2"}, QString("a1"))), std::nullopt);
        // The message arrives while another chat is open, which is what makes a2 unread and gives
        // the selection something to clear.
        store.dispatcher().handleEvent(serverEvent("message.upsert", messageJson("m1", "a2", 1, "hi")));
        QVERIFY(store.chats()->unread().contains("a2"));

        // A new agent: chosen, read, remembered and loaded.
        store.chats()->selectAgent(QString("a2"));
        QCOMPARE(store.chats()->selectedID(), std::optional<QString>("a2"));
        QVERIFY(!store.chats()->unread().contains("a2"));
        QCOMPARE(rig.defaults->get<QString>("ostrel.selectedAgent.E1"), std::optional<QString>("a2"));
        // The selection, the read mark and the saved choice are there at once; the messages come
        // with a request and have to be waited for.
        QTRY_VERIFY(store.chats()->hasThread("a2"));
        QCOMPARE(requestLines(server).size(), 1);

        // Again while its chat is loaded and fresh: nothing.
        store.chats()->selectAgent(QString("a2"));
        QVERIFY(server.barrier());
        QCOMPARE(requestLines(server).size(), 1);

        // Again once the chat went stale: loaded again.
        store.dispatcher().handleStreamOpen();
        store.chats()->selectAgent(QString("a2"));
        QTRY_COMPARE(requestLines(server).size(), 2);
        QVERIFY(!store.chats()->selectionCleared());

        store.chats()->selectAgent(std::nullopt);
        // The cleared flag tells a choice of no agent from having none chosen yet; selectedID is
        // empty in both cases.
        QVERIFY(store.chats()->selectionCleared());
        QCOMPARE(store.chats()->selectedID(), std::nullopt);
    }

    // Nothing was selected before, so selectedID does not change and no signal may be sent. The
    // flag is still set, and no key is written for a choice that names no agent.
    void clearingNothingOnlyRemembersIt()
    {
        StoreRig rig(std::nullopt);
        QSignalSpy selected(rig.store->chats(), &StoreChats::selectedIDChanged);
        rig.store->chats()->selectAgent(std::nullopt);
        QVERIFY(rig.store->chats()->selectionCleared());
        QCOMPARE(selected.count(), 0);
        QVERIFY(!rig.defaults->contains("ostrel.selectedAgent"));
    }

    // These operations return nothing to wait for. Their failures go to the chat's error, and
    // chatRequestEnded tells when the answer is in.
    void chatErrorOperations_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("request");

        QTest::newRow("stop") << "stop" << "POST /api/agents/a1/stop {}";
        QTest::newRow("make lead") << "lead" << R"(POST /api/lead {"agentId":"a1"})";
        QTest::newRow("clear") << "clear" << "POST /api/agents/a1/clear {}";
    }

    void chatErrorOperations()
    {
        QFETCH(QString, op);
        QFETCH(QString, request);
        auto call = [&](OstrelStore& store) {
            if (op == u"stop")
                store.agentOps()->stopAgent("a1");
            else if (op == u"lead")
                store.agentOps()->makeLead("a1");
            else
                store.agentOps()->clearChat("a1");
        };

        // Without a client nothing happens.
        StoreRig idle(std::nullopt);
        call(*idle.store);
        QVERIFY(idle.store->composer()->chatErrors().isEmpty());

        FakeServer server;
        // Takes the second word of the expected line, so "POST /api/agents/a1/stop {}" gives
        // /api/agents/a1/stop and the path is written down once per row.
        const QByteArray path = request.section(u' ', 1, 1).toUtf8();
        // The queued reply is used up by the first attempt, which fails with 409; the second falls
        // through to the route and succeeds. The delay there keeps the success back, so the old
        // sentence can be seen to go when the attempt starts and not when it ends.
        server.queue("POST", path, FakeReply::json(409, R"({"error":"The agent is busy."})"));
        server.route("POST", path, FakeReply::json(200, "{}").withDelay(100ms));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;

        // The spy has to exist before the first call, or an early signal would go uncounted.
        QSignalSpy ended(store.agentOps(), &AgentOperations::chatRequestEnded);
        call(store);
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(store.composer()->chatErrors().value("a1"), QStringLiteral("The agent is busy."));
        call(store); // a new attempt clears the old sentence at once
        QVERIFY(!store.composer()->chatErrors().contains("a1"));
        // The success has been answered and leaves no sentence behind.
        QTRY_COMPARE(ended.size(), 2);
        QCOMPARE(ended.at(1).at(0).toString(), QStringLiteral("a1"));
        QVERIFY(!store.composer()->chatErrors().contains("a1"));
        QCOMPARE(requestLines(server), (QStringList{request, request}));
    }

    // A failed stop leaves "Busy." in the chat first. The awaited clear then fails with its own
    // sentence, which goes to the caller, and the chat keeps the old one: this form neither clears
    // the error when it starts nor writes to it when it ends.
    void clearOrThrowLeavesTheChatErrorAlone()
    {
        FakeServer server;
        server.route("POST", "/api/agents/a1/stop", FakeReply::json(409, R"({"error":"Busy."})"));
        server.route("POST", "/api/agents/a1/clear", FakeReply::json(500, R"({"error":"Could not clear."})"));
        StoreRig rig(server.url());
        rig.store->agentOps()->stopAgent("a1");
        QTRY_VERIFY(rig.store->composer()->chatErrors().contains("a1"));
        auto failed = run([](OstrelStore& s) { return failureOf(s.agentOps()->clearChatAwaited("a1")); }, *rig.store);
        QCOMPARE(failed ? failed->message : QString(), QStringLiteral("Could not clear."));
        QCOMPARE(rig.store->composer()->chatErrors().value("a1"), QStringLiteral("Busy."));
    }

    // The mark s9 can arrive twice, in the answer and as an event, and must appear once. A chat
    // that was not loaded stays so, since a thread holding just the mark would pass for the whole
    // chat. The "-" tells that case from a loaded chat with no messages.
    void newSessionMark_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("eventFirst");
        QTest::addColumn<bool>("reconnect");
        QTest::addColumn<QString>("thread"); // ids, or "-" for no thread

        QTest::newRow("loaded chat gets the mark at its end") << true << false << false << "m1,s9";
        QTest::newRow("mark that came by event first is kept once") << true << true << false << "m1,s9";
        QTest::newRow("chat never opened stays unloaded") << false << false << false << "-";
        // Opening the stream makes an answer asked for before it out of date, so its mark is left
        // out and m1 stands alone.
        QTest::newRow("answer after a reconnect is not applied") << true << false << true << "m1";
    }

    void newSessionMark()
    {
        QFETCH(bool, loaded);
        QFETCH(bool, eventFirst);
        QFETCH(bool, reconnect);
        QFETCH(QString, thread);

        const QJsonObject mark = messageJson("s9", "a1", 9, "New session", "session");
        FakeServer server;
        // The delay leaves room to slip in the event or the reconnect after the request has gone
        // out and before its answer is back.
        server.route("POST", "/api/agents/a1/session",
                     FakeReply::json(200, bytes({{"message", mark}})).withDelay(200ms));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        if (loaded)
            store.chats()->setThread("a1", {Message::fromJson(messageJson("m1", "a1", 1, "hi")).value()}, false);

        // The task is kept and not awaited yet. Its request goes out all the same, and waiting for
        // that request makes sure the next steps happen while it is under way.
        auto session = store.agentOps()->startNewSession("a1", false);
        QTRY_COMPARE(requestLines(server).size(), 1);
        QCOMPARE(requestLines(server).first(), QStringLiteral(R"(POST /api/agents/a1/session {"notes":false})"));
        if (eventFirst)
            store.dispatcher().handleEvent(serverEvent("message.upsert", mark));
        if (reconnect)
            store.dispatcher().handleStreamOpen();
        // A QCoro task can be moved but not copied. Despite its name, the variable holds the
        // operation's result, and ok() is asked only after checking that there is one.
        auto failed = awaitTask(std::move(session));
        QVERIFY(failed && failed->ok());

        QStringList ids;
        for (const Message& m : store.chats()->threadMessages("a1"))
            ids.append(m.id);
        QCOMPARE(store.chats()->hasThread("a1") ? ids.join(u',') : QStringLiteral("-"), thread);
    }

    void presence()
    {
        FakeServer server;
        // The server refuses the report on purpose: presence is sent in the background, and its
        // failure must not show up in a chat.
        server.route("POST", "/api/presence", FakeReply::json(500, "{}"));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;

        store.reportPresence(); // still connecting
        QVERIFY(server.barrier());
        QCOMPARE(requestLines(server), QStringList{});

        // Applying a state ends the connecting phase, even one with no agents. The same call that
        // sent nothing before now sends its request.
        store.dispatcher().applyState(appInfo(stateJson({})), std::nullopt);
        store.reportPresence();
        QTRY_COMPARE(requestLines(server), QStringList{"POST /api/presence {}"});
        QVERIFY(server.barrier());
        QVERIFY(store.composer()->chatErrors().isEmpty());

        StoreRig idle(std::nullopt);
        idle.store->dispatcher().applyState(appInfo(stateJson({})), std::nullopt);
        idle.store->reportPresence(); // no client: nothing to do
    }

    // Saving has a fixed order: the command names are checked, then the connection, and then the
    // keys are handed to the settings in their normal form.
    void shortcuts()
    {
        FakeShortcutSettings settings;
        StoreRig rig(QUrl("http://127.0.0.1:1"));
        rig.with([&](OstrelStore::Services& s) { s.shortcutSettings = &settings; });
        auto save = [&](ShortcutOverrides overrides) {
            return run([&](OstrelStore& s) { return failureOf(s.serverData()->saveShortcuts(overrides)); }, *rig.store);
        };

        auto refused = save({{"nope", QString("Cmd+K")}});
        QCOMPARE(refused ? refused->message : QString(), QStringLiteral("“nope” is not a command."));
        QVERIFY(settings.saved.isEmpty());

        // The keys are stored in lower case, so "Ctrl+K" is saved as "ctrl+k". A command without
        // keys keeps its entry, which is checked with contains because value() would give an empty
        // optional for a missing entry too.
        QVERIFY(!save({{"palette", QString("Ctrl+K")}, {"stop", std::nullopt}}));
        QCOMPARE(settings.saved.size(), 1);
        QCOMPARE(settings.saved.first().value("palette"), std::optional<QString>("ctrl+k"));
        QVERIFY(settings.saved.first().contains("stop"));

        settings.saveFailure = QStringLiteral("Ostrel is not connected.");
        auto failed = save({});
        // A failure in the settings object is passed on in its own words.
        QCOMPARE(failed ? failed->message : QString(), kNotConnected);

        // Not connected: still checked first, then refused without being queued.
        StoreRig idle(std::nullopt);
        FakeShortcutSettings idleSettings;
        idle.with([&](OstrelStore::Services& s) { s.shortcutSettings = &idleSettings; });
        auto check = [&](ShortcutOverrides overrides) {
            return run([&](OstrelStore& s) { return failureOf(s.serverData()->saveShortcuts(overrides)); }, *idle.store);
        };
        // An unknown command is named even without a connection, since the check of the names
        // comes first. An empty set of changes passes that check and meets the missing connection
        // instead.
        QCOMPARE(check({{"nope", std::nullopt}})->message, QStringLiteral("“nope” is not a command."));
        QCOMPARE(check({})->message, kNotConnected);
        QVERIFY(idleSettings.saved.isEmpty());
    }

    // One agent has an empty id, so a lookup that turned std::nullopt into an empty string would
    // find it. No id has to mean no agent.
    void findAgent()
    {
        StoreRig rig(std::nullopt);
        rig.store->dispatcher().applyState(appInfo(stateJson({"", "a1"})), std::nullopt);
        QCOMPARE(rig.store->findAgent(std::nullopt), std::nullopt);
        // A missing agent becomes one with a default id, so the comparison fails with a message
        // instead of reading an empty optional.
        QCOMPARE(rig.store->findAgent(QString("a1")).value_or(Agent{}).id, QStringLiteral("a1"));
        QCOMPARE(rig.store->findAgent(QString("zz")), std::nullopt);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestStoreAgents)
#include "tst_store_agents.moc"
