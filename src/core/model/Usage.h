#pragma once
// Usage limits of the runtimes that run on subscriptions, as the server reads
// them: one RuntimeUsage per runtime, one UsageWindow per limit. Plain values,
// decoded only (the app never sends them); strict, no defaults.
//
// The functions the usage sheet asks of them take the current time as an
// argument, so a redraw passes its own time and tests pass a fixed one.
// Any thread.

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "common/Json.h"
#include "model/TimeTexts.h"

namespace ostrel {

enum class UsageRuntime { claude, codex, cursor, antigravity };

} // namespace ostrel

template <>
struct ostrel::json::EnumTable<ostrel::UsageRuntime> {
    static constexpr std::array entries{
        std::pair{UsageRuntime::claude, std::string_view("claude")},
        std::pair{UsageRuntime::codex, std::string_view("codex")},
        std::pair{UsageRuntime::cursor, std::string_view("cursor")},
        std::pair{UsageRuntime::antigravity, std::string_view("antigravity")},
    };
};

namespace ostrel {

// One limit of a runtime; identified by `id` within its runtime.
struct UsageWindow {
    Q_GADGET
    QML_VALUE_TYPE(usageWindow)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(double usedPercent MEMBER usedPercent)
    Q_PROPERTY(std::optional<QString> resetsAt MEMBER resetsAt)
    Q_PROPERTY(std::optional<bool> resetsDay MEMBER resetsDay)
    Q_PROPERTY(std::optional<double> minutes MEMBER minutes)
public:
    QString id;
    QString label;
    double usedPercent = 0;            // 0 to 100; the server may send more
    std::optional<QString> resetsAt;   // ISO-8601
    std::optional<bool> resetsDay;     // true: the reset is shown as a date
    std::optional<double> minutes;     // length of the limit's window

    static json::Decoded<UsageWindow> fromJson(const QJsonValue& value);
    bool operator==(const UsageWindow&) const = default;

    // The share of the window's time still to run, 0 to 100; none without a
    // readable reset time, without a positive length, or when `now` lies
    // outside the window.
    std::optional<double> timeLeftPercent(const QDateTime& now) const;
    // At most 5 percent left, or the limit going faster than evenly: more
    // time left than limit left, by over 15 points.
    bool isRunningLow(const QDateTime& now) const;
    // "now", "12m", "2h 5m", "2d 3h", or the reset's date ("Mar 5") when
    // `resetsDay`; none without a readable reset time.
    std::optional<QString> resetCountdownText(const QDateTime& now, const CalendarSettings& calendar) const;
};

// The readings of one runtime; identified by `runtime`.
struct RuntimeUsage {
    Q_GADGET
    QML_VALUE_TYPE(runtimeUsage)
    Q_PROPERTY(ostrel::UsageRuntime runtime MEMBER runtime)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(std::optional<QString> plan MEMBER plan)
    Q_PROPERTY(std::optional<qint64> freeResets MEMBER freeResets)
    Q_PROPERTY(QList<ostrel::UsageWindow> windows MEMBER windows)
    Q_PROPERTY(std::optional<QString> error MEMBER error)
    Q_PROPERTY(std::optional<QString> off MEMBER off)
    Q_PROPERTY(QString checkedAt MEMBER checkedAt)
public:
    UsageRuntime runtime = UsageRuntime::claude;
    QString name;
    std::optional<QString> plan;
    std::optional<qint64> freeResets;
    QList<UsageWindow> windows;
    std::optional<QString> error; // the server's sentence when reading failed
    std::optional<QString> off;   // the server's sentence when it does not read this runtime
    QString checkedAt;            // ISO-8601

    static json::Decoded<RuntimeUsage> fromJson(const QJsonValue& value);
    bool operator==(const RuntimeUsage&) const = default;

    // "checked just now", "checked 5 min ago", "checked 3 h ago",
    // "checked 1 day ago", "checked 2 days ago"; none while `off` is present
    // or when `checkedAt` does not read.
    std::optional<QString> checkedText(const QDateTime& now) const;
};

struct UsageReport {
    Q_GADGET
    QML_VALUE_TYPE(usageReport)
    Q_PROPERTY(std::optional<QString> boot MEMBER boot)
    Q_PROPERTY(std::optional<qint64> seq MEMBER seq)
    Q_PROPERTY(QList<ostrel::RuntimeUsage> runtimes MEMBER runtimes)
    Q_PROPERTY(std::optional<bool> refreshing MEMBER refreshing)
public:
    std::optional<QString> boot; // the server run that made the report
    std::optional<qint64> seq;   // the report's number within that run
    QList<RuntimeUsage> runtimes;
    std::optional<bool> refreshing;

    static json::Decoded<UsageReport> fromJson(const QJsonValue& value);
    bool operator==(const UsageReport&) const = default;
};

} // namespace ostrel
