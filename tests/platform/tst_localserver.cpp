// LocalServer with the login item over a fake systemd on a private bus, and
// a fake clock: pauses are recorded and pass at once. The server's answers,
// its port, its processes and signals are scripted per test.

#include <csignal>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "FakeSystemd.h"
#include "platform/linux/SystemdLoginItem.h"
#include "services/LocalServer.h"
#include "settings/Defaults.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;
using Running = std::optional<LocalServerRunning>;
using Question = LocalServerControl::RestartQuestion;

namespace {

// Runs the real LocalServer against a scripted system whose callbacks read and write the plain
// fields of a rig. A test makes a rig, sets the fields, starts an action and then checks its
// result, the recorded pauses and signals, and the calls counted by the fake systemd. Anything the
// server looks at while it starts must be set first, so such tests make the rig without a server
// and call startServer themselves. Pauses move a fake clock and return at once, while systemd
// calls still need the event loop.
const QUrl local(QStringLiteral("http://127.0.0.1:8800"));

// The callbacks hold a pointer to the rig, so it must stay at one address, which is why the tests
// keep it in a unique_ptr. The server is declared last and is destroyed before the item and the
// settings it points to.
struct Rig {
    FakeSystemd systemd;
    std::unique_ptr<SystemdLoginItem> item;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<LocalServer> server;

    // The script.
    Running answer;       // what every state read gives
    // Independent of the answer: a port can be held by something that gives no state.
    bool listening = false;
    // Start times are part of each entry, so a reused process id does not match an older one.
    QList<LocalServerPid> alive;
    bool termEnds = false; // SIGTERM ends a process
    bool killEnds = true;  // SIGKILL ends a process
    // Counts state reads, which shows how many rounds a watch took.
    int reads = 0;
    QList<std::chrono::milliseconds> pauses;
    QList<QPair<qint32, int>> signals_;
    // Moved by pauses alone, so time limits run out without real waiting.
    std::chrono::milliseconds now{0};

    // Call this after the item and settings exist, since their raw pointers are copied here. The
    // callbacks see later changes to the rig's fields, whereas plain values such as hasServer are
    // fixed in the returned copy.
    LocalServerSystem system()
    {
        LocalServerSystem s;
        s.item = item.get();
        s.defaults = defaults.get();
        s.normalLaunch = true;
        s.hasServer = true;
        // The tests set a running server's build, b1 or b2, against this value, and the version
        // stored at registration against the one on the next line.
        s.packed = QStringLiteral("b2");
        s.version = QStringLiteral("1.0 b2");
        s.mayReplace = true;
        s.read = [this](QUrl) -> QCoro::Task<Running> {
            ++reads;
            co_return answer;
        };
        s.listening = [this](QUrl) -> QCoro::Task<bool> { co_return listening; };
        // The service's own process stays under the job while the unit runs.
        s.job = [this]() -> QCoro::Task<LocalServerJob> {
            // With the unit inactive the list is empty even if processes are still alive. That is
            // how the tests get an old server that outlives its service.
            LocalServerJob job{systemd.active, {}};
            if (systemd.active)
                job.processes = alive;
            co_return job;
        };
        s.alive = [this](const LocalServerPid& pid) { return alive.contains(pid); };
        // Records each signal, even one that changes nothing. SIGTERM and SIGKILL remove the
        // process if their flag allows it.
        s.signal = [this](const LocalServerPid& pid, int signal) {
            signals_.append({pid.id, signal});
            if ((signal == SIGKILL && killEnds) || (signal == SIGTERM && termEnds))
                alive.removeAll(pid);
        };
        // The coroutine finishes without suspending, so a loop of waits runs straight through. The
        // clock moves by the full duration, which keeps the order of reads, pauses and deadlines
        // the same as in real time.
        s.pause = [this](std::chrono::milliseconds duration) -> QCoro::Task<> {
            pauses.append(duration);
            now += duration;
            co_return;
        };
        s.now = [this] { return now; };
        return s;
    }

    // Counts exact matches, so waits of different lengths can be told apart, such as the 250 ms
    // and 1 s ones of a stop.
    int pausesOf(std::chrono::milliseconds duration) const { return int(pauses.count(duration)); }
};

} // namespace

class TestLocalServer : public QObject {
    Q_OBJECT

    PrivateBus m_bus;
    QTemporaryDir m_folder;
    // Gives each rig its own connection name and settings name, so values saved by one test are
    // not found by the next in the shared folder.
    int m_rigs = 0;
    std::unique_ptr<Rig> m_rig;

    // A rig whose unit is installed and in `fileState`.
    Rig& makeRig(const QString& fileState, bool makeServer = true)
    {
        m_rig = std::make_unique<Rig>();
        ++m_rigs;
        m_rig->systemd.installed = true;
        m_rig->systemd.fileState = fileState;
        // An enabled unit also starts out running and a disabled one does not.
        m_rig->systemd.active = fileState == u"enabled";
        // The fake is served before the login item is made, so the item's first questions find it.
        m_rig->systemd.serve(m_bus.systemd());
        SystemdLoginItem::Options options;
        options.unitFolder = m_folder.path();
        m_rig->item = std::make_unique<SystemdLoginItem>(m_bus.connect(QStringLiteral("app%1").arg(m_rigs)), options);
        m_rig->defaults = std::make_unique<Defaults>(QStringLiteral("localserver%1").arg(m_rigs), QStringList(), m_folder.path());
        // Pass false to fill in settings, answers or processes before the server reads them.
        if (makeServer)
            startServer();
        return *m_rig;
    }

    // Returns once the unit's state has been asked for and a refresh has finished, so the tests
    // can check state() right away.
    void startServer()
    {
        m_rig->server = std::make_unique<LocalServer>(m_rig->system());
        QTRY_VERIFY(m_rig->systemd.count("GetUnitFileState") >= 1);
        finishTask(m_rig->server->refreshState());
    }

private slots:
    void initTestCase() { QVERIFY(m_bus.start()); }
    // Runs after failed tests too, so the server and its timers are gone before the next rig is
    // made.
    void cleanup() { m_rig.reset(); }

    void watchKickstartsOnceAndEndsAfterSixtyOneMisses()
    {
        Rig& rig = makeRig(QStringLiteral("enabled"));
        QCOMPARE(rig.server->state(), LocalServerControl::State::on);
        // Starts are compared with this count, so a start made while the rig was set up does not
        // matter.
        const int startsBefore = rig.systemd.count("StartUnit");
        rig.server->startChecking(local);
        rig.server->startChecking(local); // one watch at a time
        QTRY_VERIFY(!rig.server->isChecking());
        // No answer is scripted, so each read misses. Sixty pauses lie between 61 reads, which
        // makes 60 times 5 s, or five minutes on the fake clock.
        QCOMPARE(rig.reads, 61);
        QCOMPARE(rig.pausesOf(5s), 60);
        QCOMPARE(rig.systemd.count("StartUnit") - startsBefore, 1);
        // Registered for another build, on a writable volume: a restart is due.
        QVERIFY(rig.server->needsRestart());
    }

    // The server's build is compared with b2 and the stored version with 1.0 b2; a difference in
    // either calls for a restart. An answer without a build leaves the decision to the stored
    // version. A server not started as the service needs none, even when both differ, as the last
    // row shows.
    void watchWorksOutTheRestart_data()
    {
        QTest::addColumn<QString>("registeredFor");
        QTest::addColumn<Running>("answer");
        QTest::addColumn<bool>("needsRestart");
        const LocalServerRunning same{QStringLiteral("b2"), true, false};
        const LocalServerRunning older{QStringLiteral("b1"), true, false};
        const LocalServerRunning noBuild{std::nullopt, true, false};
        const LocalServerRunning outside{QStringLiteral("b1"), false, false};
        QTest::newRow("same build") << "1.0 b2" << Running(same) << false;
        QTest::newRow("older build") << "1.0 b2" << Running(older) << true;
        QTest::newRow("no build, registered for this one") << "1.0 b2" << Running(noBuild) << false;
        QTest::newRow("registered for another version") << "0.9 b1" << Running(same) << true;
        QTest::newRow("not started as the service") << "0.9 b1" << Running(outside) << false;
    }
    void watchWorksOutTheRestart()
    {
        QFETCH(QString, registeredFor);
        QFETCH(Running, answer);
        QFETCH(bool, needsRestart);
        // Made without a server, because the stored version and the answer must be in place before
        // it starts.
        Rig& rig = makeRig(QStringLiteral("enabled"), false);
        rig.defaults->setValue(QString::fromLatin1(LocalServer::registeredForKey), registeredFor);
        rig.answer = answer;
        startServer();
        rig.server->startChecking(local);
        QTRY_VERIFY(!rig.server->isChecking());
        // The first answer ends the watch, so there is no second read.
        QCOMPARE(rig.reads, 1);
        QCOMPARE(rig.server->needsRestart(), needsRestart);
    }

    void twoQuickTurnOnsRegisterOnce()
    {
        Rig& rig = makeRig(QStringLiteral("disabled"));
        rig.answer = LocalServerRunning{QStringLiteral("b2"), true, false};
        QCOMPARE(rig.server->state(), LocalServerControl::State::off);
        auto first = rig.server->turnOn(local);
        // Called before the first task is awaited, so it meets a registration under way. Both
        // callers get a result without failure, from a single EnableUnitFiles call.
        auto second = rig.server->turnOn(local);
        QCOMPARE(finishTask(std::move(first)), std::nullopt);
        QCOMPARE(finishTask(std::move(second)), std::nullopt);
        // The phase may settle after both tasks have returned, so it is waited for and not
        // compared at once.
        QTRY_COMPARE(rig.server->phase(), LocalServerControl::Phase::none);
        QCOMPARE(rig.systemd.count("EnableUnitFiles"), 1);
        QCOMPARE(rig.server->changes(), 1);
        QCOMPARE(rig.server->state(), LocalServerControl::State::on);
        QVERIFY(!rig.server->stuck());
        QCOMPARE(rig.defaults->value(QString::fromLatin1(LocalServer::registeredForKey)).toString(), "1.0 b2");
    }

    // Five tries have four pauses of 2 s between them and none after the last. A failed turn-on
    // counts no change and stores no version, so a later launch does not take the service for
    // registered.
    void fiveFailedRegistrationsPauseFourTimes()
    {
        Rig& rig = makeRig(QStringLiteral("disabled"));
        rig.systemd.failEnables = 5;
        const auto failure = finishTask(rig.server->turnOn(local));
        QVERIFY(failure);
        QCOMPARE(failure->message, QStringLiteral("Could not start Ostrel’s server: Access denied"));
        QCOMPARE(rig.systemd.count("EnableUnitFiles"), 5);
        QCOMPARE(rig.pausesOf(2s), 4);
        QCOMPARE(rig.server->changes(), 0);
        QCOMPARE(rig.server->phase(), LocalServerControl::Phase::none);
        QVERIFY(!rig.defaults->contains(QString::fromLatin1(LocalServer::registeredForKey)));
    }

    // The port is held and the answer says it was not started as the service. Turning on stops
    // there, before systemd is asked to enable anything.
    void serverStartedOutsideIsNamedBeforeRegistering()
    {
        Rig& rig = makeRig(QStringLiteral("disabled"));
        rig.listening = true;
        rig.answer = LocalServerRunning{QStringLiteral("b2"), false, false};
        const auto failure = finishTask(rig.server->turnOn(local));
        QVERIFY(failure);
        QCOMPARE(failure->message, LocalServer::outsideText);
        QCOMPARE(rig.systemd.count("EnableUnitFiles"), 0);
    }

    void turningOnWithoutServerFails()
    {
        Rig& rig = makeRig(QStringLiteral("disabled"), false);
        // Changed on a copy, since hasServer is a plain value that the server takes when it is
        // built.
        LocalServerSystem system = rig.system();
        system.hasServer = false;
        LocalServer server(system);
        QCOMPARE(server.state(), LocalServerControl::State::missing);
        const auto failure = finishTask(server.turnOn(local));
        QVERIFY(failure);
        QCOMPARE(failure->message, LocalServerControl::noServerText);
        QCOMPARE(rig.systemd.count("EnableUnitFiles"), 0);
    }

    // A busy or idle answer decides the question by itself. Without a busy value or without any
    // answer, the port decides: held gives portInUse, free gives noAnswer.
    void restartQuestion_data()
    {
        QTest::addColumn<Running>("answer");
        QTest::addColumn<bool>("listening");
        QTest::addColumn<Question>("question");
        QTest::newRow("busy") << Running(LocalServerRunning{{}, true, true}) << false << Question::busy;
        QTest::newRow("idle") << Running(LocalServerRunning{{}, true, false}) << false << Question::idle;
        QTest::newRow("answers without busy") << Running(LocalServerRunning{{}, true, {}}) << true << Question::portInUse;
        QTest::newRow("no answer, port held") << Running() << true << Question::portInUse;
        QTest::newRow("no answer, port free") << Running() << false << Question::noAnswer;
    }
    void restartQuestion()
    {
        QFETCH(Running, answer);
        QFETCH(bool, listening);
        QFETCH(Question, question);
        Rig& rig = makeRig(QStringLiteral("enabled"));
        rig.answer = answer;
        rig.listening = listening;
        QSignalSpy changed(rig.server.get(), &LocalServerControl::changed);
        // False means that nothing was restarted: an unforced restart leaves a question behind and
        // the unit registered.
        QCOMPARE(finishTask(rig.server->restart(false, local)), false);
        QCOMPARE(rig.server->restartQuestion(), question);
        // The question starts out as busy, so the busy row changes nothing and sends no signal,
        // while the other three rows send one each.
        QCOMPARE(changed.count(), question == Question::busy ? 0 : 1); // an equal value notifies nobody
        QCOMPARE(rig.systemd.count("DisableUnitFiles"), 0);
    }

    void forcedRestartRegistersAgainOrKeepsItsProblem_data()
    {
        QTest::addColumn<int>("failEnables");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<int>("changes");
        QTest::newRow("registers again") << 0 << QString() << 1;
        QTest::newRow("cannot register") << 5 << QStringLiteral("Could not start Ostrel’s server: Access denied") << 0;
    }
    // True means that the restart went ahead, not that it succeeded. The unit is disabled once in
    // both rows; if enabling then fails, the reason is left in problem() and no change is counted.
    void forcedRestartRegistersAgainOrKeepsItsProblem()
    {
        QFETCH(int, failEnables);
        Rig& rig = makeRig(QStringLiteral("enabled"));
        rig.answer = LocalServerRunning{QStringLiteral("b2"), true, false};
        rig.systemd.failEnables = failEnables;
        QCOMPARE(finishTask(rig.server->restart(true, local)), true);
        QCOMPARE(rig.systemd.count("DisableUnitFiles"), 1);
        QTEST(rig.server->problem(), "problem");
        QTEST(rig.server->changes(), "changes");
        QTRY_COMPARE(rig.server->phase(), LocalServerControl::Phase::none);
    }

    void stopRemembersTheOldServerUntilForceStopEndsIt_data()
    {
        QTest::addColumn<bool>("termEnds");
        QTest::addColumn<QList<int>>("sent");
        QTest::newRow("ends at TERM") << true << QList<int>{SIGTERM};
        QTest::newRow("needs KILL") << false << QList<int>{SIGTERM, SIGKILL};
    }
    void stopRemembersTheOldServerUntilForceStopEndsIt()
    {
        QFETCH(bool, termEnds);
        QFETCH(QList<int>, sent);
        Rig& rig = makeRig(QStringLiteral("enabled"));
        // Each process is an id with its start time, and both are needed to recognise it later.
        const LocalServerPid broker{4100, 1700000000000001};
        const LocalServerPid server{4101, 1700000000000002};
        rig.alive = {broker, server};
        rig.termEnds = termEnds;

        QCOMPARE(finishTask(rig.server->turnOff()), std::nullopt);
        // Off describes the service, not the processes: the unit has stopped while both of them
        // are still running.
        QCOMPARE(rig.server->state(), LocalServerControl::State::off);
        QVERIFY(rig.server->stillStopping());
        QCOMPARE(rig.server->processes(), (QList<LocalServerPid>{broker, server}));
        // Kept for the next launch.
        QCOMPARE(rig.defaults->value(QString::fromLatin1(LocalServer::leavingKey)),
                 QJsonValue(QJsonArray{QJsonArray{4100, qint64(1700000000000001)}, QJsonArray{4101, qint64(1700000000000002)}}));
        // Turning off waits 60 times 250 ms, 15 s on the fake clock, before it returns with the
        // processes still listed.
        QCOMPARE(rig.pausesOf(250ms), 60);

        // Force stop is offered after more than 60 further pauses of 1 s, so an old server gets
        // over a minute to end by itself. No signal is sent in that time.
        QTRY_VERIFY(rig.server->canForceStop());
        QVERIFY(rig.pausesOf(1s) > 60);
        QVERIFY(rig.signals_.isEmpty());
        QCOMPARE(rig.server->describeStillStopping(), LocalServerControl::forceStopText);

        finishTask(rig.server->forceStop());
        QList<int> signalsSent;
        for (const auto& s : rig.signals_) {
            // Looks at the server's signals alone, so what is sent to the broker does not affect
            // the result.
            if (s.first == server.id)
                signalsSent.append(s.second);
        }
        QCOMPARE(signalsSent, sent);
        QVERIFY(!rig.server->forcing());
        QCOMPARE(rig.server->problem(), QString());
        QVERIFY(rig.server->processes().isEmpty());
        // Once nothing is left running, the record goes too, or the next launch would look for
        // processes that have ended.
        QVERIFY(!rig.defaults->contains(QString::fromLatin1(LocalServer::leavingKey)));
        QTRY_VERIFY(!rig.server->stillStopping());
    }

    // SIGTERM comes first and SIGKILL second, and neither works here. The process stays listed
    // with a problem shown, and the watch goes on, so its later end is still noticed.
    void forceStopThatCannotEndTheServerSaysSo()
    {
        Rig& rig = makeRig(QStringLiteral("enabled"));
        const LocalServerPid stubborn{4200, 1700000000000003};
        rig.alive = {stubborn};
        rig.killEnds = false;
        finishTask(rig.server->turnOff());
        QTRY_VERIFY(rig.server->canForceStop());
        finishTask(rig.server->forceStop());
        QCOMPARE(rig.signals_, (QList<QPair<qint32, int>>{{4200, SIGTERM}, {4200, SIGKILL}}));
        QCOMPARE(rig.server->problem(), LocalServer::couldNotEndText);
        QVERIFY(!rig.server->forcing());
        QCOMPARE(rig.server->processes(), QList<LocalServerPid>{stubborn});
        rig.alive.clear();
        QTRY_VERIFY(!rig.server->stillStopping());
    }

    // The stored list names two processes, but id 4301 now runs with start time 1800000000000000
    // and not 1700000000000005. Before the check both are taken over as stored; the check then
    // keeps 4300 alone.
    void relaunchRecoversTheOldServer()
    {
        Rig& rig = makeRig(QStringLiteral("disabled"), false);
        const LocalServerPid leftOver{4300, 1700000000000004};
        const LocalServerPid reused{4301, 1700000000000005};
        rig.alive = {leftOver, LocalServerPid{4301, 1800000000000000}};
        rig.defaults->setValue(QString::fromLatin1(LocalServer::leavingKey),
                               QJsonArray{QJsonArray{4300, qint64(1700000000000004)}, QJsonArray{4301, qint64(1700000000000005)}});
        startServer();
        QCOMPARE(rig.server->processes(), (QList<LocalServerPid>{leftOver, reused}));
        bool sawRecovering = false;
        // Recovering is over by the time the wait below ends, so it is caught at each change
        // signal.
        QObject::connect(rig.server.get(), &LocalServerControl::changed, rig.server.get(),
                         [&] { sawRecovering = sawRecovering || rig.server->recovering(); });
        rig.server->startChecking(local);
        QTRY_VERIFY(rig.server->stillStopping());
        QVERIFY(!rig.server->recovering());
        // The reused id has another start time: it counts as ended.
        QCOMPARE(rig.server->processes(), QList<LocalServerPid>{leftOver});
        QVERIFY(sawRecovering);
        // When the last old process ends, the watch notices it and removes the stored list.
        rig.alive.clear();
        QTRY_VERIFY(!rig.server->stillStopping());
        QVERIFY(!rig.defaults->contains(QString::fromLatin1(LocalServer::leavingKey)));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestLocalServer)
#include "tst_localserver.moc"
