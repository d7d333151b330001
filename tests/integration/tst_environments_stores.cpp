// The environments with real stores talking to fake servers: starting and
// reconnecting the event loops, a server added while running, agents that
// need the user in another environment, and the Workspace folder of the
// server on this computer as the store's moments move.

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include "environments/ScreenState.h"
#include "support/AwaitTask.h"
#include "support/EnvironmentsRig.h"
#include "support/FakeServer.h"
#include "support/StoreKit.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

const QString A = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000A");
const QString B = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000B");

void routeServer(FakeServer& server, const QJsonObject& state)
{
    server.route("GET", "/api/events", FakeReply::eventStream());
    server.route("GET", "/api/state", FakeReply::json(200, bytes(state)));
}

QJsonObject stateWith(const QJsonArray& agents)
{
    QJsonObject state = stateJson({});
    state.insert(QStringLiteral("agents"), agents);
    return state;
}

} // namespace

class TestEnvironmentsStores : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> m_firstServer;
    std::unique_ptr<FakeServer> m_secondServer;

    void keepBoth(EnvironmentsRig& rig)
    {
        rig.keep({{QStringLiteral("ostrel.environments"),
                   QJsonArray{savedJson(A, QStringLiteral("First"), m_firstServer->address()),
                              savedJson(B, QStringLiteral("Second"), m_secondServer->address())}}});
    }

    static QStringList targetsOf(const FakeServer& server)
    {
        QStringList out;
        for (const RecordedRequest& r : server.requests())
            out.append(QString::fromUtf8(r.target));
        return out;
    }

private slots:
    void init()
    {
        m_firstServer = std::make_unique<FakeServer>();
        m_secondServer = std::make_unique<FakeServer>();
        routeServer(*m_firstServer, stateWith({agentJson(QStringLiteral("a1"))}));
        routeServer(*m_secondServer, stateWith({agentJson(QStringLiteral("b1"))}));
    }

    void cleanup()
    {
        m_firstServer.reset();
        m_secondServer.reset();
    }

    void startLeavesRunningLoopsAloneAndReconnectRenewsThem()
    {
        EnvironmentsRig rig;
        keepBoth(rig);
        Environments& env = rig.make();
        OstrelStore* first = env.findStore(QUuid::fromString(A));
        OstrelStore* second = env.findStore(QUuid::fromString(B));
        QVERIFY(!first->started());

        env.start();
        QTRY_COMPARE(first->status(), OstrelStore::Status::ready);
        QTRY_COMPARE(second->status(), OstrelStore::Status::ready);
        QCOMPARE(requestsFor(*m_firstServer, "/api/events"), 1);

        env.start(); // a second window
        // Anything a restart sent would reach the server before this answer.
        QVERIFY(finishTask(OstrelStore::probeServer(m_firstServer->url())));
        QCOMPARE(requestsFor(*m_firstServer, "/api/events"), 1);
        QCOMPARE(first->connection(), 1);

        env.reconnect();
        QTRY_COMPARE(first->connection(), 2);
        QTRY_COMPARE(second->connection(), 2);
        QCOMPARE(requestsFor(*m_firstServer, "/api/events"), 2);
    }

    void serverAddedWhileRunningConnectsAtOnce()
    {
        EnvironmentsRig rig;
        Environments& env = rig.make();
        rig.environments->setProbe({}); // the real one: a request for the state
        env.start();

        auto added = finishTask(env.add(m_firstServer->address(), QString()));
        QVERIFY(added);
        QCOMPARE(added->name, QStringLiteral("This Computer (%1)").arg(m_firstServer->port()));
        OstrelStore* store = env.findStore(added->id);
        QCOMPARE(env.currentStore(), store);
        QTRY_COMPARE(store->status(), OstrelStore::Status::ready);
        QCOMPARE(targetsOf(*m_firstServer).first(), QStringLiteral("/api/state")); // the probe
        QVERIFY(targetsOf(*m_firstServer).contains(QStringLiteral("/api/events?looks=1")));

        // A server that does not answer as one is not added.
        FakeServer silent;
        silent.route("GET", "/api/state", FakeReply::json(500, R"({"error":"The server is starting."})"));
        auto refused = finishTask(env.add(silent.address(), QString()));
        QVERIFY(!refused);
        QCOMPARE(refused.error().message, QStringLiteral("The server is starting."));
        QCOMPARE(refused.error().code, std::nullopt);
        QCOMPARE(env.list().size(), 1);
    }

    void agentsThatNeedTheUserElsewhere()
    {
        routeServer(*m_secondServer, stateWith({agentJson(QStringLiteral("b1"), QStringLiteral("Ada"), QStringLiteral("asking"))}));
        EnvironmentsRig rig;
        keepBoth(rig);
        Environments& env = rig.make();
        OstrelStore* first = env.findStore(QUuid::fromString(A));
        OstrelStore* second = env.findStore(QUuid::fromString(B));
        env.start();
        QTRY_COMPARE(second->agents().size(), 1);
        QTRY_COMPARE(first->agents().size(), 1);

        // An asking agent counts even without unread replies.
        QVERIFY(env.hasUnreadElsewhere());
        env.select(QUuid::fromString(B));
        QVERIFY(!env.hasUnreadElsewhere());

        // A finished reply in the first environment, which is not on screen.
        QSignalSpy attention(&env, &Environments::attentionChanged);
        m_firstServer->pushEvent("message.upsert", bytes(messageJson(QStringLiteral("m1"), QStringLiteral("a1"), 1,
                                                              QStringLiteral("done"))));
        QTRY_VERIFY(first->chats()->unread().contains(QStringLiteral("a1")));
        QVERIFY(attention.count() > 0);
        QVERIFY(env.hasUnreadElsewhere());

        // The same agent working again: unread or not, it does not count.
        m_firstServer->pushEvent("agent.upsert", bytes(agentJson(QStringLiteral("a1"), QStringLiteral("a1"),
                                                         QStringLiteral("working"))));
        QTRY_COMPARE(first->agents().first().state, AgentState::working);
        QVERIFY(!env.hasUnreadElsewhere());
    }

    void workspaceFolderFollowsTheSelection()
    {
        EnvironmentsRig rig;
        keepBoth(rig);
        rig.broker.reply = QJsonValue(QJsonObject{{QStringLiteral("instanceId"), QStringLiteral("inst-1")},
                                                  {QStringLiteral("origin"), m_firstServer->address()},
                                                  {QStringLiteral("folder"), QStringLiteral("/home/me/workspace")},
                                                  {QStringLiteral("mac"), QStringLiteral("Studio Mac")}});
        Environments& env = rig.make();
        OstrelStore* first = env.findStore(QUuid::fromString(A));
        HostedFolderReader* reader = env.findReader(QUuid::fromString(A));
        // The window's chat reads the folder, and that its server is on this computer, here.
        ScreenState screen;
        screen.setSource(&env);
        env.start();

        // Once the first snapshot is in, the store asks where its Workspace is.
        QTRY_VERIFY(reader->hasAnswerFor(first->captureMoment()));
        QCOMPARE(reader->currentAnswer(first->captureMoment())->folder, QStringLiteral("/home/me/workspace"));
        QCOMPARE(screen.workspaceFolder(), QStringLiteral("/home/me/workspace"));
        QVERIFY(screen.serverOnThisComputer());
        const qsizetype asked = rig.broker.requests.size();

        // Away and back: the old answer belongs to the first visit; selecting
        // asks again for the new one.
        env.select(QUuid::fromString(B));
        QVERIFY(!reader->hasAnswerFor(first->captureMoment()));
        QCOMPARE(screen.workspaceFolder(), QString());
        env.select(QUuid::fromString(A));
        QTRY_VERIFY(reader->hasAnswerFor(first->captureMoment()));
        QTRY_COMPARE(screen.workspaceFolder(), QStringLiteral("/home/me/workspace"));
        QVERIFY(rig.broker.requests.size() > asked);

        // The second server names no folder of ours: its address never matches.
        QVERIFY(!env.findReader(QUuid::fromString(B))->hasAnswerFor(env.findStore(QUuid::fromString(B))->captureMoment()));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestEnvironmentsStores)
#include "tst_environments_stores.moc"
#include "store/StoreChats.h"
