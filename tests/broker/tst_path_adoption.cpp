// The login shell's run (time limit, size cap, its process group) and how its
// PATH is read and merged.

#include <chrono>
#include <csignal>

#include <QTest>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BrokerTestSupport.h"
#include "broker/LoginShell.h"
#include "broker/PathAdoption.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

class PathAdoptionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void loginShellOutput();
    void loginShellIsCut_data();
    void loginShellIsCut();
    void chattyLoginShell();
    void loginShellThatCannotStart();

    void loginPathFrom_data();
    void loginPathFrom();
    void mergedPath_data();
    void mergedPath();
};

void PathAdoptionTest::initTestCase()
{
    // Orphans of the shells come back here to be reaped.
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
}

void PathAdoptionTest::loginShellOutput()
{
    const LoginShell shell;
    const auto output = shell.run("/bin/sh", {"-c", "printf 'Hello\\n__OSTREL_PATH__/a:/b__OSTREL_PATH__'"},
                                  processEnvironment());
    QCOMPARE(output, std::optional<QByteArray>("Hello\n__OSTREL_PATH__/a:/b__OSTREL_PATH__"));
}

void PathAdoptionTest::loginShellIsCut_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("inGroup");
    // Each script prints the id of a process it leaves behind.
    QTest::newRow("the shell hangs") << QByteArray("sleep 60 & printf %s $!; wait") << true;
    QTest::newRow("the shell is gone, its child holds the output")
        << QByteArray("sleep 60 & printf %s $!") << true;
    QTest::newRow("a process outside the group holds the output")
        << QByteArray("setsid sleep 600 & printf %s $!") << false;
}

void PathAdoptionTest::loginShellIsCut()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, inGroup);

    const LoginShell shell(LoginShell::Limits{300ms});
    const auto output = shell.run("/bin/sh", {"-c", script}, processEnvironment());
    QVERIFY(output);
    const pid_t sleeper = pid_t(output->toInt());
    QVERIFY2(sleeper > 0, output->constData());

    if (inGroup) {
        // The whole group was killed when the time was up.
        QVERIFY(processGone(sleeper));
    } else {
        // Out of reach of the group kill, yet the run ended at its time limit.
        QCOMPARE(::kill(sleeper, SIGKILL), 0);
        QVERIFY(processGone(sleeper));
    }
}

void PathAdoptionTest::chattyLoginShell()
{
    // No time limit to speak of: only the size cap can end this one.
    const LoginShell::Limits limits{10min, 256 * 1024};
    const auto output = LoginShell(limits).run("/bin/sh", {"-c", "exec yes"}, processEnvironment());
    QVERIFY(output);
    QVERIFY(output->size() > limits.bytes);
    QVERIFY(output->size() <= limits.bytes + 4096);
}

void PathAdoptionTest::loginShellThatCannotStart()
{
    QCOMPARE(LoginShell().run("/nonexistent/shell", {"-ilc", "true"}, processEnvironment()), std::nullopt);
}

void PathAdoptionTest::loginPathFrom_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("path");  // null: no login PATH

    QTest::newRow("greeting first") << QByteArray("Welcome\n__OSTREL_PATH__/a:/b__OSTREL_PATH__") << "/a:/b";
    QTest::newRow("trimmed") << QByteArray("__OSTREL_PATH__ \n/a:/b\n __OSTREL_PATH__\n") << "/a:/b";
    QTest::newRow("first two markers count")
        << QByteArray("__OSTREL_PATH__/a__OSTREL_PATH__/b__OSTREL_PATH__") << "/a";
    QTest::newRow("closing marker missing") << QByteArray("__OSTREL_PATH__/a:/b") << QString();
    QTest::newRow("nothing") << QByteArray() << QString();
}

void PathAdoptionTest::loginPathFrom()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, path);
    const std::optional<QString> expected = path.isNull() ? std::nullopt : std::optional(path);
    QCOMPARE(pathAdoption::loginPathFrom(output), expected);
}

void PathAdoptionTest::mergedPath_data()
{
    QTest::addColumn<QString>("login");      // null: none
    QTest::addColumn<QString>("inherited");  // null: none
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("path");

    QTest::newRow("login, inherited, extra; first one wins")
        << "/a::/b:" << "/b:/c" << QStringList{"/opt/homebrew/bin"} << "/a:/b:/c:/opt/homebrew/bin";
    QTest::newRow("relative entries dropped") << ".:bin:/a:~/tools" << "/a::./x:/b" << QStringList() << "/a:/b";
    QTest::newRow("no login PATH") << QString() << "/c" << QStringList{"/usr/local/bin"} << "/c:/usr/local/bin";
    QTest::newRow("nothing at all") << QString() << QString() << QStringList() << pathAdoption::defaultPath();
    QTest::newRow("only relative entries") << "." << "bin:" << QStringList() << pathAdoption::defaultPath();
}

void PathAdoptionTest::mergedPath()
{
    QFETCH(QString, login);
    QFETCH(QString, inherited);
    QFETCH(QStringList, extra);
    QFETCH(QString, path);

    auto optional = [](const QString& s) { return s.isNull() ? std::nullopt : std::optional(s); };
    QCOMPARE(pathAdoption::mergedPath(optional(login), optional(inherited), extra), path);
    // An empty PATH would have programs looked up in the current folder.
    QVERIFY(!path.isEmpty());
}

OSTREL_TEST_GUILESS_MAIN(PathAdoptionTest)
#include "tst_path_adoption.moc"
