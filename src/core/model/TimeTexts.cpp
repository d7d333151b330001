#include "model/TimeTexts.h"

#include <array>
#include <charconv>
#include <memory>
#include <optional>

#include <QHash>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include "common/Numbers.h"
#include "model/HealthStatus.h"

namespace ostrel {

CalendarSettings CalendarSettings::current()
{
    return CalendarSettings{QTimeZone::systemTimeZone(), QLocale::system()};
}

// ---- sizes ------------------------------------------------------------------

namespace {

// One decimal with a point whatever the process locale is; to_chars rounds
// the exact binary value, as printf does.
QString oneDecimal(double value, const char* unit)
{
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, 1);
    if (error != std::errc())
        return QString();
    return QString::fromLatin1(buffer.data(), end - buffer.data()) + u' ' + QLatin1StringView(unit);
}

} // namespace

QString byteCountText(qint64 bytes)
{
    constexpr qint64 kb = 1024;
    constexpr qint64 mb = kb * 1024;
    constexpr qint64 gb = mb * 1024;
    constexpr qint64 tb = gb * 1024;
    if (bytes < kb)
        return QString::number(bytes) + QStringLiteral(" bytes");
    if (bytes < mb)
        return QString::number((bytes + kb / 2) / kb) + QStringLiteral(" KB"); // halves away from zero
    // Multiplying by the exact power of two keeps the division exact.
    if (bytes < gb)
        return oneDecimal(double(bytes) * 0x1p-20, "MB");
    if (bytes < tb)
        return oneDecimal(double(bytes) * 0x1p-30, "GB");
    return oneDecimal(double(bytes) * 0x1p-40, "TB");
}

// ---- reading times ----------------------------------------------------------

namespace {

// Reads `count` ASCII digits at `at`; -1 when any is not a digit.
int digits(QStringView text, qsizetype at, int count)
{
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[at + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

bool charAt(QStringView text, qsizetype at, char16_t c)
{
    return at < text.size() && text[at].unicode() == c;
}

} // namespace

std::optional<QDateTime> parseISODate(const QString& text)
{
    // yyyy-MM-ddTHH:mm:ss[.fraction](Z|±HH:mm|±HHmm)
    const QStringView s(text);
    const int year = digits(s, 0, 4);
    const int month = digits(s, 5, 2);
    const int day = digits(s, 8, 2);
    const int hour = digits(s, 11, 2);
    const int minute = digits(s, 14, 2);
    const int second = digits(s, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || !charAt(s, 4, u'-')
        || !charAt(s, 7, u'-') || !charAt(s, 10, u'T') || !charAt(s, 13, u':') || !charAt(s, 16, u':'))
        return std::nullopt;

    qsizetype at = 19;
    int millisecond = 0;
    if (charAt(s, at, u'.')) {
        ++at;
        const qsizetype start = at;
        while (at < s.size() && s[at].unicode() >= u'0' && s[at].unicode() <= u'9') {
            if (at - start < 3)
                millisecond = millisecond * 10 + (s[at].unicode() - u'0');
            ++at;
        }
        const qsizetype count = at - start;
        if (count == 0)
            return std::nullopt;
        for (qsizetype i = count; i < 3; ++i)
            millisecond *= 10;
    }

    int offsetSeconds = 0;
    if (charAt(s, at, u'Z')) {
        ++at;
    } else if (charAt(s, at, u'+') || charAt(s, at, u'-')) {
        const int sign = s[at].unicode() == u'-' ? -1 : 1;
        const int offsetHours = digits(s, at + 1, 2);
        const bool colon = charAt(s, at + 3, u':');
        const int offsetMinutes = digits(s, at + (colon ? 4 : 3), 2);
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
        at += colon ? 6 : 5;
    } else {
        return std::nullopt; // a time without a zone could be any moment
    }
    if (at != s.size())
        return std::nullopt;

    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QDateTime time(date, QTime(hour, minute, second, millisecond), Qt::OffsetFromUTC, offsetSeconds);
    if (!time.isValid())
        return std::nullopt;
    return time.toUTC();
}

// ---- writing times ----------------------------------------------------------

namespace {

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale result = locale.language() == QLocale::C
        ? icu::Locale("en_US_POSIX")
        : icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    if (U_FAILURE(status) || result.isBogus())
        result = icu::Locale("en_US_POSIX");
    // Day counts and year tests are Gregorian, so the written dates are too.
    status = U_ZERO_ERROR;
    result.setKeywordValue("calendar", "gregorian", status);
    return result;
}

// The locale's best pattern for a skeleton ("MMMd", "jmm"), kept per thread
// because building a pattern generator is slow.
icu::UnicodeString patternFor(const icu::Locale& locale, const char* skeleton)
{
    thread_local QHash<QString, QString> cache;
    const QString key = QLatin1StringView(locale.getName()) + u'|' + QLatin1StringView(skeleton);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return icu::UnicodeString(reinterpret_cast<const UChar*>(found->utf16()), int32_t(found->size()));

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    icu::UnicodeString pattern;
    if (U_SUCCESS(status) && generator)
        pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status) || pattern.isEmpty())
        pattern = icu::UnicodeString(skeleton);
    if (cache.size() > 64)
        cache.clear();
    cache.insert(key, fromIcu(pattern));
    return pattern;
}

// A formatter kept for a locale, and the offset from UTC its calendar was
// last given.
struct KeptFormat {
    std::unique_ptr<icu::DateFormat> format;
    std::optional<int> offsetSeconds;
};

// Writes `time` with `kept` as it reads in `zone`. The formatter is given
// the zone's offset at that moment, which is all a date or time of day needs,
// and a proleptic Gregorian calendar so old dates agree with QDate; a
// calendar is made only when the offset differs from the last one given.
QString formatWith(KeptFormat& kept, const QDateTime& time, const QTimeZone& zone, const icu::Locale& locale)
{
    const int offsetSeconds = zone.isValid() ? zone.offsetFromUtc(time) : 0;
    if (kept.offsetSeconds != offsetSeconds) {
        UErrorCode status = U_ZERO_ERROR;
        auto calendar = std::make_unique<icu::GregorianCalendar>(
            new icu::SimpleTimeZone(offsetSeconds * 1000, icu::UnicodeString("local")), locale, status);
        calendar->setGregorianChange(U_DATE_MIN, status);
        if (U_FAILURE(status))
            return QString();
        kept.format->adoptCalendar(calendar.release());
        kept.offsetSeconds = offsetSeconds;
    }
    icu::UnicodeString out;
    kept.format->format(UDate(time.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

// A formatter of the locale, made by `make` the first time this thread asks
// for `kind`: building one is slow, and a chat writes a time on every row.
// Null when it cannot be made; good until the next call.
template <class Make>
KeptFormat* keptFormat(const icu::Locale& locale, QLatin1StringView kind, Make make)
{
    thread_local QHash<QString, std::shared_ptr<KeptFormat>> kept;
    const QString key = QLatin1StringView(locale.getName()) + u'|' + kind;
    const auto found = kept.constFind(key);
    if (found != kept.constEnd())
        return found->get();
    std::unique_ptr<icu::DateFormat> format(make());
    if (!format)
        return nullptr;
    if (kept.size() > 64)
        kept.clear();
    auto made = std::make_shared<KeptFormat>(KeptFormat{std::move(format), std::nullopt});
    kept.insert(key, made);
    return made.get();
}

QString formatSkeleton(const QDateTime& time, const CalendarSettings& calendar, const char* skeleton)
{
    const icu::Locale locale = icuLocale(calendar.locale);
    KeptFormat* format = keptFormat(locale, QLatin1StringView(skeleton), [&]() -> icu::DateFormat* {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::SimpleDateFormat>(patternFor(locale, skeleton), locale, status);
        return U_FAILURE(status) ? nullptr : made.release();
    });
    if (!format)
        return QString();
    return formatWith(*format, time, calendar.timeZone, locale);
}

// The locale's short time style ("2:07 PM", "14:07").
QString shortTimeText(const QDateTime& time, const CalendarSettings& calendar)
{
    const icu::Locale locale = icuLocale(calendar.locale);
    KeptFormat* format = keptFormat(locale, QLatin1StringView("|short time"), [&] {
        return icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale);
    });
    if (!format)
        return QString();
    return formatWith(*format, time, calendar.timeZone, locale);
}

QDate localDate(const QDateTime& time, const QTimeZone& zone)
{
    return (zone.isValid() ? time.toTimeZone(zone) : time.toUTC()).date();
}

// Whole days from the start of `time`'s day to the start of `now`'s day.
qint64 dayCount(const QDateTime& time, const QDateTime& now, const QTimeZone& zone)
{
    const QDate from = localDate(time, zone);
    const QDate to = localDate(now, zone);
    if (!from.isValid() || !to.isValid())
        return 0;
    return from.daysTo(to);
}

} // namespace

QString monthAndDayText(const QDateTime& time, const CalendarSettings& calendar)
{
    return formatSkeleton(time, calendar, "MMMd");
}

QString relativeTimeText(const QString& isoTime, const QDateTime& now, const CalendarSettings& calendar)
{
    const auto time = parseISODate(isoTime);
    if (!time)
        return QString();
    const double elapsedMs = double(now.toMSecsSinceEpoch()) - double(time->toMSecsSinceEpoch());
    const qint64 seconds = roundedInt64(elapsedMs / 1000.0);
    if (seconds <= 44)
        return QStringLiteral("Just now");
    if (seconds < 3600)
        return QString::number(roundedInt64(double(seconds) / 60.0)) + QStringLiteral(" min ago");

    const QString timeOfDay = shortTimeText(*time, calendar);
    const qint64 days = dayCount(*time, now, calendar.timeZone);
    if (days == 0)
        return timeOfDay;
    if (days == 1)
        return QStringLiteral("Yesterday ") + timeOfDay;
    return monthAndDayText(*time, calendar) + u' ' + timeOfDay;
}

QString dayAndTimeText(const QString& isoTime, const QDateTime& now, const CalendarSettings& calendar)
{
    const auto time = parseISODate(isoTime);
    if (!time)
        return QString();
    const QString timeOfDay = formatSkeleton(*time, calendar, "jmm");
    const qint64 days = dayCount(*time, now, calendar.timeZone);
    if (days == 0)
        return QStringLiteral("Today ") + timeOfDay;
    if (days == 1)
        return QStringLiteral("Yesterday ") + timeOfDay;
    const bool sameYear = localDate(*time, calendar.timeZone).year() == localDate(now, calendar.timeZone).year();
    return formatSkeleton(*time, calendar, sameYear ? "MMMd" : "yMMMd") + QStringLiteral(", ") + timeOfDay;
}

QString fullDateTimeText(const QString& isoTime, const CalendarSettings& calendar)
{
    const auto time = parseISODate(isoTime);
    if (!time)
        return QString();
    const icu::Locale locale = icuLocale(calendar.locale);
    KeptFormat* format = keptFormat(locale, QLatin1StringView("|medium date and time"), [&] {
        return icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kMedium, locale);
    });
    if (!format)
        return QString();
    return formatWith(*format, *time, calendar.timeZone, locale);
}

QString abbreviatedDateText(const QString& isoTime, const CalendarSettings& calendar)
{
    const auto time = parseISODate(isoTime);
    if (!time)
        return QString();
    const icu::Locale locale = icuLocale(calendar.locale);
    KeptFormat* format = keptFormat(locale, QLatin1StringView("|medium date"), [&] {
        return icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale);
    });
    if (!format)
        return QString();
    return formatWith(*format, *time, calendar.timeZone, locale);
}

QString dateRangeText(const HealthTypeInfo& info, const CalendarSettings& calendar)
{
    const auto first = parseISODate(info.first);
    const auto last = parseISODate(info.last);
    if (!first || !last)
        return QString();
    const bool sameYear = localDate(*first, calendar.timeZone).year() == localDate(*last, calendar.timeZone).year();
    // The year goes on the first date only, also when the two years differ.
    return formatSkeleton(*first, calendar, sameYear ? "MMMd" : "yMMMd") + QStringLiteral(" – ")
        + monthAndDayText(*last, calendar);
}

} // namespace ostrel
