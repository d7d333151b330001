/*
 * Checks how the program decides what to start. The launch mode and the answer to "is this a test
 * runner?", itself worked out from the environment, go into ProgramEntry::plan, which returns the
 * app to run, an optional exit status and a line for standard error. Nothing is started, so a
 * refusal can be checked without ending the test.
 */
#include <QTest>

#include "shell/ProgramEntry.h"
#include "support/TestMain.h"

using namespace ostrel;

class TestProgramEntry : public QObject {
    Q_OBJECT

private slots:
    void plan_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<int>("app");
        QTest::addColumn<int>("exitStatus"); // -1: none
        QTest::addColumn<QByteArray>("standardError");

        using Kind = LaunchGuard::Mode::Kind;
        using App = ProgramEntry::App;
        // The reason set in plan() stands between a fixed opening and a line break; all three
        // refused cases print it, with or without a window.
        const QByteArray line = QByteArray("Ostrel did not start. No launch records here.\n");
        QTest::newRow("refused under a test runner ends with 78")
            << int(Kind::refused) << QStringList{QStringLiteral("XCTestConfigurationFilePath")} << int(App::none) << 78 << line;
        QTest::newRow("refused without a runner shows the window")
            << int(Kind::refused) << QStringList{} << int(App::refusal) << -1 << line;
        QTest::newRow("a test host marker alone is not a runner")
            << int(Kind::refused) << QStringList{QStringLiteral("XCTestBundlePath")} << int(App::refusal) << -1 << line;
        // The runner's variable ends the program only when the launch is refused; in tests mode
        // the empty host runs.
        QTest::newRow("tests run the empty host")
            << int(Kind::tests) << QStringList{QStringLiteral("XCTestConfigurationFilePath")} << int(App::testHost) << -1 << QByteArray();
        QTest::newRow("fixture runs the app") << int(Kind::fixture) << QStringList{} << int(App::full) << -1 << QByteArray();
        QTest::newRow("normal runs the app") << int(Kind::normal) << QStringList{} << int(App::full) << -1 << QByteArray();
    }

    void plan()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, environment);
        QFETCH(int, app);
        QFETCH(int, exitStatus);
        QFETCH(QByteArray, standardError);

        LaunchGuard::Mode mode;
        mode.kind = LaunchGuard::Mode::Kind(kind);
        if (mode.kind == LaunchGuard::Mode::Kind::refused)
            mode.reason = QStringLiteral("No launch records here.");
        // The values are left empty, so the presence of the variable is what counts.
        QMap<QString, QString> env;
        for (const QString& key : environment)
            env.insert(key, QString());

        const ProgramEntry entry = ProgramEntry::plan(mode, ProgramEntry::runsUnderTestRunner(env));
        QCOMPARE(int(entry.app), app);
        // Turns "no exit status" into the -1 used in the data.
        QCOMPARE(entry.exitStatus.value_or(-1), exitStatus);
        QCOMPARE(entry.standardError, standardError);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestProgramEntry)
#include "tst_programentry.moc"
