#pragma once
// Texts made from the server's times and sizes: byte counts, "5 min ago",
// "Yesterday 2:07 PM", "Mar 5 – Apr 2".
//
// Pure functions: the current time, the time zone (where days begin) and the
// locale (how dates and times are written) are arguments, so tests fix them;
// views pass CalendarSettings::current(). Dates and times are written with
// the locale's CLDR patterns through ICU, in the Gregorian calendar. Any
// thread.

#include <optional>

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace ostrel {

struct HealthTypeInfo;

struct CalendarSettings {
    QTimeZone timeZone = QTimeZone::utc(); // decides where days begin
    QLocale locale = QLocale::c();         // decides how dates and times are written

    // This device's time zone and locale as they are now (they follow the
    // user's changes, so read them afresh for each text).
    static CalendarSettings current();
};

// "512 bytes", "2 KB", "1.5 MB", "3.0 GB", "1.2 TB": units of 1024, one
// decimal with a point in every language.
QString byteCountText(qint64 bytes);

// Reads "2025-03-05T14:07:09Z" or "2025-03-05T14:07:09.123+01:00". A time
// without a zone, spaces around it or any other form gives none.
std::optional<QDateTime> parseISODate(const QString& text);

// "Just now", "5 min ago", then the time of day, "Yesterday " and the time,
// or the month and day and the time. Empty when `isoTime` does not parse.
QString relativeTimeText(const QString& isoTime, const QDateTime& now, const CalendarSettings& calendar);

// "Today 2:07 PM", "Yesterday 2:07 PM", "Mar 5, 2:07 PM", with the year
// when the time is in another year than now. Empty when it does not parse.
QString dayAndTimeText(const QString& isoTime, const QDateTime& now, const CalendarSettings& calendar);

// The abbreviated date and the standard time of day of the locale
// ("Mar 5, 2025, 2:07:09 PM"). Empty when it does not parse.
QString fullDateTimeText(const QString& isoTime, const CalendarSettings& calendar);

// The locale's abbreviated date alone ("Mar 5, 2025"). Empty when it does
// not parse.
QString abbreviatedDateText(const QString& isoTime, const CalendarSettings& calendar);

// The span of the samples held for one Health type: "Mar 5 – Apr 2", the
// first date with its year when the two years differ. Empty when either
// time does not parse.
QString dateRangeText(const HealthTypeInfo& info, const CalendarSettings& calendar);

// The abbreviated month and day of a time ("Mar 5"), without a year.
QString monthAndDayText(const QDateTime& time, const CalendarSettings& calendar);

} // namespace ostrel
