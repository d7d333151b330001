/*
 * Checks the arithmetic of a drawer that slides in from the left: its width, when a drag begins,
 * how much stays revealed, whether it closes on release, and where it is drawn. The NarrowDrawer
 * functions are static and take plain numbers, so no window or event is needed. Each test reads
 * its rows from the _data() function of the same name, and apart from width() they use a drawer
 * 300 points wide.
 */
#include <optional>

#include <QTest>

#include "window/NarrowDrawer.h"
#include "support/TestMain.h"

using namespace ostrel;

class TestNarrowDrawer : public QObject {
    Q_OBJECT

private slots:
    void width_data()
    {
        QTest::addColumn<double>("layout");
        QTest::addColumn<double>("drawer");
        // Values need the decimal point: QTest checks each one's type against its column, and a
        // bare 400 would be an int and abort the run.
        QTest::newRow("400 is capped at 300") << 400.0 << 300.0;
        QTest::newRow("300 gets 258") << 300.0 << 258.0;
        QTest::newRow("900") << 900.0 << 300.0;
    }

    void width()
    {
        QFETCH(double, layout);
        QFETCH(double, drawer);
        QCOMPARE(NarrowDrawer::width(layout), drawer);
    }

    // Only a movement mostly to the left starts a drag; once started, the
    // drawer follows it, never past fully open or fully closed.
    void drag_data()
    {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<double>("revealed"); // of a 300-point drawer

        QTest::newRow("left") << -20.0 << 5.0 << true << 280.0;
        QTest::newRow("right is ignored") << 30.0 << 0.0 << false << 300.0;
        // revealed() does not ask whether the drag started: 10 to the left still gives 290, so the
        // caller has to check dragStarts() first.
        QTest::newRow("mostly down is ignored") << -10.0 << 14.0 << false << 290.0;
        // Leftward travel must exceed the vertical travel; 12 against 12 is not enough.
        QTest::newRow("diagonal exactly is ignored") << -12.0 << -12.0 << false << 288.0;
        QTest::newRow("past closed") << -500.0 << 0.0 << true << 0.0;
    }

    void drag()
    {
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(bool, starts);
        QFETCH(double, revealed);
        QCOMPARE(NarrowDrawer::dragStarts(dx, dy), starts);
        QCOMPARE(NarrowDrawer::revealed(300, dx), revealed);
    }

    // The drawer stays open unless the drag is predicted to end more than
    // half its width to the left; a fast flick counts where it would coast to.
    void closeDecision_data()
    {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<bool>("staysOpen");

        QTest::newRow("200 left, let go slowly") << -200.0 << 0.0 << false;
        QTest::newRow("100 left, let go slowly") << -100.0 << 0.0 << true;
        // The limit itself closes: a predicted end of -150 in a 300-point drawer does not stay
        // open.
        QTest::newRow("exactly half") << -150.0 << 0.0 << false;
        // From -60 the coasting has to add at least 90 more to the left to reach the limit of 150.
        QTest::newRow("short but flicked left") << -60.0 << -800.0 << false;
        // Here the coasting has to bring the end back by more than 50, from -200 to the right of
        // -150.
        QTest::newRow("far but flung back right") << -200.0 << 600.0 << true;
    }

    void closeDecision()
    {
        QFETCH(double, dx);
        QFETCH(double, velocity);
        QFETCH(bool, staysOpen);
        QCOMPARE(NarrowDrawer::staysOpen(300, NarrowDrawer::predictedEnd(dx, velocity)), staysOpen);
    }

    void offsetAndProgress_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<std::optional<double>>("drag");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("progress");

        QTest::newRow("open") << true << std::optional<double>() << 0.0 << 1.0;
        // 52 points further than the drawer's own width of 300, so that the shadow at its edge is
        // hidden as well.
        QTest::newRow("closed: shadow off-screen too") << false << std::optional<double>() << -352.0 << 0.0;
        QTest::newRow("dragged halfway") << true << std::optional<double>(150) << -150.0 << 0.5;
    }

    void offsetAndProgress()
    {
        QFETCH(bool, open);
        QFETCH(std::optional<double>, drag);
        QFETCH(double, offset);
        QFETCH(double, progress);
        QCOMPARE(NarrowDrawer::offset(300, open, drag), offset);
        QCOMPARE(NarrowDrawer::progress(300, open, drag), progress);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestNarrowDrawer)
#include "tst_narrowdrawer.moc"
