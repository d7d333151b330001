/*
 * Checks how open sheets are closed before the application quits, using fake windows and a fake
 * clock. closeSheets() runs the registered close actions and ends the sheets of the host's
 * windows; waitForSheetsToClose() repeats that in steps of 50 ms until no sheet is left or the
 * timeout has passed, then runs its callback once. Time moves only when a test advances the
 * scheduler, so the expected times are exact.
 */
#include <QTest>

#include "platform/SheetHost.h"
#include "window/CloseActions.h"
#include "window/ClosesBeforeQuitting.h"
#include "support/FakeScheduler.h"
#include "support/FakeSheets.h"
#include "support/TestMain.h"

using namespace ostrel;
using ostrel::test::FakeScheduler;
using namespace std::chrono_literals;

using ostrel::test::FakeSheets;
using ostrel::test::FakeWindow;

class TestClosesBeforeQuitting : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeScheduler> m_schedulerOwner;
    // Made anew by init() for every test, together with the scheduler. The close actions below are
    // not, so a test that adds one must also remove it.
    std::unique_ptr<FakeSheets> m_hostOwner;
    CloseActions m_actions;
    QObject m_context;
    // Fresh for every test, so times start at zero.
    FakeScheduler& scheduler() { return *m_schedulerOwner; }

    // Starts a wait; answers the times at which `then` ran.
    std::shared_ptr<QList<std::chrono::milliseconds>> wait(std::chrono::milliseconds timeout)
    {
        // Shared with the callback, which runs long after this function has returned, when the
        // test advances the clock.
        auto ran = std::make_shared<QList<std::chrono::milliseconds>>();
        ClosesBeforeQuitting::waitForSheetsToClose(m_actions, *m_hostOwner, scheduler(), timeout, &m_context,
                                                   [this, ran] { ran->append(scheduler().now()); });
        return ran;
    }

private slots:
    void init()
    {
        m_schedulerOwner = std::make_unique<FakeScheduler>();
        m_hostOwner = std::make_unique<FakeSheets>();
    }

    void withNoSheetThenRunsOnceAfterOneStep()
    {
        FakeWindow window(QStringLiteral("window"));
        m_hostOwner->list = {&window};
        const auto ran = wait(2s);
        // One millisecond short of the first check. Even with no sheet to close, the callback
        // waits for that check and does not run straight away.
        scheduler().advance(49ms);
        QVERIFY(ran->isEmpty());
        // Far beyond the 2 s timeout, so a second run of the callback or a timer left behind would
        // show.
        scheduler().advance(10s);
        QCOMPARE(*ran, QList<std::chrono::milliseconds>{50ms});
        QCOMPARE(scheduler().pending(), 0);
    }

    void aSheetThatClosesEndsTheWaitAtTheNextCheck()
    {
        FakeWindow window(QStringLiteral("window"));
        FakeWindow sheet(QStringLiteral("sheet"));
        window.sheet = &sheet;
        m_hostOwner->list = {&window};
        const auto ran = wait(2s);
        scheduler().advance(10s);
        QCOMPARE(*ran, QList<std::chrono::milliseconds>{50ms});
        QCOMPARE(m_hostOwner->ended, QStringList{QStringLiteral("sheet")});
    }

    void aStuckSheetLetsThenRunAtTheFirstCheckAfterTheTimeout()
    {
        FakeWindow window(QStringLiteral("window"));
        FakeWindow sheet(QStringLiteral("sheet"));
        // A stuck sheet stays open however often it is ended, which leaves the timeout as the only
        // way out.
        sheet.stuck = true;
        window.sheet = &sheet;
        m_hostOwner->list = {&window};
        const auto ran = wait(2s);
        // Checks fall on multiples of 50 ms, so the last one before this point is at 1950 ms and
        // the next, at 2000 ms, is the first to find the timeout reached. 2000 / 50 gives the 40
        // closes counted below.
        scheduler().advance(1999ms);
        QVERIFY(ran->isEmpty());
        scheduler().advance(10s);
        QCOMPARE(*ran, QList<std::chrono::milliseconds>{2000ms});
        QCOMPARE(scheduler().pending(), 0);
        // Closed at every check: 40 of them.
        QCOMPARE(m_hostOwner->ended.size(), 40);
    }

    void innerSheetsEndBeforeOuterOnesAndSheetWindowsAreReachedThroughTheirParent()
    {
        FakeWindow first(QStringLiteral("first"));
        FakeWindow outer(QStringLiteral("outer"));
        FakeWindow inner(QStringLiteral("inner"));
        FakeWindow second(QStringLiteral("second"));
        FakeWindow secondSheet(QStringLiteral("second's sheet"));
        first.sheet = &outer;
        outer.sheet = &inner;
        outer.isSheet = true; // the platform lists it as a window of its own
        second.sheet = &secondSheet;
        // Outer can be reached twice, as first's sheet and as a listed window, but must be ended
        // once. Inner goes before outer, which still holds it.
        m_hostOwner->list = {&first, &outer, &second};

        int actions = 0;
        // Counts runs per closeSheets() call: one, although several windows have sheets. The
        // action captures a local variable, so it is removed before the test ends.
        const QUuid id = m_actions.add([&] { ++actions; });
        ClosesBeforeQuitting::closeSheets(m_actions, *m_hostOwner);
        m_actions.remove(id);

        QCOMPARE(actions, 1);
        QCOMPARE(m_hostOwner->ended, (QStringList{QStringLiteral("inner"), QStringLiteral("outer"), QStringLiteral("second's sheet")}));
        QVERIFY(!ClosesBeforeQuitting::anyWindowHasSheet(*m_hostOwner));
    }

    void aRemovedActionDoesNotRun()
    {
        m_hostOwner->list.clear();
        int runs = 0;
        // The weights tell the actions apart in one sum: 1 means only the kept one ran, 100 only
        // the removed one, 101 both. With no window listed, the actions still have to run.
        const QUuid gone = m_actions.add([&] { runs += 100; });
        const QUuid kept = m_actions.add([&] { runs += 1; });
        m_actions.remove(gone);
        ClosesBeforeQuitting::closeSheets(m_actions, *m_hostOwner);
        m_actions.remove(kept);
        QCOMPARE(runs, 1);
        QCOMPARE(m_actions.count(), 0);
    }

    void closeFlagWritesOnlyWhenSet_data()
    {
        QTest::addColumn<bool>("flag");
        QTest::addColumn<int>("writes");
        QTest::newRow("set") << true << 1;
        QTest::newRow("clear") << false << 0;
    }

    void closeFlagWritesOnlyWhenSet()
    {
        QFETCH(bool, flag);
        QFETCH(int, writes);
        int written = 0;
        // Only builds the action; nothing is read or written until close() is called. A flag that
        // is already false is read but not set again.
        const auto close = ClosesBeforeQuitting::closeFlag([&] { return flag; },
                                                           [&](bool value) {
                                                               flag = value;
                                                               ++written;
                                                           });
        close();
        QCOMPARE(written, writes);
        QVERIFY(!flag);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestClosesBeforeQuitting)
#include "tst_closesbeforequitting.moc"
