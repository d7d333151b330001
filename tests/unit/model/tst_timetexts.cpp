/*
 * Checks the texts that byte counts, timestamps and date ranges are turned into, and which
 * timestamps are read at all. The tables come in pairs: Qt Test runs a `_data` slot first, then
 * calls the slot of the same name once per row, where QFETCH picks the values by column name.
 * Neither the clock nor the system's time zone plays a part: "now" and the calendar settings are
 * passed in, either New York in US English or an hour east of UTC in German. Since inputs are
 * mostly in UTC, the day in a text can differ from the day in its input.
 */
#include <QTest>

#include "model/HealthStatus.h"
#include "model/TimeTexts.h"
#include "support/TestHelpers.h"
#include "support/TestMain.h"

using namespace ostrel;
using ostrel::test::usEastern;

namespace {

// ICU writes English times with a narrow no-break space before AM/PM.
QString usTime(const char* clock, const char* marker)
{
    // U+202F looks like a space but does not equal one, so an expected text typed with a plain
    // space would fail the comparison.
    return QLatin1StringView(clock) + QChar(0x202F) + QLatin1StringView(marker);
}

// New York in winter, fixed so the tests need no time zone data.
CalendarSettings germany()
{
    // A fixed offset of 3600 s east of UTC with German formats: 19:07 UTC becomes 20:07. The
    // offset knows no summer time, so it is one hour in any season.
    return CalendarSettings{QTimeZone(3600), QLocale(QLocale::German, QLocale::Germany)};
}

// Reads with parseISODate, which is itself under test here, so a change there can also show up in
// the tables that build their "now" this way.
QDateTime utc(const char* iso)
{
    auto t = parseISODate(QLatin1StringView(iso));
    // qFatal ends the whole program, not just one row: a typing error in the test data must not
    // look like a wrong result, and *t below needs a value.
    if (!t)
        qFatal("bad time in test: %s", iso);
    return *t;
}

// Milliseconds are kept for the rows beside a rounding limit. 44.4 s before 19:07:09 is
// 19:06:24.600; cut to whole seconds it would be 45 s back and no longer "Just now".
QString iso(const QDateTime& t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

class TestTimeTexts : public QObject {
    Q_OBJECT
private slots:
    void byteCounts_data()
    {
        // A row must stream in exactly the column's type, hence qint64(...) around the literals: a
        // plain int would stop the test with a type assertion.
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Numbers below 1024 are written as plain bytes. Negative ones take the same path however
        // large they are, as the row "smallest" shows.
        QTest::newRow("negative") << qint64(-5) << "-5 bytes";
        QTest::newRow("zero") << qint64(0) << "0 bytes";
        QTest::newRow("one, no singular") << qint64(1) << "1 bytes";
        QTest::newRow("1023") << qint64(1023) << "1023 bytes";
        QTest::newRow("1024") << qint64(1024) << "1 KB";
        QTest::newRow("1535 rounds down") << qint64(1535) << "1 KB";
        QTest::newRow("1536 half rounds up") << qint64(1536) << "2 KB";
        // The unit is chosen before rounding, so a count just under a limit shows 1024 of the
        // smaller unit: 1048575 / 1024 = 1023.999, rounded to 1024 KB. The rows just below 1 GB
        // and 1 TB do the same.
        QTest::newRow("1048575") << qint64(1048575) << "1024 KB";
        QTest::newRow("1048576") << qint64(1048576) << "1.0 MB";
        // From MB on there is one decimal: 3000000 / 1048576 = 2.861, shown as 2.9.
        QTest::newRow("3000000") << qint64(3000000) << "2.9 MB";
        QTest::newRow("1073741823") << qint64(1073741823) << "1024.0 MB";
        QTest::newRow("1073741824") << qint64(1073741824) << "1.0 GB";
        QTest::newRow("1099511627775") << qint64(1099511627775) << "1024.0 GB";
        QTest::newRow("1099511627776") << qint64(1099511627776) << "1.0 TB";
        // TB is the last unit, so the number just grows: 2^63 / 2^40 = 2^23 = 8388608. The input
        // is one byte less than 2^63, which rounding hides.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "8388608.0 TB";
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-9223372036854775808 bytes";
    }
    void byteCounts()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(byteCountText(bytes), text);
    }

    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utcTime"); // empty: does not parse
        QTest::newRow("fraction, Z") << "2025-03-05T14:07:09.123Z" << "2025-03-05T14:07:09.123Z";
        QTest::newRow("no fraction") << "2025-03-05T14:07:09Z" << "2025-03-05T14:07:09.000Z";
        QTest::newRow("one fraction digit") << "2025-03-05T14:07:09.5Z" << "2025-03-05T14:07:09.500Z";
        // Digits after the third do not reach the result. This value gives .123 whether the rest
        // is cut or rounded, so the row does not settle which.
        QTest::newRow("six fraction digits") << "2025-03-05T14:07:09.123456Z" << "2025-03-05T14:07:09.123Z";
        // The offset is taken off to reach UTC: 14:07 at +01:30 is 12:37, and 14:07 at -0500 in
        // the next row is 19:07.
        QTest::newRow("offset with colon") << "2025-03-05T14:07:09+01:30" << "2025-03-05T12:37:09.000Z";
        QTest::newRow("offset without colon") << "2025-03-05T14:07:09-0500" << "2025-03-05T19:07:09.000Z";
        QTest::newRow("offset crossing the year") << "2025-01-01T00:30:00+01:00" << "2024-12-31T23:30:00.000Z";
        QTest::newRow("leap day") << "2024-02-29T00:00:00Z" << "2024-02-29T00:00:00.000Z";
        // From here on the rows must be refused. A time without a zone could mean several moments,
        // so it gives no value instead of being taken as local time or UTC.
        QTest::newRow("no zone") << "2025-03-05T14:07:09" << "";
        QTest::newRow("no zone, fraction") << "2025-03-05T14:07:09.123" << "";
        QTest::newRow("lower-case z") << "2025-03-05T14:07:09z" << "";
        QTest::newRow("space for T") << "2025-03-05 14:07:09Z" << "";
        QTest::newRow("leading space") << " 2025-03-05T14:07:09Z" << "";
        QTest::newRow("trailing space") << "2025-03-05T14:07:09Z " << "";
        QTest::newRow("date only") << "2025-03-05" << "";
        QTest::newRow("no seconds") << "2025-03-05T14:07Z" << "";
        QTest::newRow("point without digits") << "2025-03-05T14:07:09.Z" << "";
        // Well formed but out of range: such values are refused, not carried over to 2 March, the
        // next day or the next minute.
        QTest::newRow("30 February") << "2025-02-30T14:07:09Z" << "";
        QTest::newRow("hour 24") << "2025-03-05T24:00:00Z" << "";
        QTest::newRow("second 60") << "2025-03-05T14:07:60Z" << "";
        QTest::newRow("offset hour 24") << "2025-03-05T14:07:09+24:00" << "";
        QTest::newRow("short offset") << "2025-03-05T14:07:09+01" << "";
        // U+0662 is the Arabic-Indic digit two. Unicode, and so QChar::isDigit, counts it as a
        // digit, so accepting only 0 to 9 takes a stricter check.
        QTest::newRow("other digits") << QStringLiteral("\u0662025-03-05T14:07:09Z") << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("words") << "yesterday" << "";
    }
    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(QString, utcTime);
        const auto parsed = parseISODate(text);
        if (utcTime.isEmpty()) {
            QVERIFY(!parsed);
        } else {
            QVERIFY(parsed);
            // Checked apart from the text: the result is in UTC whatever offset the input carried.
            QCOMPARE(parsed->timeSpec(), Qt::UTC);
            QCOMPARE(parsed->toString(Qt::ISODateWithMs), utcTime);
        }
    }

    // Minutes are rounded to the nearest: 89 s is 1.48 and gives 1, 90 s is 1.5 and gives 2. From
    // 3600 s on the text names a clock time, with "Yesterday" or the date in front when the
    // calendar day differs.
    void relativeTimes_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<double>("secondsBack");
        QTest::addColumn<QString>("text");
        // 14:07:09 in New York.
        const QString now = QStringLiteral("2025-03-05T19:07:09Z");
        QTest::newRow("future") << now << -10.0 << "Just now";
        QTest::newRow("44.4 s") << now << 44.4 << "Just now";
        QTest::newRow("44.5 s rounds up") << now << 44.5 << "1 min ago";
        QTest::newRow("89 s") << now << 89.0 << "1 min ago";
        QTest::newRow("90 s") << now << 90.0 << "2 min ago";
        QTest::newRow("3569 s") << now << 3569.0 << "59 min ago";
        QTest::newRow("3570 s") << now << 3570.0 << "60 min ago";
        // 59.98 minutes rounds to 60, and "60 min ago" stands because the switch to a clock time
        // goes by the seconds, not by the rounded minutes.
        QTest::newRow("3599 s") << now << 3599.0 << "60 min ago";
        QTest::newRow("an hour, same day") << now << 3600.0 << usTime("1:07", "PM");
        QTest::newRow("3 days") << now << 3 * 86400.0 << "Mar 2 " + usTime("2:07", "PM");
        // 2190 days before 5 March 2025 is 7 March 2019, two days short of six calendar years
        // because of the leap days in 2020 and 2024.
        QTest::newRow("years back, no year") << now << 6 * 365 * 86400.0 << "Mar 7 " + usTime("2:07", "PM");
        // 01:00 in New York: two hours back is 23:00 the day before.
        QTest::newRow("2 h across midnight") << "2025-03-05T06:00:00Z" << 7200.0 << "Yesterday " + usTime("11:00", "PM");
        // 05:00 two days after 23:00: 30 hours, but two calendar days.
        QTest::newRow("30 h over two midnights") << "2025-03-05T10:00:00Z" << 30 * 3600.0
                                                 << "Mar 3 " + usTime("11:00", "PM");
    }
    void relativeTimes()
    {
        QFETCH(QString, now);
        QFETCH(double, secondsBack);
        QFETCH(QString, text);
        const QDateTime nowTime = utc(qPrintable(now));
        // The minus sign turns a negative secondsBack into a future time: -10 lands 10 s after
        // now.
        const QString time = iso(nowTime.addMSecs(-qint64(secondsBack * 1000)));
        QCOMPARE(relativeTimeText(time, nowTime, usEastern()), text);
    }

    void relativeTimesFollowTheLocale()
    {
        const QDateTime now = utc("2025-03-05T19:07:09Z"); // 20:07 in Berlin
        // Three days back gives date and time in German order; the second case, hours back on the
        // same day, gives the time alone.
        QCOMPARE(relativeTimeText(QStringLiteral("2025-03-02T19:07:09Z"), now, germany()),
                 QStringLiteral("2. März 20:07"));
        QCOMPARE(relativeTimeText(QStringLiteral("2025-03-05T08:00:00Z"), now, germany()), QStringLiteral("09:00"));
    }

    // dayAndTimeText goes by calendar days in the given zone, not by elapsed minutes, and adds the
    // year only when it differs from that of now.
    void dayAndTimes_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("text");
        const QString now = QStringLiteral("2025-03-05T19:07:09Z"); // 14:07 in New York
        QTest::newRow("earlier today") << now << "2025-03-05T14:05:00Z" << "Today " + usTime("9:05", "AM");
        QTest::newRow("a minute back is not 'min ago'") << now << "2025-03-05T19:06:00Z" << "Today " + usTime("2:06", "PM");
        QTest::newRow("20 min back across midnight")
            << "2025-03-05T05:10:00Z" << "2025-03-05T04:50:00.000Z" << "Yesterday " + usTime("11:50", "PM");
        // A later day gets its date, where relativeTimeText would say "Just now". The comma after
        // the date is also missing from that other text.
        QTest::newRow("a later day") << now << "2025-03-07T19:07:09Z" << "Mar 7, " + usTime("2:07", "PM");
        QTest::newRow("3 days back") << now << "2025-03-02T19:07:09Z" << "Mar 2, " + usTime("2:07", "PM");
        QTest::newRow("30 Dec from 2 Jan") << "2025-01-02T17:00:00Z" << "2024-12-30T17:00:00Z"
                                           << "Dec 30, 2024, " + usTime("12:00", "PM");
        QTest::newRow("31 Dec from 1 Jan is yesterday")
            << "2025-01-01T17:00:00Z" << "2024-12-31T17:00:00Z" << "Yesterday " + usTime("12:00", "PM");
        QTest::newRow("no zone") << now << "2025-03-05T14:05:00" << "";
        QTest::newRow("empty") << now << "" << "";
    }
    void dayAndTimes()
    {
        QFETCH(QString, now);
        QFETCH(QString, time);
        QFETCH(QString, text);
        QCOMPARE(dayAndTimeText(time, utc(qPrintable(now)), usEastern()), text);
    }

    void fullDateTimes()
    {
        // ICU writes a narrow no-break space before "PM" in newer data; compare without it.
        const auto plain = [](QString s) { return s.replace(QChar(0x202F), u' '); };
        QCOMPARE(plain(fullDateTimeText(QStringLiteral("2025-03-05T19:07:09Z"), usEastern())),
                 QStringLiteral("Mar 5, 2025, 2:07:09 PM"));
        QCOMPARE(fullDateTimeText(QStringLiteral("2025-03-05T19:07:09Z"), germany()), QStringLiteral("05.03.2025, 20:07:09"));
        // QCOMPARE takes a null and an empty QString as equal, so this asks only for an empty
        // text.
        QCOMPARE(fullDateTimeText(QStringLiteral("not a date"), usEastern()), QString());
    }

    void dayAndTimesFollowTheLocale()
    {
        const QDateTime now = utc("2025-03-05T19:07:09Z");
        // "Today" stays English under the German locale; the clock time and the date follow it.
        QCOMPARE(dayAndTimeText(QStringLiteral("2025-03-05T08:00:00Z"), now, germany()), QStringLiteral("Today 09:00"));
        QCOMPARE(dayAndTimeText(QStringLiteral("2024-12-30T08:00:00Z"), now, germany()),
                 QStringLiteral("30. Dez. 2024, 09:00"));
    }

    void dateRanges_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("text");
        QTest::newRow("one year") << "2025-03-01T12:00:00Z" << "2025-04-02T12:00:00Z" << QStringLiteral("Mar 1 – Apr 2");
        QTest::newRow("across the new year, year on the first date only")
            << "2024-12-20T12:00:00Z" << "2025-01-03T12:00:00Z" << QStringLiteral("Dec 20, 2024 – Jan 3");
        // 02:00 UTC on 1 January is still the old year in New York.
        QTest::newRow("years taken in the time zone")
            << "2024-12-20T12:00:00Z" << "2025-01-01T02:00:00Z" << QStringLiteral("Dec 20 – Dec 31");
        QTest::newRow("first does not parse") << "soon" << "2025-01-03T12:00:00Z" << "";
        QTest::newRow("last does not parse") << "2025-01-03T12:00:00Z" << "" << "";
    }
    void dateRanges()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, text);
        // The fields are filled by position, so the two dates must stay second and third.
        HealthTypeInfo info{QStringLiteral("steps"), first, last, 10};
        QCOMPARE(dateRangeText(info, usEastern()), text);
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so moc's output for it has to be included
// below, after the class, or the program does not link.
OSTREL_TEST_GUILESS_MAIN(TestTimeTexts)
#include "tst_timetexts.moc"
