// What the runtime section shows for each state of its check and update:
// whether it shows at all, the version and status texts, when the update
// button is offered, and the line an update leaves.

#include <QTest>

#include "agents/RuntimeSectionState.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// Makes a check that has ended with a runtime to report. The command has a default because only
// ready_data varies it; passing nullopt stands for a tool that has no update command.
RuntimeInfo runtimeReady(std::optional<QString> installed, std::optional<QString> latest, bool available,
                      std::optional<QString> command = QStringLiteral("npm i -g tool"))
{
    RuntimeVersion v;
    v.name = QStringLiteral("Codex");
    v.program = QStringLiteral("codex");
    v.installed = std::move(installed);
    v.latest = std::move(latest);
    v.available = available;
    v.updateCommand = std::move(command);
    // The middle field is the failure text, left empty for a check that succeeded.
    return RuntimeInfo{RuntimeInfo::State::ready, {}, v};
}

} // namespace

// Each test gives runtimeSectionView the three things it depends on, the check's outcome, whether
// an update is running, and the last update's result, and varies them a part at a time.
class TestRuntimeSection : public QObject {
    Q_OBJECT

private slots:
    // The button needs a known installed version and an update command, and it goes away when the
    // tool is up to date. The status text follows rules of its own, so a row can have the one
    // without the other.
    void ready_data()
    {
        QTest::addColumn<std::optional<QString>>("installed");
        QTest::addColumn<std::optional<QString>>("latest");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("command");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("update");
        const std::optional<QString> none;
        auto text = [](const char* s) { return std::optional<QString>(QString::fromUtf8(s)); };

        QTest::newRow("update with latest") << text("2.0.0") << text("3.0.1") << true << true << "2.0.0"
                                            << "3.0.1 available" << true;
        // Without a latest version there is no number to name, so the status falls back to general
        // words.
        QTest::newRow("update without latest") << text("2.0.0") << none << true << true << "2.0.0"
                                               << "Update available" << true;
        QTest::newRow("up to date") << text("3.0.1") << text("3.0.1") << false << true << "3.0.1" << "Up to date"
                                    << false;
        // Nothing says that the tool is current, so the status stays empty and the update is still
        // offered. With both versions known and equal, as in the row above, it is not.
        QTest::newRow("latest unknown, still offered") << text("2.0.0") << none << false << true << "2.0.0" << ""
                                                       << true;
        // The status still names 3.0.1, but with no command to run there is no button.
        QTest::newRow("no update command") << text("2.0.0") << text("3.0.1") << true << false << "2.0.0"
                                           << "3.0.1 available" << false;
        // The installed version is what is missing here: a newer version and a command are both
        // known, and the button still stays away.
        QTest::newRow("version unknown never updates") << none << text("3.0.1") << true << true << "Version unknown"
                                                       << "3.0.1 available" << false;
        QTest::newRow("version and latest unknown") << none << none << false << true << "Version unknown" << ""
                                                    << false;
    }

    void ready()
    {
        QFETCH(std::optional<QString>, installed);
        QFETCH(std::optional<QString>, latest);
        QFETCH(bool, available);
        QFETCH(bool, command);
        QFETCH(QString, version);
        QFETCH(QString, status);
        QFETCH(bool, update);
        // The column only says whether there is a command; its text is fixed here, and the help
        // text below repeats it.
        const RuntimeInfo info = runtimeReady(installed, latest, available,
                                           command ? std::optional<QString>("npm i -g tool") : std::nullopt);
        const RuntimeSectionView view = runtimeSectionView(info, false, std::nullopt);
        QVERIFY(view.shown);
        QCOMPARE(view.row, int(RuntimeSectionView::readyRow));
        QCOMPARE(view.name, QString("Codex"));
        QCOMPARE(view.versionText, version);
        QCOMPARE(view.statusText, status);
        QCOMPARE(view.showsUpdate, update);
        // The help text belongs to the button, so it is compared only in the rows that offer one.
        if (update)
            QCOMPARE(view.updateHelp, QString("Runs npm i -g tool"));
        QVERIFY(view.refreshEnabled);
    }

    // Shown and refresh are separate answers: a loading check shows the section but cannot be
    // refreshed, while a check with nothing to report hides it and leaves refresh enabled.
    void states_data()
    {
        QTest::addColumn<int>("state"); // 0 loading, 1 failed, 2 ready without runtime
        QTest::addColumn<bool>("updating");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("refresh");

        QTest::newRow("loading") << 0 << false << true << false;
        QTest::newRow("failed: try again") << 1 << false << true << true;
        // Set beside the row above, this shows that a running update alone is enough to disable
        // refresh.
        QTest::newRow("failed while updating") << 1 << true << true << false;
        QTest::newRow("nothing to report hides it") << 2 << false << false << true;
    }

    void states()
    {
        QFETCH(int, state);
        QFETCH(bool, updating);
        QFETCH(bool, shown);
        QFETCH(bool, refresh);
        // State 0 has no branch below, because a default RuntimeInfo is already the loading one.
        RuntimeInfo info;
        if (state == 1)
            info = RuntimeInfo{RuntimeInfo::State::failed, QStringLiteral("Ostrel is not connected."), {}};
        else if (state == 2)
            info = RuntimeInfo{RuntimeInfo::State::ready, {}, std::nullopt};
        const RuntimeSectionView view = runtimeSectionView(info, updating, std::nullopt);
        QCOMPARE(view.shown, shown);
        QCOMPARE(view.refreshEnabled, refresh);
        if (state == 1)
            QCOMPARE(view.failure, QString("Ostrel is not connected."));
    }

    // Output is quoted only after a failure. A finished update ignores its "done", and a failure
    // without output ends in a full stop rather than a colon with nothing after it.
    void results_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");

        QTest::newRow("finished") << true << "done" << int(RuntimeSectionView::finished) << "Update finished.";
        QTest::newRow("refused with output") << false << "npm failed" << int(RuntimeSectionView::notFinished)
                                             << "The update did not finish: npm failed";
        QTest::newRow("refused without output") << false << "" << int(RuntimeSectionView::notFinished)
                                                << "The update did not finish.";
    }

    void results()
    {
        QFETCH(bool, ok);
        QFETCH(QString, output);
        QFETCH(int, result);
        QFETCH(QString, text);
        // The check is ready and no update is running, so the line comes from the result alone.
        const RuntimeSectionView view =
            runtimeSectionView(runtimeReady("1", "2", true), false, RuntimeUpdateResult{ok, output});
        QCOMPARE(view.result, result);
        QCOMPARE(view.resultText, text);
    }
};

// The views are computed from plain values, so no application object is made for this test.
OSTREL_TEST_APPLESS_MAIN(TestRuntimeSection)
#include "tst_runtimesection.moc"
