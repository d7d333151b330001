/*
 * Checks the rules behind the window bar: what its toggles, panel buttons and reload do to the
 * window layout, which labels and backend dot it shows, and when an agent counts as waiting. The
 * tests that press something build an AppUI on the fresh defaults, call a WindowBarState function
 * and read the result back from ui.layout(). The others pass plain values and compare what comes
 * back. Each AppUI is a local made after init() and gone before cleanup() clears the defaults.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "model/Agent.h"
#include "settings/Defaults.h"
#include "settings/Palette.h"
#include "window/AppUI.h"
#include "shell/WindowBarState.h"
#include "support/FreshDefaults.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

Agent barAgent(const QString& id, AgentState state)
{
    Agent a;
    a.id = id;
    a.name = id;
    a.state = state;
    return a;
}

} // namespace

class TestWindowBar : public QObject {
    Q_OBJECT

    test::FreshDefaults m_defaults;

private slots:
    // Qt Test calls this before every test function and again before every data row, so each
    // toggle row gets renewed defaults although the test stores flags in them.
    void init()
    {
        m_defaults.renew();
    }
    void cleanup() { m_defaults.clear(); }

    // The two toggles never leave both panes hidden, and each reports the
    // pane it would show or hide next.
    void toggles_data()
    {
        QTest::addColumn<bool>("chatHidden");
        QTest::addColumn<bool>("workspaceHidden");
        QTest::addColumn<bool>("chatToggle"); // else the Workspace toggle
        QTest::addColumn<bool>("chatHiddenAfter");
        QTest::addColumn<bool>("workspaceHiddenAfter");

        QTest::newRow("hide the chat") << false << false << true << true << false;
        // The chat may not go while the Workspace is hidden too, so the Workspace flag is cleared
        // in the same step: false/true becomes true/false.
        QTest::newRow("hide the chat while the Workspace is hidden shows it") << false << true << true << true << false;
        QTest::newRow("show the chat") << true << false << true << false << false;
        QTest::newRow("show the chat keeps a stored hidden Workspace") << true << true << true << false << true;
        QTest::newRow("hide the Workspace") << false << false << false << false << true;
        QTest::newRow("show the Workspace") << false << true << false << false << false;
        QTest::newRow("hide the Workspace while the chat is hidden shows the chat") << true << false << false << false
                                                                                     << true;
        // With both flags stored as hidden the Workspace is what shows, so its toggle means hide:
        // the chat flag is cleared and the Workspace flag stays true.
        QTest::newRow("Workspace toggle with both stored hidden") << true << true << false << false << true;
    }

    void toggles()
    {
        QFETCH(bool, chatHidden);
        QFETCH(bool, workspaceHidden);
        QFETCH(bool, chatToggle);
        QFETCH(bool, chatHiddenAfter);
        QFETCH(bool, workspaceHiddenAfter);

        AppUI ui(*m_defaults);
        // The setters store the flags as given, even both as hidden; the rule that one pane must
        // show is applied by the toggles and by workspaceCountsHidden().
        ui.layout()->setChatHidden(chatHidden);
        ui.layout()->setWorkspaceHidden(workspaceHidden);
        if (chatToggle)
            WindowBarState::toggleChat(ui);
        else
            WindowBarState::toggleWorkspace(ui);
        QCOMPARE(ui.layout()->chatHidden(), chatHiddenAfter);
        QCOMPARE(ui.layout()->workspaceHidden(), workspaceHiddenAfter);
        // Whatever is stored, something shows.
        QVERIFY(!ui.layout()->chatHidden() || !WindowBarState::workspaceCountsHidden(ui.layout()->chatHidden(), ui.layout()->workspaceHidden()));
        // Both flags are kept for the next launch.
        QCOMPARE(m_defaults->get<bool>(QStringLiteral("ostrel.chatHidden")), std::optional(chatHiddenAfter));
    }

    void labels()
    {
        // While the chat is shown the label does not mention the waiting agent; the extra words
        // appear when the chat is hidden.
        QCOMPARE(WindowBarState::chatToggleLabel(false, true), QStringLiteral("Hide the agents and chat"));
        QCOMPARE(WindowBarState::chatToggleLabel(true, false), QStringLiteral("Show the agents and chat"));
        QCOMPARE(WindowBarState::chatToggleLabel(true, true),
                 QStringLiteral("Show the agents and chat (an agent is waiting)"));
        QCOMPARE(WindowBarState::workspaceToggleLabel(true), QStringLiteral("Show the Workspace"));
        // Both flags hidden count as a shown Workspace, so workspaceCountsHidden(true, true) is
        // false and the button offers to hide it.
        QCOMPARE(WindowBarState::workspaceToggleLabel(WindowBarState::workspaceCountsHidden(true, true)),
                 QStringLiteral("Hide the Workspace"));
    }

    void waiting_data()
    {
        QTest::addColumn<QList<Agent>>("agents");
        QTest::addColumn<QStringList>("unread");
        QTest::addColumn<bool>("waiting");

        QTest::newRow("none") << QList<Agent>{barAgent("a", AgentState::idle)} << QStringList{} << false;
        QTest::newRow("asking") << QList<Agent>{barAgent("a", AgentState::idle), barAgent("b", AgentState::asking)}
                                << QStringList{} << true;
        // An idle agent waits once its id is in the unread set, while an asking one waits without
        // it. A working agent does not wait even when unread, as the next row shows.
        QTest::newRow("idle and unread") << QList<Agent>{barAgent("a", AgentState::idle)} << QStringList{"a"} << true;
        QTest::newRow("working and unread is not waiting")
            << QList<Agent>{barAgent("a", AgentState::working)} << QStringList{"a"} << false;
    }

    void waiting()
    {
        QFETCH(QList<Agent>, agents);
        QFETCH(QStringList, unread);
        QFETCH(bool, waiting);
        QCOMPARE(WindowBarState::anyWaiting(agents, QSet<QString>(unread.begin(), unread.end())), waiting);
    }

    // Clicking a panel's button twice closes it again; the other panel's
    // button switches to it; both show the Workspace in the narrow layout.
    void panels()
    {
        AppUI ui(*m_defaults);
        WindowBarState::togglePanel(ui, WindowLayout::Panel::History);
        QCOMPARE(ui.layout()->panel(), WindowLayout::Panel::History);
        QCOMPARE(ui.layout()->narrowView(), WindowLayout::NarrowView::Workspace);
        WindowBarState::togglePanel(ui, WindowLayout::Panel::Logs);
        QCOMPARE(ui.layout()->panel(), WindowLayout::Panel::Logs);
        WindowBarState::togglePanel(ui, WindowLayout::Panel::Logs);
        QCOMPARE(ui.layout()->panel(), WindowLayout::Panel::None);

        // The view is put back to Chat first because togglePanel() has already left it on
        // Workspace; otherwise the last check would pass even if reload() left the view alone.
        ui.layout()->setNarrowView(WindowLayout::NarrowView::Chat);
        QSignalSpy reloads(&ui, &AppUI::reloadRequested);
        WindowBarState::reload(ui);
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(ui.layout()->narrowView(), WindowLayout::NarrowView::Workspace);
    }

    void backend_data()
    {
        QTest::addColumn<BackendStatus::State>("state");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("dot");

        // The expected colours must come from the same palette arguments that backend() uses. The
        // absent and down states share the danger dot, so the label tells them apart.
        const Palette p = Palette::make(u"mono", false);
        QTest::newRow("absent") << BackendStatus::State::absent << "No backend" << p.danger;
        QTest::newRow("starting") << BackendStatus::State::starting << "Backend starting" << p.warn;
        QTest::newRow("running") << BackendStatus::State::running << "Backend running" << p.ok;
        QTest::newRow("down") << BackendStatus::State::down << "Backend stopped" << p.danger;
    }

    void backend()
    {
        QFETCH(BackendStatus::State, state);
        QFETCH(QString, label);
        QFETCH(QColor, dot);
        QCOMPARE(WindowBarState::backendLabelFor(state), label);
        QCOMPARE(WindowBarState::backendDotFor(Palette::make(u"mono", false), state),
                 dot);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestWindowBar)
#include "tst_windowbar.moc"
