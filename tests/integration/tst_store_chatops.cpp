// Paging back through a chat and searching it against a fake server, with
// pages that arrive after the event stream reopened.

#include <QTest>

#include "support/Await.h"
#include "support/ComposerKit.h"
#include "support/TestMain.h"
#include "store/StoreChats.h"
#include "store/StoreDispatcher.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {


// The id doubles as the message's text. value() needs a successful parse, so seq and id have to
// make a valid message.
Message msg(const QString& id, qint64 seq)
{
    return Message::fromJson(messageJson(id, kAgent, seq, id)).value();
}

// Joins the ids in thread order, so one comparison covers order, gaps and duplicates: "m8 m9 m10
// m11". An empty thread gives an empty string.
QString ids(const OstrelStore& store)
{
    QStringList out;
    for (const Message& m : store.chats()->threadMessages(kAgent))
        out.append(m.id);
    return out.join(u' ');
}

} // namespace

// Each slot builds its own server and rig, so no thread or request count carries over. The server
// is declared before the rig and therefore outlives it.
class TestStoreChatOps : public QObject {
    Q_OBJECT

private slots:
    void pagingBack_data()
    {
        QTest::addColumn<qint64>("since");      // loadMessagesBefore from there; -1: loadEarlier
        QTest::addColumn<QList<qint64>>("page"); // seqs of the page's messages
        QTest::addColumn<bool>("more");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("thread");
        QTest::addColumn<bool>("moreAfter");

        // Each row starts from m10 and m11 with older messages marked as being on the server. The
        // oldest loaded seq is 10, hence before=10.
        QTest::newRow("earlier page goes in front")
            << qint64(-1) << QList<qint64>{8, 9} << true << QByteArray("/api/agents/a1/messages?before=10") << "m8 m9 m10 m11"
            << true;
        QTest::newRow("last earlier page clears more")
            << qint64(-1) << QList<qint64>{9} << false << QByteArray("/api/agents/a1/messages?before=10") << "m9 m10 m11"
            << false;
        // The empty page says there is no more, yet the mark for older messages stays set: a page
        // that adds nothing leaves both the thread and the mark alone.
        QTest::newRow("nothing older changes nothing")
            << qint64(-1) << QList<qint64>{} << false << QByteArray("/api/agents/a1/messages?before=10") << "m10 m11" << true;
        // The answer to since=7 overlaps the thread at 10 and 11. Only 8 and 9 go in front, and as
        // the page did add something, its "no more" is taken over.
        QTest::newRow("back to a message: only the older ones")
            << qint64(7) << QList<qint64>{8, 9, 10, 11} << false << QByteArray("/api/agents/a1/messages?since=7")
            << "m8 m9 m10 m11" << false;
        // Seq 10 is already the oldest one held, so nothing in the page is older. The request
        // still goes out, but the page's "no more" is ignored.
        QTest::newRow("back to a message already loaded")
            << qint64(10) << QList<qint64>{11} << false << QByteArray("/api/agents/a1/messages?since=10") << "m10 m11"
            << true;
    }

    void pagingBack()
    {
        QFETCH(qint64, since);
        QFETCH(QList<qint64>, page);
        QFETCH(bool, more);
        QFETCH(QByteArray, target);
        QFETCH(QString, thread);
        QFETCH(bool, moreAfter);

        QList<QJsonObject> messages;
        // Seq 8 becomes id "m8", the same scheme as the messages set below, so overlapping ones
        // share an id.
        for (qint64 seq : page)
            messages.append(messageJson(QStringLiteral("m%1").arg(seq), kAgent, seq, "page"));
        FakeServer server;
        server.route("GET", kMessages, FakeReply::json(200, bytes(pageJson(messages, more))));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        store.chats()->setThread(kAgent, {msg("m10", 10), msg("m11", 11)}, true);

        auto failed =
            since < 0 ? awaitTask(store.chats()->loadEarlier(kAgent)) : awaitTask(store.chats()->loadMessagesBefore(kAgent, since));
        // Two layers: the outer value says that the task delivered a result, the inner one holds
        // an error if there was one. Success is an outer value with an empty inner one.
        QVERIFY(failed && !*failed);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().target, target);
        QCOMPARE(ids(store), thread);
        QCOMPARE(store.chats()->olderOnServer().contains(kAgent), moreAfter);
    }

    void pagesFromBeforeAReconnectAreDropped()
    {
        FakeServer server;
        // The page would add m9 and clear the mark for older messages, so accepting it would show
        // in both checks below. The delay leaves time to reopen the stream while the answer is
        // pending.
        server.route("GET", kMessages,
                     FakeReply::json(200, bytes(pageJson({messageJson("m9", kAgent, 9, "old")}, false))).withDelay(150ms));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        store.chats()->setThread(kAgent, {msg("m10", 10)}, true);

        // Both ways of paging run on one store. The server keeps its list of requests, so the
        // second pass waits for a count of 2.
        for (bool earlier : {true, false}) {
            auto task = earlier ? store.chats()->loadEarlier(kAgent) : store.chats()->loadMessagesBefore(kAgent, 1);
            // The request has to be out before the stream reopens; otherwise the page would not
            // date from before the reconnect.
            QTRY_COMPARE(server.requests().size(), earlier ? 1 : 2);
            store.dispatcher().handleStreamOpen();
            auto failed = awaitTask(std::move(task));
            // A dropped page is no failure: the caller gets a result without an error.
            QVERIFY(failed && !*failed);
            QCOMPARE(ids(store), QStringLiteral("m10"));
            QVERIFY(store.chats()->olderOnServer().contains(kAgent));
        }
    }

    void failuresGoToTheCaller()
    {
        FakeServer server;
        server.route("GET", kMessages, failure(500, "Database locked."));
        server.route("GET", "/api/agents/a1/search", failure(400, "Search needs two letters."));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;

        // Nothing loaded: nothing to page back from, no request.
        auto none = awaitTask(store.chats()->loadEarlier(kAgent));
        QVERIFY(none && !*none);
        QCOMPARE(server.requests().size(), 0);

        // With a message to page back from, the request goes out and the server's own sentence
        // comes back.
        store.chats()->setThread(kAgent, {msg("m10", 10)}, true);
        auto failed = awaitTask(store.chats()->loadEarlier(kAgent));
        QVERIFY(failed && *failed);
        QCOMPARE((*failed)->message, QStringLiteral("Database locked."));
        QCOMPARE(ids(store), QStringLiteral("m10"));
        // The error is only returned; the composer's error for this chat is not set.
        QVERIFY(!store.composer()->chatErrors().contains(kAgent));

        auto search = awaitTask(store.serverData()->searchChat(kAgent, QStringLiteral("a")));
        QVERIFY(search && !search->ok());
        QCOMPARE(search->error().message, QStringLiteral("Search needs two letters."));

        // A rig without a server URL. The thread is set first because an empty one would end
        // loadEarlier without an error, as above, and hide the missing connection.
        StoreRig idle(std::nullopt);
        idle.store->chats()->setThread(kAgent, {msg("m10", 10)}, true);
        auto earlier = awaitTask(idle.store->chats()->loadEarlier(kAgent));
        QVERIFY(earlier && *earlier);
        QCOMPARE((*earlier)->message, QStringLiteral("Ostrel is not connected."));
        auto before = awaitTask(idle.store->chats()->loadMessagesBefore(kAgent, 3));
        QVERIFY(before && *before);
        QCOMPARE((*before)->message, QStringLiteral("Ostrel is not connected."));
        auto idleSearch = awaitTask(idle.store->serverData()->searchChat(kAgent, QStringLiteral("word")));
        QVERIFY(idleSearch && !idleSearch->ok());
        QCOMPARE(idleSearch->error().message, QStringLiteral("Ostrel is not connected."));
    }

    // The matches keep the server's order, m3 before m1, and are not sorted by seq.
    void searchGivesTheServersMatches()
    {
        FakeServer server;
        server.route("GET", "/api/agents/a1/search",
                     FakeReply::json(200, R"({"matches":[{"id":"m3","seq":3},{"id":"m1","seq":1}]})"));
        StoreRig rig(server.url());
        auto found = awaitTask(rig.store->serverData()->searchChat(kAgent, QStringLiteral("fix & test")));
        QVERIFY(found && found->ok());
        QCOMPARE(found->value().size(), 2);
        QCOMPARE(found->value().first().id, QStringLiteral("m3"));
        // The ampersand has to be escaped as %26, or the query would end after "fix" and the rest
        // would be read as another parameter.
        QCOMPARE(server.requests().first().target, QByteArray("/api/agents/a1/search?q=fix%20%26%20test"));
        // Searching a chat that was never loaded must not make it look loaded.
        QVERIFY(!rig.store->chats()->hasThread(kAgent));
    }
};

// The test class has Q_OBJECT and is defined in a .cpp, so its moc output is included at the end,
// after the class.
OSTREL_TEST_GUILESS_MAIN(TestStoreChatOps)
#include "tst_store_chatops.moc"
