// The rows and cards of the usage sheet: what is left (held to 0–100 and
// rounded), the pace tick, the low warning, the reset countdown, free
// resets, and what a card shows of a runtime that is off or failed.

#include <QTest>

#include "agents/UsageSheetState.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// Feeds hand-built usage data to the view functions of the usage sheet and compares the finished
// texts, flags and colours. The limit rows go through limitRowView one window at a time, while
// whole runtimes go through runtimeCardView. Both get the fixed noon below as the current time, so
// countdowns and ages can be written as literal texts. The reset count has its own function and
// needs no clock.
const QDateTime kUsageNow(QDate(2025, 3, 1), QTime(12, 0), QTimeZone::utc());

// Gives the reset time as ISO text, the form the window carries. The minutes are widened before
// multiplying, so the seconds are computed in 64 bits. A negative count lands in the past: -5
// gives 11:55.
QString usageResetIn(int minutes)
{
    return kUsageNow.addSecs(qint64(minutes) * 60).toString(Qt::ISODate);
}

} // namespace

class TestUsageRows : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this table with rows() by name. Pace is the share of the window's time still
    // to come, so 150 minutes left of 300 expects 50.
    void rows_data()
    {
        QTest::addColumn<double>("used");
        QTest::addColumn<double>("minutes");     // 0: none
        QTest::addColumn<int>("resetsIn");       // minutes from now; 100000: no reset time
        QTest::addColumn<double>("left");
        QTest::addColumn<QString>("leftText");
        QTest::addColumn<double>("pace");        // -1: no tick
        QTest::addColumn<bool>("low");
        QTest::addColumn<QString>("reset");

        QTest::newRow("over the allowance") << 120.0 << 0.0 << 100000 << 0.0 << "0%" << -1.0 << true << "";
        QTest::newRow("below zero is held at full") << -10.0 << 0.0 << 100000 << 100.0 << "100%" << -1.0 << false
                                                    << "";
        // This row and the next close in on the low warning from both sides: without a pace, 5.5
        // left is not low and 5 left is.
        QTest::newRow("5.5 left reads 6, not low by itself") << 94.5 << 0.0 << 100000 << 5.5 << "6%" << -1.0
                                                             << false << "";
        QTest::newRow("exactly 5 left is low") << 95.0 << 0.0 << 100000 << 5.0 << "5%" << -1.0 << true << "";
        // With half the time still to come, 30 left counts as low although it is far above 5. The
        // next row has 40 left at the same pace and is not low.
        QTest::newRow("half the time, 30 left: low") << 70.0 << 300.0 << 150 << 30.0 << "30%" << 50.0 << true
                                                     << "↻ 2h 30m";
        QTest::newRow("half the time, 40 left: fine") << 60.0 << 300.0 << 150 << 40.0 << "40%" << 50.0 << false
                                                      << "↻ 2h 30m";
        // A passed reset reads "now" instead of a negative countdown.
        QTest::newRow("reset in the past: no tick") << 10.0 << 300.0 << -5 << 90.0 << "90%" << -1.0 << false
                                                    << "↻ now";
        // 90 minutes to go in a window of 60 would put the tick at 150%, so there is none, yet the
        // countdown is still shown.
        QTest::newRow("reset beyond the length: no tick") << 10.0 << 60.0 << 90 << 90.0 << "90%" << -1.0 << false
                                                          << "↻ 1h 30m";
        QTest::newRow("no length: no tick") << 10.0 << 0.0 << 45 << 90.0 << "90%" << -1.0 << false << "↻ 45m";
        // 2 * 1440 + 180 is 3060 minutes, or 2 days and 3 hours. Of a week's 10080 minutes that is
        // about 30.36%.
        QTest::newRow("days") << 0.0 << 10080.0 << 2 * 1440 + 180 << 100.0 << "100%" << 100.0 * (2 * 1440 + 180) / 10080
                              << false << "↻ 2d 3h";
    }

    void rows()
    {
        QFETCH(double, used);
        QFETCH(double, minutes);
        QFETCH(int, resetsIn);
        QFETCH(double, left);
        QFETCH(QString, leftText);
        QFETCH(double, pace);
        QFETCH(bool, low);
        QFETCH(QString, reset);
        UsageWindow window;
        window.id = QStringLiteral("five-hour");
        window.label = QStringLiteral("5 hours");
        window.usedPercent = used;
        // The two markers from the table leave their field unset, so the view sees a window
        // without a length or without a reset time, not one holding 0 or 100000.
        if (minutes > 0)
            window.minutes = minutes;
        if (resetsIn != 100000)
            window.resetsAt = usageResetIn(resetsIn);
        const LimitRowView row = limitRowView(window, kUsageNow, CalendarSettings{});
        QCOMPARE(row.left, left);
        QCOMPARE(row.leftText, leftText);
        QCOMPARE(row.hasPace, pace >= 0);
        // The 3060 / 10080 row has no exact binary value, so the pace is compared with a
        // tolerance, and only where a tick is expected.
        if (pace >= 0)
            QVERIFY(qAbs(row.pace - pace) < 1e-6);
        QCOMPARE(row.low, low);
        QCOMPARE(row.resetText, reset);
        // chopped(1) takes the percent sign off, so "6%" becomes "5 hours: 6% left".
        QString name = "5 hours: " + leftText.chopped(1) + "% left";
        // The spoken pace is rounded: 30.36 is read as "30% of the time left".
        if (pace >= 0)
            name += ", " + QString::number(qRound(pace)) + "% of the time left";
        QCOMPARE(row.accessibleName, name);
    }

    void freeResets_data()
    {
        QTest::addColumn<std::optional<qint64>>("resets");
        QTest::addColumn<QString>("text");
        // A missing count and a count of zero both give an empty text.
        QTest::newRow("none") << std::optional<qint64>() << "";
        QTest::newRow("zero") << std::optional<qint64>(0) << "";
        QTest::newRow("one") << std::optional<qint64>(1) << "↻ 1 free reset";
        QTest::newRow("three") << std::optional<qint64>(3) << "↻ 3 free resets";
    }

    void freeResets()
    {
        QFETCH(std::optional<qint64>, resets);
        QFETCH(QString, text);
        QCOMPARE(freeResetsText(resets), text);
    }

    void cards()
    {
        RuntimeUsage usage;
        usage.runtime = UsageRuntime::codex;
        usage.name = QStringLiteral("Codex");
        usage.plan = QStringLiteral("Pro");
        usage.checkedAt = kUsageNow.addSecs(-5 * 60).toString(Qt::ISODate);
        // Two default windows are enough here, since only the number of rows is compared.
        usage.windows = {UsageWindow{}, UsageWindow{}};
        RuntimeCardView card = runtimeCardView(usage, kUsageNow, false, CalendarSettings{});
        QCOMPARE(card.id, QString("codex"));
        QCOMPARE(card.rows.size(), 2);
        QCOMPARE(card.checkedText, QString("checked 5 min ago"));
        QCOMPARE(card.color, QColor("#5F7690"));
        // Only the boolean differs from the call before, and the same runtime gets another colour.
        QCOMPARE(runtimeCardView(usage, kUsageNow, true, CalendarSettings{}).color, QColor("#8FA3BD"));
        // A runtime that is off shows why, and no "checked" line.
        usage.off = QStringLiteral("Turned off in Settings.");
        // checkedAt is still set from above, so the empty text below comes from the runtime being
        // off.
        card = runtimeCardView(usage, kUsageNow, false, CalendarSettings{});
        QCOMPARE(card.off, QString("Turned off in Settings."));
        QCOMPARE(card.checkedText, QString());
        QCOMPARE(runtimeColor(UsageRuntime::claude, true), QColor("#D97757"));
    }
};

OSTREL_TEST_APPLESS_MAIN(TestUsageRows)
#include "tst_usagerows.moc"
