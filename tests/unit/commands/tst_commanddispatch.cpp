/*
 * Runs commands by id through runCommand() on a store and a window's AppUI, then reads what
 * changed: the selected agent, the open sheet, the layout, and the signals that ask for focus,
 * search or a reload. The returned boolean tells whether the command acted, and the tests of
 * refused commands also check that nothing moved. The tests give the store its agents as a server
 * state before they run a command, because the commands judge by what the store holds at that
 * moment.
 */
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include "commands/CommandDispatch.h"
#include "support/StoreKit.h"
#include "support/FreshDefaults.h"
#include "support/TestMain.h"
#include "window/AppUI.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// The address the rigs are made with. The tests do not fetch their agents from it;
// setDispatchAgents() hands the state to the store directly.
const QUrl kDispatchServer(QStringLiteral("http://127.0.0.1:9"));

// A store with agents a1 … aN, the named one busy, and the given selection.
void setDispatchAgents(StoreRig& rig, int count, const QString& selected = {}, const QString& busy = {}, qint64 read = 1)
{
    // Agents are written as server JSON and go through the store's own state handling, so the
    // commands see them as they would see a real answer.
    QJsonArray agents;
    for (int n = 1; n <= count; ++n) {
        QJsonObject agent = agentJson(QStringLiteral("a%1").arg(n));
        if (agent["id"].toString() == busy)
            agent["busy"] = true;
        agents.append(agent);
    }
    // The state is applied before the selection, so that the agent to select is already in the
    // store's list. A second state for the same rig is given a higher read number, as
    // agentCommands() does.
    rig.store->dispatcher().applyState(appInfo(stateJson({}, std::nullopt, {{"agents", agents}})), read);
    // An empty name clears the selection instead of selecting an agent with an empty id.
    rig.store->chats()->selectAgent(selected.isEmpty() ? std::nullopt : std::optional(selected));
}

} // namespace

class TestCommandDispatch : public QObject {
    Q_OBJECT

    test::FreshDefaults m_uiDefaults;

private slots:
    // Qt Test calls init() before each test function and each of its data rows, so a layout saved
    // by one row cannot change the start of the next.
    void init()
    {
        m_uiDefaults.renew();
    }

    void agentNumbers_data()
    {
        QTest::addColumn<QString>("id");
        // "No number" needs a value that no row expects as a result. Neither 0 nor -1 would do,
        // since "agent0" and "agent-1" are read as numbers.
        QTest::addColumn<qint64>("number"); // -1000: none
        QTest::newRow("agent1") << "agent1" << qint64(1);
        QTest::newRow("leading zero") << "agent02" << qint64(2);
        QTest::newRow("zero") << "agent0" << qint64(0);
        QTest::newRow("minus one") << "agent-1" << qint64(-1);
        QTest::newRow("eleven") << "agent11" << qint64(11);
        QTest::newRow("alone") << "agent" << qint64(-1000);
        // "agentSettings" is a command of its own that starts with the same word; read as a
        // number, it would be taken for an agent to select.
        QTest::newRow("letters") << "agentSettings" << qint64(-1000);
        QTest::newRow("sign alone") << "agent+" << qint64(-1000);
        QTest::newRow("inner space") << "agent 1" << qint64(-1000);
    }
    void agentNumbers()
    {
        QFETCH(QString, id);
        QFETCH(qint64, number);
        QCOMPARE(agentNumber(id), number == -1000 ? std::nullopt : std::optional(number));
    }

    // What the numbered, next and previous commands select, and whether they act.
    void selecting_data()
    {
        QTest::addColumn<int>("agents");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("acted");
        QTest::addColumn<QString>("after");
        QTest::newRow("agent1") << 3 << "" << "agent1" << true << "a1";
        QTest::newRow("agent10") << 10 << "" << "agent10" << true << "a10";
        // The menus stop at ten agents, but the numbered ids go on as far as there are agents.
        QTest::newRow("agent11 with eleven") << 11 << "" << "agent11" << true << "a11";
        QTest::newRow("agent02") << 2 << "" << "agent02" << true << "a2";
        // Numbers count from 1. 0 and -1 are read as numbers, yet no agent stands there, so the
        // command declines and a1 stays selected.
        QTest::newRow("agent0") << 2 << "a1" << "agent0" << false << "a1";
        QTest::newRow("agent-1") << 2 << "a1" << "agent-1" << false << "a1";
        QTest::newRow("agent3 of two") << 2 << "a1" << "agent3" << false << "a1";
        QTest::newRow("agent alone") << 2 << "a1" << "agent" << false << "a1";
        QTest::newRow("next wraps") << 3 << "a3" << "nextAgent" << true << "a1";
        QTest::newRow("previous wraps") << 3 << "a1" << "previousAgent" << true << "a3";
        // Without a selection both directions start at the first agent; going back does not jump
        // to the last.
        QTest::newRow("previous from none") << 3 << "" << "previousAgent" << true << "a1";
        QTest::newRow("next from none") << 3 << "" << "nextAgent" << true << "a1";
        // With a single agent there is nowhere to go. The command declines instead of selecting
        // the same agent again, so focus and view stay put too.
        QTest::newRow("next with one") << 1 << "a1" << "nextAgent" << false << "a1";
        QTest::newRow("previous with none") << 0 << "" << "previousAgent" << false << "";
        // Ids are case-sensitive: "palette" is a command, "Palette" is not.
        QTest::newRow("unknown id") << 2 << "a1" << "Palette" << false << "a1";
    }
    void selecting()
    {
        QFETCH(int, agents);
        QFETCH(QString, selected);
        QFETCH(QString, id);
        QFETCH(bool, acted);
        QFETCH(QString, after);
        StoreRig rig(kDispatchServer);
        setDispatchAgents(rig, agents, selected);
        AppUI ui(*m_uiDefaults);
        // Starting on the Workspace makes the switch visible: a command that acts brings the chat
        // forward, and one that declines leaves the Workspace there.
        ui.layout()->setNarrowView(WindowLayout::NarrowView::Workspace);
        QSignalSpy focus(&ui, &AppUI::messageFocusRequested);
        QCOMPARE(runCommand(id, *rig.store, {}, ui), acted);
        // No selection is read as an empty string, which is what the rows with nothing selected
        // expect.
        QCOMPARE(rig.store->chats()->selectedID().value_or(QString()), after);
        QCOMPARE(focus.count(), acted ? 1 : 0);
        QCOMPARE(ui.layout()->narrowView(), acted ? WindowLayout::NarrowView::Chat : WindowLayout::NarrowView::Workspace);
    }

    // The commands that need a selected agent decline without one and change nothing.
    void needsASelectedAgent_data()
    {
        QTest::addColumn<QString>("id");
        // The id serves as the name of the row too, so a failure shows which command it was.
        for (const char* id : {"focusMessage", "agentSettings", "searchChat", "stop", "newSession"})
            QTest::newRow(id) << QString::fromLatin1(id);
    }
    void needsASelectedAgent()
    {
        QFETCH(QString, id);
        StoreRig rig(kDispatchServer);
        // There are agents but none is selected, so the refusal comes from the missing selection
        // and not from an empty list.
        setDispatchAgents(rig, 2);
        AppUI ui(*m_uiDefaults);
        QSignalSpy sheets(ui.sheets(), &WindowSheets::sheetChanged);
        QSignalSpy focus(&ui, &AppUI::messageFocusRequested);
        QSignalSpy search(&ui, &AppUI::searchRequested);
        QVERIFY(!runCommand(id, *rig.store, {}, ui));
        QCOMPARE(sheets.count(), 0);
        QCOMPARE(focus.count(), 0);
        QCOMPARE(search.count(), 0);
    }

    void agentCommands()
    {
        StoreRig rig(kDispatchServer);
        // The second agent is selected, so a command that simply took the first one would show up
        // in the agent ids below.
        setDispatchAgents(rig, 2, "a2");
        AppUI ui(*m_uiDefaults);
        QSignalSpy focus(&ui, &AppUI::messageFocusRequested);
        QSignalSpy search(&ui, &AppUI::searchRequested);

        // Focus is asked for each time, even with the chat already on screen.
        QVERIFY(runCommand("focusMessage", *rig.store, {}, ui));
        QVERIFY(runCommand("focusMessage", *rig.store, {}, ui));
        QCOMPARE(focus.count(), 2);
        // The request is also held as state, so it can be read after the signal has gone out.
        QVERIFY(ui.wantsMessageFocus());

        QVERIFY(runCommand("agentSettings", *rig.store, {}, ui));
        QCOMPARE(ui.sheets()->kind(), WindowSheets::SheetKind::Edit);
        QCOMPARE(ui.sheets()->agentId(), QStringLiteral("a2"));
        // The settings sheet is still open at this point; the session sheet takes its place.
        QVERIFY(runCommand("newSession", *rig.store, {}, ui));
        QCOMPARE(ui.sheets()->kind(), WindowSheets::SheetKind::Session);
        QCOMPARE(ui.sheets()->agentId(), QStringLiteral("a2"));
        QVERIFY(runCommand("searchChat", *rig.store, {}, ui));
        QCOMPARE(ui.searching(), QStringLiteral("a2"));
        QCOMPARE(search.count(), 1);

        // Stop only while the agent is busy.
        QVERIFY(!runCommand("stop", *rig.store, {}, ui));
        // The first attempt was refused because a2 was idle. This state, with the higher read
        // number 2, makes it busy while keeping it selected.
        setDispatchAgents(rig, 2, "a2", "a2", 2);
        QVERIFY(runCommand("stop", *rig.store, {}, ui));
    }

    void windowCommands()
    {
        StoreRig rig(kDispatchServer);
        AppUI ui(*m_uiDefaults);
        int settingsOpened = 0;
        // Settings are opened by the caller's function, not by the AppUI, so the test counts the
        // calls.
        auto openSettings = [&settingsOpened] { ++settingsOpened; };

        // The switcher is opened first to show that the palette closes it: the two are not open
        // together.
        ui.sheets()->setEnvironmentSwitcherOpen(true);
        QVERIFY(runCommand("palette", *rig.store, openSettings, ui));
        QVERIFY(ui.sheets()->paletteOpen());
        QVERIFY(!ui.sheets()->environmentSwitcherOpen());
        // The palette command opens and does not toggle, so a second run leaves the palette open.
        QVERIFY(runCommand("palette", *rig.store, openSettings, ui));
        QVERIFY(ui.sheets()->paletteOpen());

        QVERIFY(runCommand("settings", *rig.store, openSettings, ui));
        QCOMPARE(settingsOpened, 1);
        QVERIFY(runCommand("usage", *rig.store, openSettings, ui));
        QCOMPARE(ui.sheets()->kind(), WindowSheets::SheetKind::Usage);
        // Opening a sheet closes the palette.
        QVERIFY(!ui.sheets()->paletteOpen());
        QVERIFY(runCommand("connect", *rig.store, openSettings, ui));
        QCOMPARE(ui.sheets()->kind(), WindowSheets::SheetKind::Connect);

        QVERIFY(runCommand("history", *rig.store, openSettings, ui));
        QCOMPARE(ui.layout()->panel(), WindowLayout::Panel::History);
        // Opening a panel also brings the Workspace forward in the narrow view.
        QCOMPARE(ui.layout()->narrowView(), WindowLayout::NarrowView::Workspace);
        QVERIFY(runCommand("logs", *rig.store, openSettings, ui));
        QCOMPARE(ui.layout()->panel(), WindowLayout::Panel::Logs);
        // A second run closes the panel again, but the narrow view does not go back to the chat.
        QVERIFY(runCommand("logs", *rig.store, openSettings, ui));
        QCOMPARE(ui.layout()->panel(), WindowLayout::Panel::None);
        QCOMPARE(ui.layout()->narrowView(), WindowLayout::NarrowView::Workspace);

        QSignalSpy reloads(&ui, &AppUI::reloadRequested);
        QVERIFY(runCommand("reload", *rig.store, openSettings, ui));
        // As with focus, two requests give two signals and are not merged into one.
        QVERIFY(runCommand("reload", *rig.store, openSettings, ui));
        QCOMPARE(reloads.count(), 2);

        QVERIFY(runCommand("toggleView", *rig.store, openSettings, ui));
        QCOMPARE(ui.layout()->narrowView(), WindowLayout::NarrowView::Chat);
        QVERIFY(runCommand("toggleView", *rig.store, openSettings, ui));
        QCOMPARE(ui.layout()->narrowView(), WindowLayout::NarrowView::Workspace);

        // runCommand() declines the environment commands, those with an environment's id in them
        // included, and returns false as it does for an unknown id.
        for (const char* id : {"switchEnvironment", "nextEnvironment", "previousEnvironment",
                               "environment:6F1C2B9E-3D4A-4E5F-8A7B-9C0D1E2F3A4B"})
            QVERIFY(!runCommand(id, *rig.store, openSettings, ui));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestCommandDispatch)
#include "tst_commanddispatch.moc"
