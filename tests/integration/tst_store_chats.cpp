// Loading an agent's chat against a fake server: shared loads, changes that
// events make while a page is on its way, and results that come too late.

#include <QAbstractItemModelTester>
#include <QTest>

#include "api/EventStreamParser.h"
#include "store/MessageListModel.h"
#include "support/FakeServer.h"
#include "support/StoreKit.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {


// Compares path() and not the target, and counts requests of any method.
int requestsTo(const FakeServer& server, const QByteArray& path)
{
    int n = 0;
    for (const RecordedRequest& r : server.requests())
        n += r.path() == path ? 1 : 0;
    return n;
}

// Writes each message as id:text, so a comparison such as "m1:hello m2:newer" checks order and
// content together.
QString texts(const OstrelStore& store, const QString& agentId)
{
    QStringList out;
    for (const Message& m : store.chats()->threadMessages(agentId))
        out.append(m.id + u':' + m.text);
    return out.join(u' ');
}

// Payload of a message.delta event: text to append to the message with this id. The agent is fixed
// to a1.
QJsonObject delta(const QString& messageId, const QString& text)
{
    return {{"id", messageId}, {"agentId", "a1"}, {"delta", text}};
}

} // namespace

// The slots call the dispatcher directly where the moment of an event matters; only
// deltaDuringALoadStartedByAnEvent goes through a real event stream.
class TestStoreChats : public QObject {
    Q_OBJECT

private slots:
    void concurrentLoadsShareOneRequest()
    {
        FakeServer server;
        server.route("GET", kMessages,
                     FakeReply::json(200, bytes(pageJson({messageJson("m1", "a1", 1, "hi")}))).withDelay(100ms));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        // The tester checks the model's signals against its contents while the load fills it, and
        // reports a mismatch as a test failure.
        QAbstractItemModelTester tester(store.chats()->thread("a1"), QAbstractItemModelTester::FailureReportingMode::QtTest);

        auto first = store.chats()->loadChat("a1", false);
        // The reply is held for 100 ms, so the first load is still running here. The second joins
        // it instead of asking again, and both tasks must finish.
        auto second = store.chats()->loadChat("a1", false);
        QVERIFY(awaitDone(std::move(first)));
        QVERIFY(awaitDone(std::move(second)));
        QCOMPARE(requestsTo(server, kMessages), 1);
        QCOMPARE(texts(store, "a1"), QStringLiteral("m1:hi"));
        QVERIFY(!store.chats()->isLoading("a1"));
    }

    // Events during a load are kept and applied to the page when it arrives. Those numbered up to
    // the page's own event number are skipped, since the page already contains them.
    void changesDuringALoadAreReplayedOnThePage()
    {
        FakeServer server;
        // The page holds what happened up to event 10.
        server.route("GET", kMessages,
                     FakeReply::json(200, bytes(pageJson({messageJson("m1", "a1", 1, "hel")}, false, 10)))
                         .withDelay(200ms));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        QAbstractItemModelTester tester(store.chats()->thread("a1"), QAbstractItemModelTester::FailureReportingMode::QtTest);

        auto load = store.chats()->loadChat("a1", false);
        // The events below must fall between the request and its answer, so wait until the server
        // has seen the request.
        QTRY_COMPARE(requestsTo(server, kMessages), 1);
        store.dispatcher().handleEvent(serverEvent("message.delta", delta("m1", "XX"), 9));  // already in the page
        store.dispatcher().handleEvent(serverEvent("message.delta", delta("m1", "lo"), 11)); // newer than the page
        store.dispatcher().handleEvent(serverEvent("message.upsert", messageJson("m2", "a1", 2, "new"), 12));
        // Without a number this delta cannot be compared with the page's 10. It is applied in the
        // order it came, turning "new" into "newer".
        store.dispatcher().handleEvent(serverEvent("message.delta", delta("m2", "er"), std::nullopt));
        // Neither the waiting events nor the model handed to the tester count as a loaded thread.
        QVERIFY(!store.chats()->hasThread("a1"));
        QVERIFY(awaitDone(std::move(load)));

        // Event 9 is skipped, 11 makes "hel" into "hello", 12 adds m2 and the unnumbered delta
        // extends it. Had 9 been applied, m1 would read "helXXlo".
        QCOMPARE(texts(store, "a1"), QStringLiteral("m1:hello m2:newer"));
        // The mark ends at the last numbered event, 12, and not at the page's 10; the delta
        // without a number does not move it.
        QCOMPARE(store.chats()->shownUpTo("a1"), std::optional<qint64>(12));
    }

    void deltaDuringALoadStartedByAnEvent()
    {
        // Over the live stream: an agent appears while nothing is selected, its
        // chat starts loading, and the stream keeps talking meanwhile.
        FakeServer server;
        server.route("GET", "/api/events", FakeReply::eventStream());
        server.route("GET", "/api/state", FakeReply::json(200, bytes(stateJson({}))));
        // Health and push answer with errors, which must not keep the store from becoming ready.
        server.route("GET", "/api/health", FakeReply::json(500, "{}"));
        server.route("GET", "/api/push", FakeReply::json(500, "{}"));
        server.route("GET", kMessages,
                     FakeReply::json(200, bytes(pageJson({messageJson("m1", "a1", 1, "hel")}, false, 4)))
                         .withDelay(300ms));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        store.start();
        QTRY_COMPARE(store.status(), OstrelStore::Status::ready);
        QTRY_COMPARE(requestsTo(server, "/api/push"), 1);

        // Nothing is selected, so the new agent becomes the selected one and its chat loads
        // without a call from the test.
        server.pushEvent("agent.upsert", bytes(agentJson("a1")));
        QTRY_COMPARE(requestsTo(server, kMessages), 1);
        // Event 5 is newer than the page's 4 and arrives during the 300 ms delay, so it has to
        // survive until the page is there.
        server.pushEvent("message.delta", bytes(delta("m1", "lo")), 5);
        QTRY_COMPARE(texts(store, "a1"), QStringLiteral("m1:hello"));
        QCOMPARE(store.chats()->selectedID().value_or(QString()), QStringLiteral("a1"));
        store.stop();
    }

    void lateResultsAreDropped_data()
    {
        QTest::addColumn<bool>("reconnect"); // else a forced second load
        QTest::newRow("stream reopened during the load") << true;
        QTest::newRow("forced load replaced it") << false;
    }

    // In both rows the first load's page arrives after something has made it outdated. Its task
    // must still finish, or the caller would wait forever.
    void lateResultsAreDropped()
    {
        QFETCH(bool, reconnect);
        FakeServer server;
        // The queued reply serves the first request only; later ones get the route below. So the
        // first load gets "old" late and a second one gets "new" at once.
        server.queue("GET", kMessages,
                     FakeReply::json(200, bytes(pageJson({messageJson("m1", "a1", 1, "old")}))).withDelay(300ms));
        server.route("GET", kMessages, FakeReply::json(200, bytes(pageJson({messageJson("m1", "a1", 1, "new")}))));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;

        auto first = store.chats()->loadChat("a1", false);
        // The first request must have taken the queued reply before a second one goes out.
        QTRY_COMPARE(requestsTo(server, kMessages), 1);
        if (reconnect) {
            store.dispatcher().handleStreamOpen();
            QVERIFY(awaitDone(std::move(first)));
            QVERIFY(!store.chats()->hasThread("a1"));
        } else {
            // Forcing starts a new request although one is running; an unforced call would share
            // it.
            auto second = store.chats()->loadChat("a1", true);
            QVERIFY(awaitDone(std::move(second)));
            QCOMPARE(texts(store, "a1"), QStringLiteral("m1:new"));
            // Now the slow "old" page has arrived as well and must not overwrite the newer thread.
            QVERIFY(awaitDone(std::move(first)));
            QCOMPARE(texts(store, "a1"), QStringLiteral("m1:new"));
        }
    }

    void failedLoadKeepsTheThread()
    {
        FakeServer server;
        server.route("GET", kMessages, FakeReply::json(500, "{}"));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;

        // No thread yet: the gate mark recorded during the load is forgotten.
        auto load = store.chats()->loadChat("a1", false);
        store.dispatcher().handleEvent(serverEvent("message.delta", delta("m1", "x"), 30));
        // The event moves the mark at once, while the load is still running and no thread exists.
        QCOMPARE(store.chats()->shownUpTo("a1"), std::optional<qint64>(30));
        QVERIFY(awaitDone(std::move(load)));
        QVERIFY(!store.chats()->hasThread("a1"));
        // A mark of 30 without a thread would claim that events are shown which no message holds.
        QVERIFY(!store.chats()->shownUpTo("a1"));

        // A held thread stays as it was.
        store.chats()->setThread("a1", {Message::fromJson(messageJson("m1", "a1", 1, "kept")).value()}, true);
        QVERIFY(awaitDone(store.chats()->loadChat("a1", true)));
        QCOMPARE(texts(store, "a1"), QStringLiteral("m1:kept"));
        // The failure leaves the mark for older messages as it was, along with the messages.
        QVERIFY(store.chats()->olderOnServer().contains("a1"));
    }

    // A reload asks from the oldest held message on, so that messages paged in earlier are not
    // lost to a shorter page.
    void reloadAsksSinceTheOldestMessage()
    {
        FakeServer server;
        // The page contains m40 itself with a new text, so the held copy is replaced and not
        // doubled.
        server.route("GET", kMessages,
                     FakeReply::json(200, bytes(pageJson({messageJson("m40", "a1", 40, "b"),
                                                          messageJson("m41", "a1", 41, "c")},
                                                         true))));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        store.chats()->setThread("a1",
                        {Message::fromJson(messageJson("m40", "a1", 40, "a")).value()}, false);
        QVERIFY(awaitDone(store.chats()->loadChat("a1", true)));
        QCOMPARE(server.requests().last().target, QByteArray("/api/agents/a1/messages?since=40"));
        QCOMPARE(texts(store, "a1"), QStringLiteral("m40:b m41:c"));
        // The thread started with no older messages marked; the page's flag sets the mark.
        QVERIFY(store.chats()->olderOnServer().contains("a1"));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestStoreChats)
#include "tst_store_chats.moc"
