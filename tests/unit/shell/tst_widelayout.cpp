/*
 * Checks how a window's width is shared between the rail and the chat. Each data row gives a
 * layout width and two stored widths, and the single test function passes them to
 * WideLayout::paneWidths and compares both results. The rows fix the order of the sums: the rail
 * is settled first, and the chat is then held to what the rail leaves.
 */
#include <QTest>

#include "shell/WideLayout.h"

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

        QTest::newRow("default window") << 1360.0 << 208.0 << 400.0 << 208.0 << 400.0;
        QTest::newRow("narrow wide layout keeps room for the Workspace") << 901.0 << 208.0 << 400.0 << 208.0 << 368.0;
        // Three tenths of 901 is 270.3, which caps the stored 360. The chat then gets 901 - 270.3
        // - 325 = 305.7, with 325 points left for the Workspace.
        QTest::newRow("wide stored rail takes three tenths") << 901.0 << 360.0 << 720.0 << 270.3 << 305.7;
        QTest::newRow("rail over the maximum, three tenths below it") << 1000.0 << 500.0 << 400.0 << 300.0 << 375.0;
        QTest::newRow("rail over the maximum at 1200") << 1200.0 << 500.0 << 400.0 << 360.0 << 400.0;
        QTest::newRow("rail over the maximum, very wide") << 2400.0 << 500.0 << 400.0 << 360.0 << 400.0;
        QTest::newRow("too narrow stored widths are raised") << 901.0 << 100.0 << 50.0 << 180.0 << 300.0;
        // 700 - 208 - 325 leaves 167 points for the chat, so its minimum of 300 is used and the
        // Workspace gets less than 325.
        QTest::newRow("below the wide layout the chat minimum wins") << 700.0 << 208.0 << 400.0 << 208.0 << 300.0;
        QTest::newRow("very wide keeps the stored widths") << 2000.0 << 360.0 << 720.0 << 360.0 << 720.0;
        // Rail over the maximum in a layout so narrow that three tenths is
        // under the minimum.
        QTest::newRow("rail over the maximum, tiny layout") << 500.0 << 500.0 << 400.0 << 180.0 << 300.0;
        QTest::newRow("share below the minimum") << 500.0 << 208.0 << 400.0 << 180.0 << 300.0;
        QTest::newRow("rail exactly at the maximum") << 2000.0 << 360.0 << 400.0 << 360.0 << 400.0;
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
};

QTEST_GUILESS_MAIN(TestWideLayout)
#include "tst_widelayout.moc"
