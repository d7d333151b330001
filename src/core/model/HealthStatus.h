#pragma once
// The Apple Health data a server holds: the devices that send it and, per
// data type, the span and number of samples. Plain values decoded from the
// Health reply and event; strict, no defaults. Any thread.

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "common/Json.h"

namespace ostrel {

// The data types the app has titles for. Servers may send others; those are
// shown under their raw text.
enum class HealthType {
    steps,
    distance,
    activeEnergy,
    exerciseMinutes,
    flights,
    heartRate,
    restingHeartRate,
    hrv,
    respiratoryRate,
    oxygen,
    weight,
    bodyFat,
    vo2Max,
    wristTemperature,
    sleep,
    workouts,
};

} // namespace ostrel

template <>
struct ostrel::json::EnumTable<ostrel::HealthType> {
    static constexpr std::array entries{
        std::pair{HealthType::steps, std::string_view("steps")},
        std::pair{HealthType::distance, std::string_view("distance")},
        std::pair{HealthType::activeEnergy, std::string_view("active_energy")},
        std::pair{HealthType::exerciseMinutes, std::string_view("exercise_minutes")},
        std::pair{HealthType::flights, std::string_view("flights")},
        std::pair{HealthType::heartRate, std::string_view("heart_rate")},
        std::pair{HealthType::restingHeartRate, std::string_view("resting_heart_rate")},
        std::pair{HealthType::hrv, std::string_view("hrv")},
        std::pair{HealthType::respiratoryRate, std::string_view("respiratory_rate")},
        std::pair{HealthType::oxygen, std::string_view("oxygen")},
        std::pair{HealthType::weight, std::string_view("weight")},
        std::pair{HealthType::bodyFat, std::string_view("body_fat")},
        std::pair{HealthType::vo2Max, std::string_view("vo2_max")},
        std::pair{HealthType::wristTemperature, std::string_view("wrist_temperature")},
        std::pair{HealthType::sleep, std::string_view("sleep")},
        std::pair{HealthType::workouts, std::string_view("workouts")},
    };
};

namespace ostrel {

// The type whose raw text is exactly `raw` (case matters), or none.
std::optional<HealthType> healthTypeFromRawValue(QStringView raw);
QString healthTypeTitle(HealthType type);

// A device that sends Health data; identified by `id`.
struct HealthDevice {
    Q_GADGET
    QML_VALUE_TYPE(healthDevice)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString lastSync MEMBER lastSync)
public:
    QString id;
    QString name;
    QString lastSync; // ISO-8601

    static json::Decoded<HealthDevice> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const HealthDevice&) const = default;
};

// What the server holds for one data type; identified by `type`.
struct HealthTypeInfo {
    Q_GADGET
    QML_VALUE_TYPE(healthTypeInfo)
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString first MEMBER first)
    Q_PROPERTY(QString last MEMBER last)
    Q_PROPERTY(qint64 count MEMBER count)
public:
    QString type;  // raw text; one without a HealthType still decodes
    QString first; // ISO-8601 time of the earliest sample
    QString last;  // ISO-8601 time of the latest sample
    qint64 count = 0;

    static json::Decoded<HealthTypeInfo> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const HealthTypeInfo&) const = default;
};

struct HealthStatus {
    Q_GADGET
    QML_VALUE_TYPE(healthStatus)
    Q_PROPERTY(QList<ostrel::HealthDevice> devices MEMBER devices)
    Q_PROPERTY(QList<ostrel::HealthTypeInfo> types MEMBER types)
public:
    QList<HealthDevice> devices;
    QList<HealthTypeInfo> types;

    static json::Decoded<HealthStatus> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const HealthStatus&) const = default;
};

} // namespace ostrel
