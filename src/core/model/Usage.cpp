/*
 * Decodes the usage report from JSON and answers questions about it: how much of a limit's time is
 * left, whether the limit runs low, and how to word resets and checks. Decoding a report reaches
 * down through its runtimes to their windows. Times stay strings in the records and are parsed
 * anew at each question, so a time that does not read costs only the answer that needs it, not the
 * report.
 */
#include "model/Usage.h"

#include <algorithm>

#include "common/Numbers.h"

namespace ostrel {

namespace {

// Seconds from `from` to `to`, in floating point so no difference overflows.
double secondsBetween(const QDateTime& from, const QDateTime& to)
{
    return (double(to.toMSecsSinceEpoch()) - double(from.toMSecsSinceEpoch())) / 1000.0;
}

} // namespace

json::Decoded<UsageWindow> UsageWindow::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    UsageWindow w;
    r.required(QStringLiteral("id"), w.id);
    r.required(QStringLiteral("label"), w.label);
    r.required(QStringLiteral("usedPercent"), w.usedPercent);
    r.optional(QStringLiteral("resetsAt"), w.resetsAt);
    r.optional(QStringLiteral("resetsDay"), w.resetsDay);
    r.optional(QStringLiteral("minutes"), w.minutes);
    return r.finish(std::move(w));
}

std::optional<double> UsageWindow::timeLeftPercent(const QDateTime& now) const
{
    // Written as a negation so a NaN length is refused too; a length of zero would divide by zero
    // below.
    if (!resetsAt || !minutes || !(*minutes > 0))
        return std::nullopt;
    const auto reset = parseISODate(*resetsAt);
    if (!reset)
        return std::nullopt;
    // A window of 300 minutes whose reset is 75 minutes away gives 0.25, so 25 percent.
    const double share = secondsBetween(now, *reset) / (*minutes * 60.0);
    if (!(share >= 0.0 && share <= 1.0)) // also drops NaN
        return std::nullopt;
    return share * 100.0;
}

bool UsageWindow::isRunningLow(const QDateTime& now) const
{
    // The server may send over 100, so 130 used counts as 0 left, not -30.
    const double left = std::clamp(100.0 - usedPercent, 0.0, 100.0);
    if (left <= 5.0)
        return true;
    // With 40 used, 60 are left: 80 percent of the time left gives 65 > 60, running low, while 75
    // gives 60 > 60, not yet. When the time share is unknown, only the 5 percent rule counts.
    if (const auto timeLeft = timeLeftPercent(now))
        return *timeLeft - 15.0 > left;
    return false;
}

std::optional<QString> UsageWindow::resetCountdownText(const QDateTime& now, const CalendarSettings& calendar) const
{
    if (!resetsAt)
        return std::nullopt;
    const auto reset = parseISODate(*resetsAt);
    if (!reset)
        return std::nullopt;
    // Comes before the countdown, so a reset already past still shows its date and not "now".
    if (resetsDay.value_or(false))
        return monthAndDayText(*reset, calendar);

    const qint64 m = roundedInt64(secondsBetween(now, *reset) / 60.0);
    if (m <= 0)
        return QStringLiteral("now");
    if (m < 60)
        return QString::number(m) + u'm';
    if (m < 1440)
        return QString::number(m / 60) + QStringLiteral("h ") + QString::number(m % 60) + u'm';
    // 3100 minutes are 2 days and 220 minutes, shown as "2d 3h"; the last 40 minutes are dropped.
    return QString::number(m / 1440) + QStringLiteral("d ") + QString::number((m % 1440) / 60) + u'h';
}

json::Decoded<RuntimeUsage> RuntimeUsage::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    RuntimeUsage u;
    r.required(QStringLiteral("runtime"), u.runtime);
    r.required(QStringLiteral("name"), u.name);
    r.optional(QStringLiteral("plan"), u.plan);
    r.optional(QStringLiteral("freeResets"), u.freeResets);
    r.required(QStringLiteral("windows"), u.windows);
    r.optional(QStringLiteral("error"), u.error);
    r.optional(QStringLiteral("off"), u.off);
    r.required(QStringLiteral("checkedAt"), u.checkedAt);
    return r.finish(std::move(u));
}

std::optional<QString> RuntimeUsage::checkedText(const QDateTime& now) const
{
    if (off)
        return std::nullopt;
    const auto checked = parseISODate(checkedAt);
    if (!checked)
        return std::nullopt;
    // Rounded down: "1 min ago" only once a whole minute has passed.
    const qint64 m = flooredInt64(secondsBetween(*checked, now) / 60.0);
    // A `checkedAt` ahead of `now` gives a negative count and lands here as well.
    if (m < 1)
        return QStringLiteral("checked just now");
    if (m < 60)
        return QStringLiteral("checked %1 min ago").arg(m);
    if (m < 1440)
        return QStringLiteral("checked %1 h ago").arg(m / 60);
    if (m < 2880)
        return QStringLiteral("checked 1 day ago");
    return QStringLiteral("checked %1 days ago").arg(m / 1440);
}

json::Decoded<UsageReport> UsageReport::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    UsageReport report;
    r.optional(QStringLiteral("boot"), report.boot);
    r.optional(QStringLiteral("seq"), report.seq);
    r.required(QStringLiteral("runtimes"), report.runtimes);
    r.optional(QStringLiteral("refreshing"), report.refreshing);
    return r.finish(std::move(report));
}

} // namespace ostrel
