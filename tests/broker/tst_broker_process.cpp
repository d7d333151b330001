// The real ostrel-broker, run as a process against the fake server: its
// command line, exit statuses and stop signals, and in service mode the login
// shell's PATH, the socket and its caller check.

#include <csignal>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BrokerTestSupport.h"
#include "common/BrokerFraming.h"
#include "support/TestHelpers.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// The whole of standard error after a usage error. usageErrors() compares it byte for byte, so the
// closing newline and the UTF-8 bytes of the ellipsis count too.
const QByteArray usageLine = "ostrel-broker: usage: ostrel-broker --service | --server <path> [args…]\n";

// What run() learned about a finished process. A process that could not start or outlasted the
// wait comes back as CrashExit, -1 and "did not end", so a test that checks for NormalExit first
// fails there instead of on a misleading code.
struct Ended {
    QProcess::ExitStatus status;
    int code;  // the exit code, or the signal number after a crash
    QByteArray error;
};

// Permission bits of the path itself: lstat() does not follow a symbolic link, so a link in place
// of the socket would show its own mode. The mask drops the file type, which turns a socket's
// 0140600 into 0600. A path that cannot be read gives -1, which equals no mode.
int modeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// QFile::copy() refuses to overwrite, so each target must be new within m_dir. The mode is then
// set to 0700 outright, whatever the source had, because the copy has to be executable.
bool copyProgram(const QString& from, const QString& to)
{
    return QFile::copy(from, to)
        && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a test once for each row of its
// _data function. The tests share m_dir and the installed copies, but each works in a folder named
// through environment(). Waits for other processes are bounded by brokerWaitMs.
class BrokerProcessTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void usageErrors_data();
    void usageErrors();
    void serverMode_data();
    void serverMode();
    void exitStatus_data();
    void exitStatus();
    void missingServer();
    void stopSignals_data();
    void stopSignals();

    void serviceStartsTheServer();
    void serviceAnswersTheApp();
    void serviceThroughSymbolicLink();
    void authorisationWithoutSystemBus();
    void stopSignalDuringLoginShell();

private:
    QProcessEnvironment environment(const QString& name);
    Ended run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env);
    std::unique_ptr<QProcess> startService(const QString& program, const QProcessEnvironment& env);
    bool waitForServer(const QString& log);
    // The log and socket paths are read back from the environment given to the broker, so a test
    // and its processes cannot disagree about them.
    QString logOf(const QProcessEnvironment& env) const { return env.value(QStringLiteral("FAKE_SERVER_LOG")); }
    QString socketOf(const QProcessEnvironment& env) const
    {
        return env.value(QStringLiteral("XDG_RUNTIME_DIR")) + QStringLiteral("/ostrel/broker.sock");
    }
    QByteArray callBroker(const QString& client, const QString& socket, const QByteArray& request, int* status);

    // Shared by all tests and deleted with its contents when the test object goes, so nothing
    // started from it may be needed later.
    QTemporaryDir m_dir;
    QString m_installed;  // the broker with ostrel-server and ostrel beside it
};

// Runs once, before the tests. A failed check here makes Qt Test skip them all, as none could work
// without the installed folder.
void BrokerProcessTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Orphans of the processes started here come back here to be reaped.
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);

    // The broker trusts only the app beside its own executable, so it runs
    // from a copy with the stand-ins installed next to it.
    m_installed = m_dir.filePath(QStringLiteral("installed"));
    QVERIFY(QDir().mkpath(m_installed));
    QVERIFY(copyProgram(brokerProgram(), m_installed + QStringLiteral("/ostrel-broker")));
    QVERIFY(copyProgram(fakeServerProgram(), m_installed + QStringLiteral("/ostrel-server")));
    // The test client takes the app's name and place, which is what lets its requests through the
    // broker's caller check.
    QVERIFY(copyProgram(testClientProgram(), m_installed + QStringLiteral("/ostrel")));
}

// Builds a private home, runtime folder and server log under m_dir/name and leaves the rest of the
// environment as this process has it. The same name gives the same paths, so a test that reads the
// log needs a name of its own for each run: a record left by an earlier run would satisfy
// waitForServer() before the new server is up.
QProcessEnvironment BrokerProcessTest::environment(const QString& name)
{
    const QString base = m_dir.filePath(name);
    QDir().mkpath(base + QStringLiteral("/home"));
    QDir().mkpath(base + QStringLiteral("/run"));
    // The XDG specification wants the runtime folder open to its owner alone, and mkpath() leaves
    // the mode to the umask.
    QFile::setPermissions(base + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), base + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), base + QStringLiteral("/run"));
    env.insert(QStringLiteral("FAKE_SERVER_LOG"), base + QStringLiteral("/server.log"));
    // The relative "." sits between two absolute entries on purpose. Server mode must hand this
    // value on untouched, while service mode must drop the relative entry.
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:.:/bin"));
    // A shell that reads ~/.profile as a login shell, whatever this user's own is.
    env.insert(QStringLiteral("OSTREL_LOGIN_SHELL"), QStringLiteral("/bin/sh"));
    return env;
}

// Blocks until the process ends, so it suits only runs that end by themselves. After a timeout the
// QProcess destructor kills what is still running, and no process outlives the call.
Ended BrokerProcessTest::run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(brokerWaitMs))
        return Ended{QProcess::CrashExit, -1, "did not end"};
    return Ended{process.exitStatus(), process.exitCode(), process.readAllStandardError()};
}

// Returns at once, without waiting for the broker to be ready; callers follow with
// waitForServer(). The caller must keep the pointer for as long as it needs the broker, because
// destroying a running QProcess kills it. That also ends the broker when a failed check leaves a
// test early. Its errors go to the test's own standard error.
std::unique_ptr<QProcess> BrokerProcessTest::startService(const QString& program, const QProcessEnvironment& env)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program, {QStringLiteral("--service")});
    return process;
}

// Waits for the start record in the fake server's log, not for the broker itself. Once this is
// true, fakeServerStart() can be dereferenced, and a signal sent to the broker finds it with a
// server running. The socket may still be missing at that point, so tests that connect wait for it
// separately.
bool BrokerProcessTest::waitForServer(const QString& log)
{
    return QTest::qWaitFor([&] { return fakeServerStart(log).has_value(); }, brokerWaitMs);
}

// Sends the request from a separate process, because the broker judges the program at the other
// end of the socket and this test binary is not the app. The request travels as one command line
// argument and so must be UTF-8 text without a zero byte. When a signal ended the client, status
// becomes -1, which is none of its exit codes.
QByteArray BrokerProcessTest::callBroker(const QString& client, const QString& socket, const QByteArray& request,
                                         int* status)
{
    QProcess process;
    process.start(client, {socket, QString::fromUtf8(request)});
    process.waitForFinished(brokerWaitMs);
    *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

void BrokerProcessTest::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList();
    QTest::newRow("--service and more") << QStringList{"--service", "now"};
    QTest::newRow("--service twice") << QStringList{"--service", "--service"};
    QTest::newRow("--server alone") << QStringList{"--server"};
    // Words before --server are allowed, as serverMode() shows, so here the missing path alone
    // makes the error.
    QTest::newRow("--server last") << QStringList{"a", "--server"};
}

void BrokerProcessTest::usageErrors()
{
    QFETCH(QStringList, arguments);
    const Ended ended = run(brokerProgram(), arguments, environment(QStringLiteral("usage")));
    QCOMPARE(ended.status, QProcess::NormalExit);
    QCOMPARE(ended.code, 64);
    QCOMPARE(ended.error, usageLine);
}

// The status column repeats the number given to the fake server's --exit, since the broker is
// expected to end with its server's code. In the second row --service follows the server's path,
// so it must reach the server and not select the broker's service mode.
void BrokerProcessTest::serverMode_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("serverArguments");
    QTest::addColumn<int>("status");

    QTest::newRow("arguments before --server are ignored")
        << QStringList{"a", "b"} << QStringList{"x", "--exit", "5"} << 5;
    QTest::newRow("--service is the server's own") << QStringList() << QStringList{"--service", "--exit", "0"} << 0;
}

void BrokerProcessTest::serverMode()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, serverArguments);
    QFETCH(int, status);

    QProcessEnvironment env = environment(QStringLiteral("server-%1").arg(QTest::currentDataTag()));
    // A value planted to be replaced. If the broker merely passed its environment on, the server
    // would see 7 below instead of the descriptor the broker opened for it.
    env.insert(QStringLiteral("OSTREL_ADMIN_FD"), QStringLiteral("7"));
    const Ended ended = run(brokerProgram(), before + QStringList{"--server", fakeServerProgram()} + serverArguments, env);
    QCOMPARE(ended.status, QProcess::NormalExit);
    QCOMPARE(ended.code, status);
    QCOMPARE(ended.error, QByteArray());

    const auto start = fakeServerStart(logOf(env));
    // Stops the test when no server started, before the lines below dereference the record.
    QVERIFY(start);
    // Exactly what followed the server's path: neither the ignored words before --server nor
    // anything added by the broker.
    QCOMPARE((*start)["args"].toArray(), QJsonArray::fromStringList(serverArguments));
    QCOMPARE((*start)["env"]["OSTREL_ADMIN_FD"].toString(), QStringLiteral("3"));
    // Server mode adopts no PATH and opens no socket.
    QCOMPARE((*start)["env"]["OSTREL_PATH_ADOPTED"], QJsonValue(QJsonValue::Null));
    QCOMPARE((*start)["env"]["PATH"].toString(), QStringLiteral("/usr/bin:.:/bin"));
    // Checks for the folder and not just the socket in it, so even a half-made service setup would
    // show.
    QVERIFY(!QFileInfo::exists(env.value(QStringLiteral("XDG_RUNTIME_DIR")) + QStringLiteral("/ostrel")));
}

// A server killed by a signal is reported as a shell would report it, as 128 plus the signal's
// number: 137 for SIGKILL (9) and 139 for SIGSEGV (11). The broker still exits normally itself.
// The rows can share one folder because this test does not read the log.
void BrokerProcessTest::exitStatus_data()
{
    QTest::addColumn<QStringList>("serverArguments");
    QTest::addColumn<int>("status");
    QTest::newRow("exit 3") << QStringList{"--exit", "3"} << 3;
    QTest::newRow("SIGKILL") << QStringList{"--raise", QString::number(SIGKILL)} << 128 + SIGKILL;
    QTest::newRow("SIGSEGV") << QStringList{"--raise", QString::number(SIGSEGV)} << 128 + SIGSEGV;
}

void BrokerProcessTest::exitStatus()
{
    QFETCH(QStringList, serverArguments);
    QFETCH(int, status);
    const Ended ended = run(brokerProgram(), QStringList{"--server", fakeServerProgram()} + serverArguments,
                            environment(QStringLiteral("exit")));
    QCOMPARE(ended.status, QProcess::NormalExit);
    QCOMPARE(ended.code, status);
}

void BrokerProcessTest::missingServer()
{
    const Ended ended = run(brokerProgram(), {"--server", "/nonexistent/ostrel-server"}, environment("missing"));
    QCOMPARE(ended.status, QProcess::NormalExit);
    QCOMPARE(ended.code, 1);
    // The end of the message is the system's own text for ENOENT, so the broker has to keep the
    // error number from the failed start until it prints.
    QCOMPARE(ended.error,
             QByteArray("ostrel-broker: Could not start /nonexistent/ostrel-server: No such file or directory\n"));
}

void BrokerProcessTest::stopSignals_data()
{
    QTest::addColumn<int>("signo");
    QTest::addColumn<bool>("serverExitsCleanly");
    // Only the first pair spells out its type; the others take it from there. Three signals with
    // two endings each make six rows.
    for (const auto& [name, signo] : {std::pair{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}}) {
        QTest::addRow("%s, server dies of SIGTERM", name) << signo << false;
        QTest::addRow("%s, server exits", name) << signo << true;
    }
}

// Whichever signal stops the broker, the server gets SIGTERM, and the broker then waits and ends
// with the server's status. The fake server dies of SIGTERM unless --term-exit tells it to exit
// with a code.
void BrokerProcessTest::stopSignals()
{
    QFETCH(int, signo);
    QFETCH(bool, serverExitsCleanly);

    const QProcessEnvironment env = environment(QStringLiteral("signal-%1-%2").arg(signo).arg(serverExitsCleanly));
    QStringList arguments{"--server", fakeServerProgram()};
    if (serverExitsCleanly)
        arguments << "--term-exit" << "0";
    QProcess broker;
    broker.setProcessEnvironment(env);
    broker.start(brokerProgram(), arguments);
    // The signal has to find a running server. Before that the broker ends differently, as
    // stopSignalDuringLoginShell() shows.
    QVERIFY(waitForServer(logOf(env)));

    ::kill(pid_t(broker.processId()), signo);
    QVERIFY(broker.waitForFinished(brokerWaitMs));
    QCOMPARE(broker.exitStatus(), QProcess::NormalExit);
    // For SIGINT (2) this is 143 and not 130, because the code tells how the server died and not
    // what the broker received.
    QCOMPARE(broker.exitCode(), serverExitsCleanly ? 0 : 128 + SIGTERM);
    // The server's last record shows that it handled the signal itself, so exit 0 is no sign of it
    // having ended for another reason.
    if (serverExitsCleanly)
        QCOMPARE(fakeServerLog(logOf(env)).constLast()["event"].toString(), QStringLiteral("term"));
}

void BrokerProcessTest::serviceStartsTheServer()
{
    QProcessEnvironment env = environment(QStringLiteral("service"));
    const QString home = env.value(QStringLiteral("HOME"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/.local/bin")));
    QFile profile(home + QStringLiteral("/.profile"));
    QVERIFY(profile.open(QIODevice::WriteOnly));
    // The greeting stands for profiles that print: it must not end up in the adopted PATH. The
    // profile puts one absolute and one relative entry in front of what it was given, so "bin" has
    // to be dropped and "/login/tools" has to come first. A login shell reads /etc/profile
    // earlier, and that may set PATH too, so the checks below look at order and membership and not
    // at the full list.
    profile.write("echo 'Welcome back.'\nPATH=\"/login/tools:bin:$PATH\"\nexport PATH\n");
    profile.close();

    auto broker = startService(m_installed + QStringLiteral("/ostrel-broker"), env);
    QVERIFY(waitForServer(logOf(env)));
    const QJsonObject start = *fakeServerStart(logOf(env));
    QCOMPARE(start["args"].toArray(), QJsonArray{"--service"});
    QCOMPARE(start["env"]["OSTREL_PATH_ADOPTED"].toString(), QStringLiteral("1"));
    QCOMPARE(start["env"]["OSTREL_ADMIN_FD"].toString(), QStringLiteral("3"));

    // The login shell's entries first, the inherited ones and the tool
    // folders after; no entry twice, none relative.
    const QStringList path = start["env"]["PATH"].toString().split(u':');
    // Also fails if the greeting was taken as part of the PATH, since it would then be joined to
    // this entry.
    QCOMPARE(path.first(), QStringLiteral("/login/tools"));
    QVERIFY(path.contains("/usr/bin"));
    QVERIFY(path.contains(home + QStringLiteral("/.local/bin")));
    // Both entries are known to be present from the checks above; without them a missing one would
    // give index -1 and could pass as the smaller.
    QVERIFY(path.indexOf("/usr/bin") < path.indexOf(home + QStringLiteral("/.local/bin")));
    // A set drops repeats, so equal sizes mean that no entry occurs twice.
    QCOMPARE(QSet<QString>(path.begin(), path.end()).size(), path.size());
    for (const QString& entry : path)
        QVERIFY2(entry.startsWith(u'/'), qPrintable(entry));

    ::kill(pid_t(broker->processId()), SIGTERM);
    QVERIFY(broker->waitForFinished(brokerWaitMs));
    QCOMPARE(broker->exitCode(), 128 + SIGTERM);
}

void BrokerProcessTest::serviceAnswersTheApp()
{
    const QProcessEnvironment env = environment(QStringLiteral("answers"));
    auto broker = startService(m_installed + QStringLiteral("/ostrel-broker"), env);
    QVERIFY(waitForServer(logOf(env)));
    const QString socket = socketOf(env);
    // The server's start record says nothing about the socket, so connecting straight away could
    // fail.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), brokerWaitMs);
    // Folder and socket are both closed to other users, so reaching the broker takes the same user
    // as well as the right program.
    QCOMPARE(modeOf(QFileInfo(socket).path()), 0700);
    QCOMPARE(modeOf(socket), 0600);

    const QString app = m_installed + QStringLiteral("/ostrel");
    // The pid the server logged for itself, to compare with the one the broker reports.
    const qint64 serverPid = (*fakeServerStart(logOf(env)))["pid"].toInteger();
    int status = -1;
    // The reply can be compared as bytes because Qt's JSON objects keep their keys sorted and the
    // output is compact.
    QCOMPARE(callBroker(app, socket, R"({"method":"status"})", &status),
             R"({"ok":true,"result":{"server":{"build":null,"instanceId":"fake-instance","pid":)"
                 + QByteArray::number(serverPid) + R"(,"version":"1.0.0"}}})");
    QCOMPARE(status, 0);

    const QByteArray relayed =
        callBroker(app, socket, R"({"method":"admin","op":"pair.start","id":"mine"})", &status);
    // The server sees id 2 because the status request above used id 1 for its hello. The app's own
    // "mine" and "method" are not passed on.
    QCOMPARE(jsonValue(relayed)["result"]["echo"].toObject(), jsonValue(R"({"id":2,"op":"pair.start"})").toObject());

    // Refused from its length alone.
    QByteArray large = R"({"method":"status","padding":")";
    // Pads to one byte over the limit. The text so far is 30 bytes and the closing quote and brace
    // take 2, so with a limit of 65,535 there are 65,504 x's and 65,536 bytes in all. The JSON is
    // well formed, which leaves the length as the only ground for refusal.
    large += QByteArray(brokerMaxRequestBytes + 1 - large.size() - 2, 'x') + "\"}";
    QCOMPARE(large.size(), brokerMaxRequestBytes + 1);
    QCOMPARE(callBroker(app, socket, large, &status),
             QByteArray(R"({"error":"Ostrel could not read that request.","ok":false})"));

    // The same program from another folder is not the app: no reply at all.
    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    // The copy has the same contents and the same file name as the app, so only its folder
    // differs.
    QVERIFY(copyProgram(testClientProgram(), elsewhere + QStringLiteral("/ostrel")));
    QCOMPARE(callBroker(elsewhere + QStringLiteral("/ostrel"), socket, R"({"method":"status"})", &status),
             QByteArray());
    QCOMPARE(status, 3);
    // The hello and pair.start from above. Neither the oversized request nor the one from the
    // other folder reached the server.
    QCOMPARE(fakeServerRequests(logOf(env)).size(), 2);

    ::kill(pid_t(broker->processId()), SIGTERM);
    QVERIFY(broker->waitForFinished(brokerWaitMs));
    QCOMPARE(broker->exitCode(), 128 + SIGTERM);
    // A stopped broker takes its socket away, so a later client finds no path instead of a dead
    // one.
    QVERIFY(!QFileInfo::exists(socket));
}

void BrokerProcessTest::serviceThroughSymbolicLink()
{
    // ostrel-server is looked for beside the broker's real file, not the link.
    const QString links = m_dir.filePath(QStringLiteral("links"));
    QVERIFY(QDir().mkpath(links));
    QVERIFY(QFile::link(m_installed + QStringLiteral("/ostrel-broker"), links + QStringLiteral("/ostrel-broker")));

    const QProcessEnvironment env = environment(QStringLiteral("link"));
    auto broker = startService(links + QStringLiteral("/ostrel-broker"), env);
    // The check this test is for: the folder of the link holds no ostrel-server, so a broker that
    // looked there would start nothing.
    QVERIFY(waitForServer(logOf(env)));
    ::kill(pid_t(broker->processId()), SIGTERM);
    QVERIFY(broker->waitForFinished(brokerWaitMs));
    QCOMPARE(broker->exitCode(), 128 + SIGTERM);
}

void BrokerProcessTest::authorisationWithoutSystemBus()
{
    // Nobody can confirm without the system bus: each authorisation ends at
    // once as not confirmed, and the prepared action is abandoned.
    QProcessEnvironment env = environment(QStringLiteral("no-bus"));
    // Points at a path where no socket exists, so connecting to the bus fails at once instead of
    // reaching the machine's real one and opening a prompt.
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("no-bus/nothing-here")));
    auto broker = startService(m_installed + QStringLiteral("/ostrel-broker"), env);
    QVERIFY(waitForServer(logOf(env)));
    const QString socket = socketOf(env);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), brokerWaitMs);

    const QString app = m_installed + QStringLiteral("/ostrel");
    const QByteArray request = R"({"method":"authorize","action":{"type":"device.revoke","deviceId":"d1"}})";
    // Twice, because the first failure must not leave its confirmation marked as open. The second
    // attempt would then get the refusal for a busy broker, which does not begin with "Not
    // confirmed".
    for (int attempt = 0; attempt < 2; ++attempt) {
        int status = -1;
        const QJsonValue reply = jsonValue(callBroker(app, socket, request, &status));
        QCOMPARE(status, 0);
        // The default of true makes a reply without a boolean "ok" fail here instead of passing as
        // false.
        QCOMPARE(reply["ok"].toBool(true), false);
        QVERIFY2(reply["error"].toString().startsWith(QStringLiteral("Not confirmed")),
                 qPrintable(reply["error"].toString()));
    }
    QStringList ops;
    for (const QJsonObject& logged : fakeServerRequests(logOf(env)))
        ops << logged["op"].toString();
    ops.removeAll(QStringLiteral("hello"));
    // Each prepare is given up before the next begins, and no commit appears. The hello requests
    // were taken out because their number does not matter here.
    QCOMPARE(ops, (QStringList{"prepare", "abandon", "prepare", "abandon"}));

    ::kill(pid_t(broker->processId()), SIGTERM);
    QVERIFY(broker->waitForFinished(brokerWaitMs));
}

void BrokerProcessTest::stopSignalDuringLoginShell()
{
    // A profile that hangs, after telling which process it waits on.
    const QProcessEnvironment env = environment(QStringLiteral("hanging-shell"));
    const QString home = env.value(QStringLiteral("HOME"));
    QFile profile(home + QStringLiteral("/.profile"));
    QVERIFY(profile.open(QIODevice::WriteOnly));
    // The pid is written to another name and then renamed. A rename is atomic, so once sleep.pid
    // exists it holds the full number. The sleep runs in the background so that $! can name it,
    // and wait keeps the shell hanging.
    profile.write("sleep 60 &\necho $! > \"$HOME/sleep.pid.tmp\"\nmv \"$HOME/sleep.pid.tmp\" \"$HOME/sleep.pid\"\nwait\n");
    profile.close();

    auto broker = startService(m_installed + QStringLiteral("/ostrel-broker"), env);
    QFile pidFile(home + QStringLiteral("/sleep.pid"));
    QTRY_VERIFY_WITH_TIMEOUT(pidFile.exists(), brokerWaitMs);
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const pid_t sleeper = pid_t(pidFile.readAll().trimmed().toInt());
    // toInt() gives 0 for text that is no number, and 0 names no single process.
    QVERIFY(sleeper > 0);

    ::kill(pid_t(broker->processId()), SIGINT);
    QVERIFY(broker->waitForFinished(brokerWaitMs));
    // Without a server there is no status to pass on, so the broker dies of the signal itself. Qt
    // then reports a crash with the signal's number, 2 here, where stopSignals() sees a normal
    // exit with 128 added.
    QCOMPARE(broker->exitStatus(), QProcess::CrashExit);
    QCOMPARE(broker->exitCode(), SIGINT);
    // The stopped login shell must not be taken for a finished one, after which the broker would
    // go on to start the server.
    QVERIFY(!fakeServerStart(logOf(env)));

    // The shell's whole group went with it.
    QVERIFY(processGone(sleeper));
}

OSTREL_TEST_GUILESS_MAIN(BrokerProcessTest)
#include "tst_broker_process.moc"
