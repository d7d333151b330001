/*
 * Decodes and encodes the server's health overview, and maps health types to their raw text and
 * display titles. A status is a list of devices and a list of type summaries, and each level has
 * its own fromJson and toJson pair. Both halves of a pair must keep the same keys, or what one
 * writes the other can no longer read.
 */
#include "model/HealthStatus.h"

namespace ostrel {

std::optional<HealthType> healthTypeFromRawValue(QStringView raw)
{
    return json::enumFromText<HealthType>(raw);
}

QString healthTypeTitle(HealthType type)
{
    // These titles are for display only and differ from the raw names, so they cannot be fed back
    // to healthTypeFromRawValue. A new type needs a case here, or its title is empty.
    switch (type) {
    case HealthType::steps: return QStringLiteral("Steps");
    case HealthType::distance: return QStringLiteral("Walking and running distance");
    case HealthType::activeEnergy: return QStringLiteral("Active energy");
    case HealthType::exerciseMinutes: return QStringLiteral("Exercise");
    case HealthType::flights: return QStringLiteral("Flights climbed");
    case HealthType::heartRate: return QStringLiteral("Heart rate");
    case HealthType::restingHeartRate: return QStringLiteral("Resting heart rate");
    case HealthType::hrv: return QStringLiteral("Heart rate variability");
    case HealthType::respiratoryRate: return QStringLiteral("Respiratory rate");
    case HealthType::oxygen: return QStringLiteral("Blood oxygen");
    case HealthType::weight: return QStringLiteral("Weight");
    case HealthType::bodyFat: return QStringLiteral("Body fat");
    case HealthType::vo2Max: return QStringLiteral("VO\u2082 max");
    case HealthType::wristTemperature: return QStringLiteral("Wrist temperature");
    case HealthType::sleep: return QStringLiteral("Sleep");
    case HealthType::workouts: return QStringLiteral("Workouts");
    }
    return QString();
}

json::Decoded<HealthDevice> HealthDevice::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    HealthDevice d;
    r.required(QStringLiteral("id"), d.id);
    r.required(QStringLiteral("name"), d.name);
    // Required, so an entry without a sync time does not decode as a device.
    r.required(QStringLiteral("lastSync"), d.lastSync);
    return r.finish(std::move(d));
}

QJsonObject HealthDevice::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("id"), id)
        .put(QStringLiteral("name"), name)
        .put(QStringLiteral("lastSync"), lastSync);
}

json::Decoded<HealthTypeInfo> HealthTypeInfo::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    HealthTypeInfo t;
    // A summary is accepted only whole: the type, both ends of its range and the count must all be
    // present.
    r.required(QStringLiteral("type"), t.type);
    r.required(QStringLiteral("first"), t.first);
    r.required(QStringLiteral("last"), t.last);
    r.required(QStringLiteral("count"), t.count);
    return r.finish(std::move(t));
}

QJsonObject HealthTypeInfo::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("type"), type)
        .put(QStringLiteral("first"), first)
        .put(QStringLiteral("last"), last)
        .put(QStringLiteral("count"), count);
}

json::Decoded<HealthStatus> HealthStatus::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    HealthStatus s;
    // Both lists are required, so a server with no devices or no data has to send empty lists
    // instead of leaving the keys out.
    r.required(QStringLiteral("devices"), s.devices);
    r.required(QStringLiteral("types"), s.types);
    return r.finish(std::move(s));
}

QJsonObject HealthStatus::toJson() const
{
    return json::ObjectWriter().put(QStringLiteral("devices"), devices).put(QStringLiteral("types"), types);
}

} // namespace ostrel
