/*
 * Checks how a usage report is decoded from JSON and what its windows and runtimes say about their
 * limits at a given moment. Failed decoding is judged by the path of the key that caused it, a
 * successful one by comparing the whole report. The other tests build UsageWindow and RuntimeUsage
 * values directly and ask for the share of time left, the running-low mark, the countdown to the
 * reset and the age of the last check. Those answers come from ISO texts measured against the
 * fixed `now`, so the tables can give times as seconds from it.
 */
#include <QTest>

#include "model/Usage.h"
#include "support/TestHelpers.h"
#include "support/TestMain.h"

using namespace ostrel;
using ostrel::test::jsonValue;
using ostrel::test::usEastern;

namespace {

// Passed in where the running program would use the clock, so results do not change from run to
// run. It is 07:00 in New York, the same calendar day as in UTC.
const QDateTime now = QDateTime(QDate(2025, 3, 5), QTime(12, 0), Qt::UTC);

// Negative seconds give a time before `now`: isoAfter(-60) is 11:59:00.000Z. The Z comes from
// `now` being in UTC; a text without a zone would not be read as a time.
QString isoAfter(double seconds)
{
    return now.addMSecs(qint64(seconds * 1000)).toString(Qt::ISODateWithMs);
}

} // namespace

class TestUsage : public QObject {
    Q_OBJECT
private slots:
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Paths run from the outside in and count list entries from 0: runtimes[1].runtime is the
        // `runtime` key of the second entry.
        QTest::addColumn<QString>("failedKey"); // empty: decodes
        const QByteArray entry = R"({"runtime":"codex","name":"Codex","windows":[],"checkedAt":"2025-03-05T12:00:00Z"})";
        // boot, seq and refreshing are absent and the report still decodes; the next row shows
        // that `runtimes` cannot be left out.
        QTest::newRow("only runtimes, empty windows") << QByteArray(R"({"runtimes":[)" + entry + "]}") << "";
        QTest::newRow("no runtimes") << QByteArray(R"({"boot":"b","seq":1})") << "runtimes";
        // The first entry is the good one from above, yet one bad entry fails the whole report: no
        // shortened list is returned.
        QTest::newRow("unknown runtime fails the report")
            << QByteArray(R"({"runtimes":[)" + entry + R"(,{"runtime":"gemini","name":"G","windows":[],)"
                          R"("checkedAt":"2025-03-05T12:00:00Z"}]})")
            << "runtimes[1].runtime";
        // A whole-number field refuses 1.5 and does not cut it to 1.
        QTest::newRow("seq with a fraction") << QByteArray(R"({"seq":1.5,"runtimes":[]})") << "seq";
        QTest::newRow("freeResets with a fraction")
            << QByteArray(R"({"runtimes":[{"runtime":"claude","name":"C","freeResets":0.5,"windows":[],)"
                          R"("checkedAt":"x"}]})")
            << "runtimes[0].freeResets";
        QTest::newRow("entry without checkedAt")
            << QByteArray(R"({"runtimes":[{"runtime":"claude","name":"C","windows":[]}]})") << "runtimes[0].checkedAt";
        // Text is not converted to a number, even when it spells one.
        QTest::newRow("window with usedPercent as text")
            << QByteArray(R"({"runtimes":[{"runtime":"claude","name":"C","checkedAt":"x",)"
                          R"("windows":[{"id":"5h","label":"5 hours","usedPercent":"40"}]}]})")
            << "runtimes[0].windows[0].usedPercent";
        QTest::newRow("window without label")
            << QByteArray(R"({"runtimes":[{"runtime":"claude","name":"C","checkedAt":"x",)"
                          R"("windows":[{"id":"5h","usedPercent":40}]}]})")
            << "runtimes[0].windows[0].label";
    }
    void decoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, failedKey);
        auto r = json::read<UsageReport>(jsonValue(json));
        // QCOMPARE leaves the function when it fails, so error() below is read only for a row that
        // was meant to fail.
        QCOMPARE(r.ok(), failedKey.isEmpty());
        if (!r.ok())
            QCOMPARE(r.error().key, failedKey);
    }

    void decodesEveryField()
    {
        // A null `off` is accepted and gives nullopt. The other values all differ from empty, zero
        // or false, so a field that was not read would show up in the comparison.
        auto r = json::read<UsageReport>(jsonValue(
            R"({"boot":"b1","seq":7,"refreshing":true,"runtimes":[{"runtime":"antigravity","name":"Antigravity",)"
            R"("plan":"Pro","freeResets":2,"error":"e","off":null,"checkedAt":"2025-03-05T12:00:00Z",)"
            R"("windows":[{"id":"w","label":"Weekly","usedPercent":12.5,"resetsAt":"2025-03-06T00:00:00Z",)"
            R"("resetsDay":true,"minutes":10080}]}]})"));
        QVERIFY(r.ok());
        // Fields are set by position: swapping two of the same type in the struct, such as the
        // first two strings, would still compile but put the values in the wrong places.
        UsageWindow w{QStringLiteral("w"), QStringLiteral("Weekly"), 12.5, QStringLiteral("2025-03-06T00:00:00Z"), true,
                      10080.0};
        RuntimeUsage u{UsageRuntime::antigravity, QStringLiteral("Antigravity"), QStringLiteral("Pro"), 2, {w},
                       QStringLiteral("e"), std::nullopt, QStringLiteral("2025-03-05T12:00:00Z")};
        // The inner parentheses are needed because the preprocessor does not group by braces: the
        // commas would split the macro's argument.
        QVERIFY(*r == (UsageReport{QStringLiteral("b1"), 7, {u}, true}));
    }

    // A window of five hours.
    void timeShareAndRunningLow_data()
    {
        QTest::addColumn<double>("usedPercent");
        QTest::addColumn<std::optional<QString>>("resetsAt");
        QTest::addColumn<std::optional<double>>("minutes");
        // Time left as a percentage of the window's length: with 300 minutes, a reset four hours
        // ahead gives 240 / 300 = 80 and one three hours ahead gives 60.
        QTest::addColumn<std::optional<double>>("timeShare");
        QTest::addColumn<bool>("low");
        const std::optional<double> fiveHours = 300.0;
        const std::optional<QString> inFourHours = isoAfter(4 * 3600);
        const std::optional<QString> inThreeHours = isoAfter(3 * 3600);
        const std::optional<double> none;
        // Very little left is low by itself, without a time share: 96 used leaves 4. The row "no
        // minutes, 5 left" shows that exactly 5 still counts.
        QTest::newRow("96 used") << 96.0 << std::optional<QString>() << fiveHours << none << true;
        QTest::newRow("95 used, 5 left") << 95.0 << inFourHours << fiveHours << std::optional(80.0) << true;
        // With more left, the window is low when usage runs well ahead of time: 50 left against 80
        // of the time is low, but 70 against 80 and 50 against 60 are not. The rows only enclose
        // the limit, so it could move between them unnoticed.
        QTest::newRow("50 used, 80 time") << 50.0 << inFourHours << fiveHours << std::optional(80.0) << true;
        QTest::newRow("30 used, 80 time") << 30.0 << inFourHours << fiveHours << std::optional(80.0) << false;
        QTest::newRow("50 used, 60 time") << 50.0 << inThreeHours << fiveHours << std::optional(60.0) << false;
        QTest::newRow("120 used") << 120.0 << inFourHours << fiveHours << std::optional(80.0) << true;
        // Six hours in a five-hour window would be 120 percent, so there is no share, not one
        // capped at 100.
        QTest::newRow("beyond the window") << 10.0 << std::optional<QString>(isoAfter(6 * 3600)) << fiveHours << none
                                           << false;
        QTest::newRow("reset passed") << 10.0 << std::optional<QString>(isoAfter(-60)) << fiveHours << none << false;
        // The exact moment of the reset still has a share, 0; a minute later, as in the row above,
        // there is none.
        QTest::newRow("reset now") << 10.0 << std::optional<QString>(isoAfter(0)) << fiveHours << std::optional(0.0)
                                   << false;
        QTest::newRow("no minutes") << 50.0 << inFourHours << none << none << false;
        QTest::newRow("no minutes, 5 left") << 95.0 << inFourHours << none << none << true;
        // Zero and negative lengths give no share, so neither an infinite nor a negative
        // percentage can come out of the division.
        QTest::newRow("zero minutes") << 50.0 << inFourHours << std::optional(0.0) << none << false;
        QTest::newRow("negative minutes") << 50.0 << inFourHours << std::optional(-300.0) << none << false;
        // In seconds this length overflows a double to infinity, and four hours over infinity is
        // 0. Without the overflow the share is still far below the tolerance used in the check.
        QTest::newRow("huge minutes") << 50.0 << inFourHours << std::optional(1e308) << std::optional(0.0) << false;
        QTest::newRow("no reset") << 50.0 << std::optional<QString>() << fiveHours << none << false;
        QTest::newRow("unreadable reset") << 50.0 << std::optional<QString>(QStringLiteral("tomorrow")) << fiveHours
                                          << none << false;
    }
    void timeShareAndRunningLow()
    {
        QFETCH(double, usedPercent);
        QFETCH(std::optional<QString>, resetsAt);
        QFETCH(std::optional<double>, minutes);
        QFETCH(std::optional<double>, timeShare);
        QFETCH(bool, low);
        const UsageWindow w{QStringLiteral("5h"), QStringLiteral("5 hours"), usedPercent, resetsAt, std::nullopt, minutes};
        const auto share = w.timeLeftPercent(now);
        // Presence is compared first, so both optionals hold a value when they are dereferenced
        // below. The tolerance allows for rounding in the division.
        QCOMPARE(share.has_value(), timeShare.has_value());
        if (share)
            QVERIFY(qAbs(*share - *timeShare) < 1e-9);
        QCOMPARE(w.isRunningLow(now), low);
    }

    // The time is rounded to the nearest minute before it is split into units, so rounding can
    // carry: 59 min 40 s becomes 60 min and reads "1h 0m", and 23 h 59 min 40 s reads "1d 0h". A
    // result of 0, or a reset already past, reads "now".
    void resetCountdown_data()
    {
        QTest::addColumn<double>("secondsAhead");
        QTest::addColumn<QString>("text");
        QTest::newRow("20 s") << 20.0 << "now";
        QTest::newRow("30 s, half a minute") << 30.0 << "1m";
        QTest::newRow("31 s") << 31.0 << "1m";
        QTest::newRow("59 min 40 s") << 59 * 60 + 40.0 << "1h 0m";
        QTest::newRow("2 h 5 min") << 2 * 3600 + 5 * 60.0 << "2h 5m";
        QTest::newRow("23 h 59 min 40 s") << 23 * 3600 + 59 * 60 + 40.0 << "1d 0h";
        // Two units at most: from a day on the minutes are dropped, so the 10 minutes here do not
        // show.
        QTest::newRow("2 d 3 h 10 min") << 2 * 86400 + 3 * 3600 + 10 * 60.0 << "2d 3h";
        QTest::newRow("5 min past") << -300.0 << "now";
        // 40 * 365 = 14600 days, written without the thousands separator that US English would put
        // in.
        QTest::newRow("40 years, no grouping") << 40 * 365 * 86400.0 << "14600d 0h";
    }
    void resetCountdown()
    {
        QFETCH(double, secondsAhead);
        QFETCH(QString, text);
        // resetsDay starts unset and is then made false; both must give the same countdown.
        UsageWindow w{QStringLiteral("5h"), QStringLiteral("5 hours"), 10, isoAfter(secondsAhead), std::nullopt, 300.0};
        QCOMPARE(w.resetCountdownText(now, usEastern()), std::optional<QString>(text));
        w.resetsDay = false;
        QCOMPARE(w.resetCountdownText(now, usEastern()), std::optional<QString>(text));
    }

    void resetCountdownAsDateOrNone()
    {
        // 03:00 UTC on 7 March is still 6 March in New York.
        UsageWindow w{QStringLiteral("week"), QStringLiteral("Weekly"), 10, QStringLiteral("2025-03-07T03:00:00Z"), true,
                      std::nullopt};
        // The window has no length here, so the date needs only the reset time and resetsDay.
        QCOMPARE(w.resetCountdownText(now, usEastern()), std::optional<QString>(QStringLiteral("Mar 6")));
        // With a space for the T and no seconds or zone this does not parse, and the result is no
        // text, not the raw string.
        w.resetsAt = QStringLiteral("2025-03-07 03:00");
        QCOMPARE(w.resetCountdownText(now, usEastern()), std::nullopt);
        w.resetsAt.reset();
        QCOMPARE(w.resetCountdownText(now, usEastern()), std::nullopt);
    }

    // Ages are cut down to whole units, unlike the countdown, which rounds: 179 s is 2 min and 47
    // h is 1 day. A check time in the future counts as "just now".
    void checkedText_data()
    {
        QTest::addColumn<double>("secondsBack");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::newRow("in the future") << -120.0 << std::optional<QString>(QStringLiteral("checked just now"));
        QTest::newRow("59 s") << 59.0 << std::optional<QString>(QStringLiteral("checked just now"));
        QTest::newRow("2 min") << 120.0 << std::optional<QString>(QStringLiteral("checked 2 min ago"));
        QTest::newRow("2 min 59 s rounds down") << 179.0 << std::optional<QString>(QStringLiteral("checked 2 min ago"));
        QTest::newRow("59 min 59 s") << 3599.0 << std::optional<QString>(QStringLiteral("checked 59 min ago"));
        QTest::newRow("3 h") << 3 * 3600.0 << std::optional<QString>(QStringLiteral("checked 3 h ago"));
        QTest::newRow("1 day 23 h") << 47 * 3600.0 << std::optional<QString>(QStringLiteral("checked 1 day ago"));
        QTest::newRow("2 days") << 48 * 3600.0 << std::optional<QString>(QStringLiteral("checked 2 days ago"));
    }
    void checkedText()
    {
        QFETCH(double, secondsBack);
        QFETCH(std::optional<QString>, text);
        RuntimeUsage u;
        // The sign is turned, so a secondsBack of -120 puts the check two minutes after `now`.
        u.checkedAt = isoAfter(-secondsBack);
        QCOMPARE(u.checkedText(now), text);
    }

    void noCheckedTextWhenOffOrUnreadable()
    {
        RuntimeUsage u;
        // A readable time comes first, so `off` alone explains the missing text; otherwise this
        // would read "checked 2 min ago".
        u.checkedAt = isoAfter(-120);
        u.off = QStringLiteral("Usage is not read for Cursor.");
        QCOMPARE(u.checkedText(now), std::nullopt);
        // Now the other cause alone: the same 11:58 without a zone, which does not parse.
        u.off.reset();
        u.checkedAt = QStringLiteral("2025-03-05T11:58:00");
        QCOMPARE(u.checkedText(now), std::nullopt);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestUsage)
#include "tst_usage.moc"
