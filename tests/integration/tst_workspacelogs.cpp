/*
 * Tests the logs panel's state: first the functions that word its lines, then its polling of a
 * fake server. Two kinds of time are at work: FakeScheduler moves when a test advances it, while
 * replies arrive in real time. A test therefore waits until a fetch has landed or a timer is
 * pending before it advances the clock.
 */
#include <memory>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "support/FakeServer.h"
#include "support/StoreKit.h"
#include "support/StoreOpsFakes.h"
#include "support/TestMain.h"
#include "workspace/LogsPanelState.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

QByteArray logsBody(const QString& state, const QStringList& lines)
{
    QJsonObject body{{QStringLiteral("backend"), QJsonObject{{QStringLiteral("state"), state}}},
                     {QStringLiteral("logs"), QJsonArray::fromStringList(lines)},
                     {QStringLiteral("pageErrors"), QJsonArray{}}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Just the backend's state differs between two of these, so applying another one changes nothing
// else for the panel.
AppInfo stateWithBackend(const QString& backend)
{
    const QJsonObject workspace{{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:8801")},
                                {QStringLiteral("backend"), QJsonObject{{QStringLiteral("state"), backend}}}};
    return appInfo(stateJson({}, std::nullopt, {{QStringLiteral("workspace"), workspace}}));
}

// Counts requests that have reached the server, so a fetch just begun shows up a little later.
// Checks for a new one have to wait with QTRY_COMPARE.
int logFetches(const FakeServer& server)
{
    return int(requestLines(server).count(QStringLiteral("GET /api/workspace/logs")));
}

WorkspacePageError pageError(std::optional<QString> source, std::optional<QString> page)
{
    return {QStringLiteral("2025-01-01T00:00:00Z"), QStringLiteral("x is not defined"), source, page};
}

} // namespace

class TestWorkspaceLogs : public QObject {
    Q_OBJECT

private slots:
    // The state travels through the columns as an int and is cast back in statusLines(). An empty
    // entry stands for none, and the line then names server.ts. An absent backend gets its own
    // line whatever the entry is.
    void statusLines_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("line");
        using State = BackendStatus::State;
        QTest::newRow("none, whatever the entry")
            << int(State::absent) << "main.ts"
            << "This workspace has no backend. An agent can add one by creating server.ts.";
        QTest::newRow("starting") << int(State::starting) << "main.ts" << "Backend main.ts is starting.";
        QTest::newRow("running, no entry") << int(State::running) << "" << "Backend server.ts is running.";
        QTest::newRow("down") << int(State::down) << "api.ts" << "Backend api.ts is not running.";
    }
    void statusLines()
    {
        QFETCH(int, state);
        QFETCH(QString, entry);
        QFETCH(QString, line);
        BackendStatus backend{BackendStatus::State(state),
                              entry.isEmpty() ? std::nullopt : std::optional<QString>(entry)};
        QCOMPARE(LogsPanelState::backendSummary(backend), line);
    }

    // Source and page are added independently, each with two spaces before it, and a missing one
    // leaves no gap or empty brackets.
    void pageErrorLines()
    {
        QCOMPARE(LogsPanelState::pageErrorLine(pageError(std::nullopt, std::nullopt)),
                 QStringLiteral("x is not defined"));
        QCOMPARE(LogsPanelState::pageErrorLine(pageError(QStringLiteral("app.js:3"), QStringLiteral("/board"))),
                 QStringLiteral("x is not defined  (app.js:3)  [in frame /board]"));
        QCOMPARE(LogsPanelState::pageErrorLine(pageError(std::nullopt, QStringLiteral("/board"))),
                 QStringLiteral("x is not defined  [in frame /board]"));
        QCOMPARE(LogsPanelState::outputText({}), QStringLiteral("Nothing yet."));
        QCOMPARE(LogsPanelState::outputText({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("a\nb"));
    }

    // At once, then every 3 seconds; at once again when the backend's state
    // changes.
    void pollsWhileOpen()
    {
        FakeServer server;
        server.route("GET", "/api/workspace/logs", FakeReply::json(200, logsBody("running", {"listening on 8801"})));
        StoreRig rig(server.url());
        // The applied state says starting and the logs reply says running. The status line checked
        // below must follow the reply.
        rig.store->dispatcher().applyState(stateWithBackend(QStringLiteral("starting")), std::nullopt);
        FakeScheduler clock;
        LogsPanelState logs(clock);
        logs.setStore(rig.store.get());
        QTRY_VERIFY(logs.loaded());
        QCOMPARE(logs.statusLine(), QStringLiteral("Backend server.ts is running."));
        QCOMPARE(logs.outputText(), QStringLiteral("listening on 8801"));
        QVERIFY(!logs.hasPageErrors());
        QCOMPARE(logFetches(server), 1);

        QCOMPARE(clock.pending(), 1);
        clock.advance(2999ms);
        // Lets anything already sent arrive, so the unchanged count means that no poll went out at
        // 2999 ms, not that one is late.
        QVERIFY(server.barrier());
        QCOMPARE(logFetches(server), 1);
        clock.advance(1ms);
        QTRY_COMPARE(logFetches(server), 2);
        // The next timer is set once the reply is in. Going on before that would leave the clock
        // without the timer the following steps count on.
        QTRY_COMPARE(clock.pending(), 1);

        rig.store->dispatcher().applyState(stateWithBackend(QStringLiteral("running")), std::nullopt);
        QTRY_COMPARE(logFetches(server), 3);
        // Two timers are pending because the old poll's timer is still there beside that of the
        // new one. Both run out in the next 3 seconds, but the old one must notice that it was
        // replaced and fetch nothing: the count goes from 3 to 4, not to 5.
        QTRY_COMPARE(clock.pending(), 2);
        // Only the poll that was started over goes on.
        clock.advance(3s);
        QTRY_COMPARE(logFetches(server), 4);
        QTRY_COMPARE(clock.pending(), 1);
        // A surplus fetch would need time to arrive, so the count is taken again after the
        // barrier.
        QVERIFY(server.barrier());
        QCOMPARE(logFetches(server), 4);
    }

    // A failed fetch shows nothing and does not end the polling: the timer is set as after a
    // success, and the next poll 3 seconds later fills the panel.
    void failuresAreSilent()
    {
        FakeServer server;
        server.queue("GET", "/api/workspace/logs", FakeReply::json(500, "{}"));
        server.route("GET", "/api/workspace/logs", FakeReply::json(200, logsBody("none", {})));
        StoreRig rig(server.url());
        FakeScheduler clock;
        LogsPanelState logs(clock);
        logs.setStore(rig.store.get());
        // The pending timer shows that the failed reply has been dealt with. Checking loaded()
        // earlier would prove nothing, since it is false before any reply too.
        QTRY_COMPARE(clock.pending(), 1);
        QVERIFY(!logs.loaded());
        clock.advance(3s);
        QTRY_VERIFY(logs.loaded());
        QCOMPARE(logs.outputText(), QStringLiteral("Nothing yet."));
    }

    // A reply that arrives after the panel closed reaches nothing, and the
    // poll ends with it.
    void aClosedPanelTakesNoReply()
    {
        FakeServer server;
        server.route("GET", "/api/workspace/logs", FakeReply::json(200, logsBody("none", {})).withDelay(100ms));
        StoreRig rig(server.url());
        FakeScheduler clock;
        auto closed = std::make_unique<LogsPanelState>(clock);
        closed->setStore(rig.store.get());
        // The panel is closed only once its request is out, so the delayed reply comes back to a
        // panel that no longer exists.
        QTRY_COMPARE(logFetches(server), 1);
        closed.reset();
        // A panel opened after it has its reply after the closed one's.
        LogsPanelState open(clock);
        open.setStore(rig.store.get());
        QTRY_VERIFY(open.loaded());
        // The one timer belongs to the open panel. Had the closed panel's poll gone on after its
        // reply, there would be a second.
        QCOMPARE(clock.pending(), 1);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestWorkspaceLogs)
#include "tst_workspacelogs.moc"
