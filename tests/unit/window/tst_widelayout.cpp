/*
 * Checks how a wide window is divided between the rail, the chat and the Workspace, when a window
 * counts as wide, and what widths the dividers store. paneWidths() fits stored widths to the
 * current layout, while the dragged and stepped functions go the other way and produce the width
 * to store. Rail widths stay within 180 to 360 and chat widths within 300 to 720 on both paths.
 * The functions are static and work on numbers alone, so the tests need no window.
 */
#include <QTest>

#include "window/WideLayout.h"
#include "support/TestMain.h"

using namespace ostrel;

class TestWideLayout : public QObject {
    Q_OBJECT

private slots:
    void paneWidths_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("storedRail");
        QTest::addColumn<double>("storedChat");
        QTest::addColumn<double>("rail");
        QTest::addColumn<double>("chat");

        // The rail is settled first, at most three tenths of the layout; the chat then gets at
        // most what is left after the rail and 325 points. Here 1360 - 208 - 325 = 827, so the
        // stored 400 fits.
        QTest::newRow("default window") << 1360.0 << 208.0 << 400.0 << 208.0 << 400.0;
        // 901 - 208 - 325 = 368, less than the stored 400.
        QTest::newRow("narrow wide layout keeps room for the Workspace") << 901.0 << 208.0 << 400.0 << 208.0 << 368.0;
        // 0.3 * 901 = 270.3 for the rail, then 901 - 270.3 - 325 = 305.7 for the chat. QCOMPARE
        // compares doubles with a small tolerance, so rounding in such products does no harm.
        QTest::newRow("wide stored rail takes three tenths") << 901.0 << 360.0 << 720.0 << 270.3 << 305.7;
        QTest::newRow("rail over the maximum, three tenths below it") << 1000.0 << 500.0 << 400.0 << 300.0 << 375.0;
        QTest::newRow("rail over the maximum at 1200") << 1200.0 << 500.0 << 400.0 << 360.0 << 400.0;
        QTest::newRow("rail over the maximum, very wide") << 2400.0 << 500.0 << 400.0 << 360.0 << 400.0;
        QTest::newRow("too narrow stored widths are raised") << 901.0 << 100.0 << 50.0 << 180.0 << 300.0;
        // Only 700 - 208 - 325 = 167 is left, but the minimum of 300 takes precedence over the
        // room kept for the Workspace.
        QTest::newRow("below the wide layout the chat minimum wins") << 700.0 << 208.0 << 400.0 << 208.0 << 300.0;
        QTest::newRow("very wide keeps the stored widths") << 2000.0 << 360.0 << 720.0 << 360.0 << 720.0;
        // Rail over the maximum in a layout so narrow that three tenths is
        // under the minimum.
        QTest::newRow("rail over the maximum, tiny layout") << 500.0 << 500.0 << 400.0 << 180.0 << 300.0;
        // Three tenths of 500 is 150, below the minimum of 180, and the minimum wins even though
        // 208 is stored.
        QTest::newRow("share below the minimum") << 500.0 << 208.0 << 400.0 << 180.0 << 300.0;
        QTest::newRow("rail exactly at the maximum") << 2000.0 << 360.0 << 400.0 << 360.0 << 400.0;
        // 1000 - 208 - 325 = 467, so this row meets the limit exactly and the next one is cut back
        // to it.
        QTest::newRow("chat exactly fills the room") << 1000.0 << 208.0 << 467.0 << 208.0 << 467.0;
        QTest::newRow("chat one point over the room") << 1000.0 << 208.0 << 468.0 << 208.0 << 467.0;
    }

    void paneWidths()
    {
        QFETCH(double, width);
        QFETCH(double, storedRail);
        QFETCH(double, storedChat);
        QFETCH(double, rail);
        QFETCH(double, chat);

        const PaneWidths widths = WideLayout::paneWidths(width, storedRail, storedChat);
        QCOMPARE(widths.rail, rail);
        QCOMPARE(widths.chat, chat);
    }

    void wideAbove900_data()
    {
        QTest::addColumn<double>("fullWidth");
        QTest::addColumn<bool>("wide");
        QTest::newRow("exactly 900 is narrow") << 900.0 << false;
        QTest::newRow("900.5 is wide") << 900.5 << true;
        // The caller adds the insets, 880 + 2 * 12 = 904; isWide() only compares the total with
        // 900.
        QTest::newRow("880 between insets of 12 counts as 904") << 904.0 << true;
        QTest::newRow("800") << 800.0 << false;
        // Comparisons with NaN are false, so the test has to ask for more than 900 rather than
        // rule out 900 or less.
        QTest::newRow("not a number is narrow") << qQNaN() << false;
    }

    void wideAbove900()
    {
        QFETCH(double, fullWidth);
        QFETCH(bool, wide);
        QCOMPARE(WideLayout::isWide(fullWidth), wide);
    }

    // The resizers store the width a drag or a keyboard step gives, always
    // within bounds, starting from the width as laid out.
    void resizers_data()
    {
        QTest::addColumn<bool>("rail"); // else the chat's divider
        QTest::addColumn<bool>("keyboard");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("by"); // the drag's travel; for keys, +1 or -1
        QTest::addColumn<double>("stored");

        QTest::newRow("rail dragged right") << true << false << 208.0 << 40.0 << 248.0;
        // The stored width is held to the fixed maximum, as the dragging functions are not told
        // the layout's width. The three-tenths share is applied later by paneWidths(), so a stored
        // 360 is laid out as 300 in a layout of 1000.
        QTest::newRow("rail dragged past its maximum") << true << false << 208.0 << 1000.0 << 360.0;
        QTest::newRow("rail dragged past its minimum") << true << false << 208.0 << -1000.0 << 180.0;
        QTest::newRow("rail step up") << true << true << 208.0 << 1.0 << 228.0;
        QTest::newRow("rail step up at 350 stops at 360") << true << true << 350.0 << 1.0 << 360.0;
        QTest::newRow("rail step down at 190 stops at 180") << true << true << 190.0 << -1.0 << 180.0;
        // Steps of 20 count from the width on screen and are not snapped to multiples: 270.3 - 20
        // = 250.3.
        QTest::newRow("rail step from a share-limited width") << true << true << 270.3 << -1.0 << 250.3;
        QTest::newRow("chat dragged 1000 right") << false << false << 400.0 << 1000.0 << 720.0;
        QTest::newRow("chat dragged 1000 left") << false << false << 400.0 << -1000.0 << 300.0;
        // Fractions are kept when storing: 400 - 25.5 = 374.5.
        QTest::newRow("chat dragged a little") << false << false << 400.0 << -25.5 << 374.5;
        // A chat step is 40, twice that of the rail.
        QTest::newRow("chat step up") << false << true << 400.0 << 1.0 << 440.0;
        QTest::newRow("chat step up at 700 stops at 720") << false << true << 700.0 << 1.0 << 720.0;
        QTest::newRow("chat step down at 320 stops at 300") << false << true << 320.0 << -1.0 << 300.0;
    }

    void resizers()
    {
        QFETCH(bool, rail);
        QFETCH(bool, keyboard);
        QFETCH(double, from);
        QFETCH(double, by);
        QFETCH(double, stored);

        double got = 0;
        // For keys only the sign of by is used, and the step's size comes from WideLayout.
        if (keyboard)
            got = rail ? WideLayout::steppedRail(from, by > 0) : WideLayout::steppedChat(from, by > 0);
        else
            got = rail ? WideLayout::draggedRail(from, by) : WideLayout::draggedChat(from, by);
        QCOMPARE(got, stored);
    }

    void widthIsReadInWholePoints()
    {
        // The fraction is dropped, not rounded: 208.6 reads as 208, not 209.
        QCOMPARE(WideLayout::widthText(208.6), QStringLiteral("208 points wide"));
        QCOMPARE(WideLayout::widthText(360), QStringLiteral("360 points wide"));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestWideLayout)
#include "tst_widelayout.moc"
