/*
 * Checks the agent rail's rows and the texts of the environment switcher. Two tests join an
 * AgentRailState to a test store and push states in through the store's dispatcher, then read the
 * rows back; the others pass plain values to static functions. The rail must fill itself both from
 * a list the store already has when joined and from one that arrives later, and the two store
 * tests take one order each. Reordering has to move the existing rows, not rebuild them.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "shell/AgentRailState.h"
#include "window/ControlLooks.h"
#include "window/LayoutRules.h"
#include "support/StoreKit.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// The store needs an address, but the tests hand it its states themselves and wait for no reply
// from there.
const QUrl kServer(QStringLiteral("http://127.0.0.1:9"));

// The ids in the order shown, read from the row list behind the model, so one comparison covers
// both order and count.
QStringList railIds(AgentRailState& rail)
{
    QStringList ids;
    for (const auto& row : rail.rows()->rows())
        ids.append(row.id);
    return ids;
}

// The name equals the id, and fields not set here keep their defaults. Without a harness the row
// has no tag to show.
Agent agent(const QString& id, AgentState state, std::optional<QString> harness = std::nullopt)
{
    Agent a;
    a.id = id;
    a.name = id;
    a.state = state;
    a.runsOn.harness = std::move(harness);
    return a;
}

} // namespace

class TestAgentRail : public QObject {
    Q_OBJECT

private slots:
    // Each row passed while dragging moves the dragged agent to that row's
    // place; a drag that ended, dropped or not, moves nothing more, so a drop
    // from outside the app is refused.
    void dragReorders_data()
    {
        QTest::addColumn<QStringList>("steps"); // "begin:x", "enter:x", "end"
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<bool>("acceptsDrop");

        // Entering its own row a1 changes nothing. Then a2 gives a2 a1 a3 a4, a3 gives a2 a3 a1
        // a4, and a4 gives a2 a3 a4 a1.
        QTest::newRow("three places down") << QStringList{"begin:a1", "enter:a1", "enter:a2", "enter:a3", "enter:a4"}
                                          << QStringList{"a2", "a3", "a4", "a1"} << true;
        // The order stays, but the drag is still running, so a drop is accepted.
        QTest::newRow("onto itself does nothing") << QStringList{"begin:a2", "enter:a2"}
                                                  << QStringList{"a1", "a2", "a3", "a4"} << true;
        // Jumps over a3 straight to a2: a4 takes a2's place, and a2 and a3 each move down by one.
        QTest::newRow("up") << QStringList{"begin:a4", "enter:a2"} << QStringList{"a1", "a4", "a2", "a3"} << true;
        QTest::newRow("no drag: a drop from outside") << QStringList{"enter:a3"}
                                                      << QStringList{"a1", "a2", "a3", "a4"} << false;
        QTest::newRow("after an aborted drag: a drop from outside")
            << QStringList{"begin:a1", "end", "enter:a3"} << QStringList{"a1", "a2", "a3", "a4"} << false;
    }

    void dragReorders()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, order);
        QFETCH(bool, acceptsDrop);

        StoreRig rig(kServer);
        // Applied before the rail gets the store, so setStore has to pick up a list that is
        // already there.
        rig.store->dispatcher().applyState(appInfo(stateJson({"a1", "a2", "a3", "a4"})), 1);
        AgentRailState rail;
        rail.setStore(rig.store.get());
        // Checks the model's signals against its contents at each change and reports a mismatch as
        // a test failure.
        QAbstractItemModelTester tester(rail.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Made after setStore, so that a reset from the first filling is not counted.
        QSignalSpy resets(rail.rows(), &QAbstractItemModel::modelReset);

        for (const QString& step : steps) {
            // "end" has no colon and gives an empty argument, which endDrag does not need.
            const QString arg = step.section(u':', 1);
            if (step.startsWith(u"begin"))
                rail.beginDrag(arg);
            else if (step.startsWith(u"enter"))
                rail.dragEntered(arg);
            else
                rail.endDrag();
        }
        QCOMPARE(railIds(rail), order);
        // Read after the last step: true while a drag is running, false if none began or it has
        // ended.
        QCOMPARE(rail.acceptsDrop(), acceptsDrop);
        // The rows moved; no row was made anew under the pointer.
        QCOMPARE(resets.count(), 0);
    }

    void rowsFollowTheList()
    {
        StoreRig rig(kServer);
        AgentRailState rail;
        rail.setStore(rig.store.get());
        QAbstractItemModelTester tester(rail.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A store without a state yet gives an empty rail.
        QCOMPARE(rail.rows()->rowCount(), 0);

        // The second argument of stateJson names the lead, here the second row.
        rig.store->dispatcher().applyState(appInfo(stateJson({"a1", "a2"}, QStringLiteral("a2"))), 1);
        QCOMPARE(railIds(rail), (QStringList{"a1", "a2"}));
        QVERIFY(!rail.rows()->rows().at(0).lead);
        QVERIFY(rail.rows()->rows().at(1).lead);

        rig.store->chats()->selectAgent(QStringLiteral("a1"));
        QVERIFY(rail.rows()->rows().at(0).selected);
        QVERIFY(!rail.rows()->rows().at(1).selected);

        // A new order alone, without a new state, must reach the rows too.
        rig.store->dispatcher().applyAgentOrder({QStringLiteral("a2"), QStringLiteral("a1")});
        QCOMPARE(railIds(rail), (QStringList{"a2", "a1"}));
        // A later state that keeps the order and adds an agent puts the new row where the list has
        // it, at the end.
        rig.store->dispatcher().applyState(appInfo(stateJson({"a2", "a1", "a3"})), 2);
        QCOMPARE(railIds(rail), (QStringList{"a2", "a1", "a3"}));
    }

    void rowShows_data()
    {
        QTest::addColumn<Agent>("agent");
        QTest::addColumn<bool>("unread");
        QTest::addColumn<bool>("runsOn");
        QTest::addColumn<int>("dot");
        QTest::addColumn<QString>("statusLine");
        QTest::addColumn<QString>("harness");

        // Unread shows on the dot of an idle agent; in the next row the working state takes
        // precedence over it.
        QTest::newRow("idle and unread shows the unread dot")
            << agent("a", AgentState::idle) << true << false << int(ControlLooks::DotState::Unread) << "" << "";
        QTest::newRow("working and unread shows working")
            << agent("a", AgentState::working) << true << false << int(ControlLooks::DotState::Working) << "Working…" << "";
        QTest::newRow("asking") << agent("a", AgentState::asking) << false << true << int(ControlLooks::DotState::Asking)
                                << "Waiting for decision" << "";
        QTest::newRow("harness tag while runs-on shows")
            << agent("a", AgentState::error, QStringLiteral("Codex CLI")) << false << true
            << int(ControlLooks::DotState::Error) << "Last reply failed" << "Codex CLI";
        // The agent has a harness here as well, but its tag belongs to the runs-on display and
        // goes away with it.
        QTest::newRow("no tag without runs-on")
            << agent("a", AgentState::idle, QStringLiteral("Codex CLI")) << false << false
            << int(ControlLooks::DotState::Idle) << "" << "";
    }

    void rowShows()
    {
        QFETCH(Agent, agent);
        QFETCH(bool, unread);
        QFETCH(bool, runsOn);
        QFETCH(int, dot);
        QFETCH(QString, statusLine);
        QFETCH(QString, harness);

        // Unread agents are passed as a set of ids, in which the row looks for its own.
        const QSet<QString> unreadSet = unread ? QSet<QString>{agent.id} : QSet<QString>{};
        const AgentRailRows::Row row = AgentRailRows::rowFor(agent, unreadSet, std::nullopt, std::nullopt, runsOn);
        QCOMPARE(row.dot, dot);
        QCOMPARE(row.statusLine, statusLine);
        QCOMPARE(row.harness, harness);
        // The help text is there exactly when runs-on is shown.
        QCOMPARE(row.help.isEmpty(), !runsOn);
    }

    void switcher()
    {
        // With 1 as the first argument the name stays empty though one is given; with 2 it is
        // shown, unless the second argument is false.
        QCOMPARE(LayoutRules::switcherName(1, true, QStringLiteral("Studio")), QString());
        QCOMPARE(LayoutRules::switcherName(2, true, QStringLiteral("Studio")), QStringLiteral("Studio"));
        QCOMPARE(LayoutRules::switcherName(2, false, QString()), QString());
        QCOMPARE(LayoutRules::switcherAccessibleName(true, QStringLiteral("Studio")),
                 QStringLiteral("Ostrel. Environment: Studio"));
        // Without an environment name the app's own name stands in, so the spoken text does not
        // end in a blank.
        QCOMPARE(LayoutRules::switcherAccessibleName(false, QString()), QStringLiteral("Ostrel. Environment: Ostrel"));

        const QVariantList environments{QVariantMap{{"id", "a"}, {"needsYou", false}},
                                        QVariantMap{{"id", "b"}, {"needsYou", true}}};
        // Seen from a, b needs you, so there is something elsewhere. Seen from b, its own flag
        // does not count and a has none.
        QVERIFY(LayoutRules::unreadElsewhere(environments, QStringLiteral("a")));
        QVERIFY(!LayoutRules::unreadElsewhere(environments, QStringLiteral("b")));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestAgentRail)
#include "tst_agentrail.moc"
