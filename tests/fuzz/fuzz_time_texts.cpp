// Reading the server's ISO-8601 times, and writing the texts made from them
// and from its byte counts, under arbitrary text.
//
// The first byte picks the time zone, the locale and the present moment; the
// rest is the time as the server would send it. A time that reads must be a
// valid moment in UTC that reads back the same from Qt's own writing of it,
// and every text made from it must be written without failing.

#include <cstdint>
#include <cstring>

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include "FuzzSupport.h"
#include "model/HealthStatus.h"
#include "model/TimeTexts.h"

using namespace ostrel;

namespace {

CalendarSettings calendarFor(std::uint8_t pick)
{
    static const char* const zones[] = {"UTC", "Europe/Berlin", "America/New_York", "Asia/Kolkata",
                                        "Pacific/Chatham", "Australia/Lord_Howe", "America/St_Johns",
                                        "Pacific/Kiritimati"};
    static const char* const locales[] = {"C", "en_US", "de_DE", "ja_JP", "ar_EG", "fa_IR", "th_TH", "he_IL"};
    return CalendarSettings{QTimeZone(zones[pick % 8]), QLocale(QString::fromLatin1(locales[(pick / 8) % 8]))};
}

QDateTime nowFor(std::uint8_t pick)
{
    static const qint64 moments[] = {1741176000000, 0, 4102444800000, -62135596800000};
    return QDateTime::fromMSecsSinceEpoch(moments[(pick / 64) % 4], QTimeZone::utc());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size == 0)
        return 0;
    const CalendarSettings calendar = calendarFor(bytes[0]);
    const QDateTime now = nowFor(bytes[0]);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes) + 1, qsizetype(size - 1));

    if (const auto time = parseISODate(text)) {
        fuzz::check(time->isValid() && time->timeSpec() == Qt::UTC, "a time read as no valid UTC moment");
        if (time->date().year() >= 1 && time->date().year() <= 9999) {
            const auto again = parseISODate(time->toString(Qt::ISODateWithMs));
            fuzz::check(again && *again == *time, "a time does not read back from its own writing");
        }
        fuzz::check(!relativeTimeText(text, now, calendar).isEmpty(), "a readable time gave no relative text");
        fuzz::check(!dayAndTimeText(text, now, calendar).isEmpty(), "a readable time gave no day and time");
        fuzz::check(!monthAndDayText(*time, calendar).isEmpty(), "a readable time gave no month and day");
    } else {
        fuzz::check(relativeTimeText(text, now, calendar).isEmpty(), "an unreadable time gave a text");
    }

    // The same text as both ends of a Health range, and once against the present.
    HealthTypeInfo range;
    range.first = text;
    range.last = now.toString(Qt::ISODateWithMs);
    (void)dateRangeText(range, calendar);

    qint64 count = 0;
    std::memcpy(&count, bytes + 1, std::min<std::size_t>(size - 1, sizeof count));
    fuzz::check(!byteCountText(count).isEmpty(), "a byte count gave no text");
    return 0;
}
