/*
 * Reads and writes the push notification records as JSON. Each fromJson fills a
 * default-constructed record through one ObjectReader, and finish() turns it into the Decoded
 * result; each toJson writes the same keys from the same members. A key renamed on one side must
 * therefore be renamed on the other, or a record no longer survives the round trip.
 */
#include "model/PushStatus.h"

namespace ostrel {

json::Decoded<PushKey> PushKey::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    PushKey k;
    r.required(QStringLiteral("keyId"), k.keyId);
    r.required(QStringLiteral("teamId"), k.teamId);
    // The record is moved out here, so every read has to come before this call.
    return r.finish(std::move(k));
}

QJsonObject PushKey::toJson() const
{
    return json::ObjectWriter().put(QStringLiteral("keyId"), keyId).put(QStringLiteral("teamId"), teamId);
}

json::Decoded<PushDevice> PushDevice::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    PushDevice d;
    r.required(QStringLiteral("id"), d.id);
    r.required(QStringLiteral("name"), d.name);
    r.required(QStringLiteral("lastSeen"), d.lastSeen);
    return r.finish(std::move(d));
}

QJsonObject PushDevice::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("id"), id)
        .put(QStringLiteral("name"), name)
        .put(QStringLiteral("lastSeen"), lastSeen);
}

json::Decoded<PushStatus> PushStatus::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    PushStatus s;
    // Unlike key and lastError, previews and devices must be present: a server with no devices
    // still has to send the devices key.
    r.optional(QStringLiteral("key"), s.key);
    r.required(QStringLiteral("previews"), s.previews);
    r.required(QStringLiteral("devices"), s.devices);
    r.optional(QStringLiteral("lastError"), s.lastError);
    return r.finish(std::move(s));
}

QJsonObject PushStatus::toJson() const
{
    // With neither a key nor an error, only previews and devices are written, and fromJson reads
    // that back as an equal value.
    return json::ObjectWriter()
        .put(QStringLiteral("key"), key)
        .put(QStringLiteral("previews"), previews)
        .put(QStringLiteral("devices"), devices)
        .put(QStringLiteral("lastError"), lastError);
}

json::Decoded<PushResult> PushResult::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    PushResult p;
    r.required(QStringLiteral("device"), p.device);
    r.required(QStringLiteral("ok"), p.ok);
    // Required for successes too, so a result with ok true but no detail does not decode.
    r.required(QStringLiteral("detail"), p.detail);
    return r.finish(std::move(p));
}

QJsonObject PushResult::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("device"), device)
        .put(QStringLiteral("ok"), ok)
        .put(QStringLiteral("detail"), detail);
}

} // namespace ostrel
