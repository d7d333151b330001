/*
 * Checks what the top bar shows for the selected agent at a given width. TopBarState::shownFor
 * works from its arguments alone: the agent or null, the unread and lead flags, an optional
 * summary and the width. The width decides in two steps, first whether buttons have labels and
 * then whether the agent's state is written out, while the dot and the accessible label stay
 * independent of it.
 */
#include <QTest>

#include "shell/TopBarState.h"
#include "support/TestMain.h"

using namespace ostrel;

class TestTopBar : public QObject {
    Q_OBJECT

private slots:
    void shown_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<AgentState>("state");
        QTest::addColumn<bool>("unread");
        QTest::addColumn<bool>("lead");
        QTest::addColumn<QString>("summary"); // empty: none
        QTest::addColumn<double>("width");
        QTest::addColumn<ControlLooks::DotState>("dot");
        QTest::addColumn<QString>("stateText");
        QTest::addColumn<bool>("labels");
        QTest::addColumn<QString>("accessibleLabel");

        using D = ControlLooks::DotState;
        const QString none;
        // The state column says working, but no agent is passed, so the dot stays idle and the
        // label names nobody.
        QTest::newRow("no agent") << false << AgentState::working << false << false << none << 700.0 << D::Idle << ""
                                  << true << "Show all agents";
        // The summary still shows as a badge; it is left out of the spoken label when no agent is
        // selected.
        QTest::newRow("no agent, summary not appended")
            << false << AgentState::idle << false << false << "new replies" << 700.0 << D::Idle << "" << true
            << "Show all agents";
        QTest::newRow("agent with summary") << true << AgentState::idle << false << false << "new replies" << 700.0
                                            << D::Idle << "" << true << "Builder. Show all agents (new replies)";
        // The limit itself counts as too narrow: labels need more than 380, as the next row shows
        // with 380.5.
        QTest::newRow("width exactly 380: no labels")
            << true << AgentState::idle << false << false << none << 380.0 << D::Idle << "" << false
            << "Builder. Show all agents";
        QTest::newRow("width 380.5: labels") << true << AgentState::idle << false << false << none << 380.5 << D::Idle
                                             << "" << true << "Builder. Show all agents";
        // The second limit is also exclusive. At 600 the labels are already there, but the state
        // text is not.
        QTest::newRow("width exactly 600: no state text")
            << true << AgentState::working << false << false << none << 600.0 << D::Working << "" << true
            << "Builder. Show all agents";
        QTest::newRow("working above 600") << true << AgentState::working << false << false << none << 600.5
                                           << D::Working << "Working…" << true << "Builder. Show all agents";
        QTest::newRow("asking") << true << AgentState::asking << false << false << none << 700.0 << D::Asking
                                << "Waiting for decision" << true << "Builder. Show all agents";
        QTest::newRow("waiting") << true << AgentState::waiting << false << false << none << 700.0 << D::Waiting
                                 << "Message waiting" << true << "Builder. Show all agents";
        // Unread is set too, but the error takes the dot.
        QTest::newRow("error") << true << AgentState::error << true << false << none << 700.0 << D::Error
                               << "Last reply failed" << true << "Builder. Show all agents";
        // Idle has no text to show, so the width makes no difference; unread changes the dot
        // alone.
        QTest::newRow("idle and unread: no state text even when wide")
            << true << AgentState::idle << true << false << none << 900.0 << D::Unread << "" << true
            << "Builder. Show all agents";
        // At 300 both labels and state text are gone, yet the accessible label keeps the whole
        // summary.
        QTest::newRow("lead") << true << AgentState::idle << false << true << "an agent is waiting for your decision"
                              << 300.0 << D::Idle << "" << false
                              << "Builder. Show all agents (an agent is waiting for your decision)";
    }

    void shown()
    {
        QFETCH(bool, selected);
        QFETCH(AgentState, state);
        QFETCH(bool, unread);
        QFETCH(bool, lead);
        QFETCH(QString, summary);
        QFETCH(double, width);
        QFETCH(ControlLooks::DotState, dot);
        QFETCH(QString, stateText);
        QFETCH(bool, labels);
        QFETCH(QString, accessibleLabel);

        Agent agent;
        agent.id = QStringLiteral("a1");
        agent.name = QStringLiteral("Builder");
        agent.state = state;
        // The data uses an empty text for "no summary", while shownFor expects an empty optional.
        const std::optional<QString> summaryShown = summary.isEmpty() ? std::nullopt : std::optional(summary);
        const TopBarState::Shown shown =
            TopBarState::shownFor(selected ? &agent : nullptr, unread, lead, summaryShown, width);

        QCOMPARE(shown.agentName.has_value(), selected);
        QCOMPARE(shown.dot, dot);
        // The lead mark belongs to an agent, so without a selection it is off whatever was passed.
        QCOMPARE(shown.lead, selected && lead);
        QCOMPARE(shown.stateText, stateText);
        QCOMPARE(shown.labels, labels);
        QCOMPARE(shown.accessibleLabel, accessibleLabel);
        // The badge shows with a summary, whether or not an agent is selected.
        QCOMPARE(shown.summary.has_value(), !summary.isEmpty());
    }
};

OSTREL_TEST_GUILESS_MAIN(TestTopBar)
#include "tst_topbar.moc"
