/*
 * Converts a pairing to and from JSON, with both directions using the same four keys.
 */
#include "model/DevicePairing.h"

namespace ostrel {

json::Decoded<DevicePairing> DevicePairing::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    DevicePairing p;
    // All four are required, so a saved pairing that lacks one fails to decode. Renaming a key
    // would make pairings saved earlier unreadable.
    r.required(QStringLiteral("instanceID"), p.instanceID);
    r.required(QStringLiteral("keyID"), p.keyID);
    r.required(QStringLiteral("deviceID"), p.deviceID);
    r.required(QStringLiteral("origin"), p.origin);
    return r.finish(std::move(p));
}

QJsonObject DevicePairing::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("instanceID"), instanceID)
        .put(QStringLiteral("keyID"), keyID)
        .put(QStringLiteral("deviceID"), deviceID)
        .put(QStringLiteral("origin"), origin);
}

} // namespace ostrel
