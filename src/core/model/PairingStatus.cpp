/*
 * Converts paired devices, pairing claims and the state of the current pairing code to and from
 * JSON. Only the state is required in a status; whatever belongs to a particular state is
 * optional. The decoder does not check that these fit together, so code using a status must test
 * the optionals itself.
 */
#include "model/PairingStatus.h"

namespace ostrel {

json::Decoded<PairedDevice> PairedDevice::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    PairedDevice d;
    r.required(QStringLiteral("id"), d.id);
    r.required(QStringLiteral("label"), d.label);
    r.required(QStringLiteral("platform"), d.platform);
    r.required(QStringLiteral("enrolledAt"), d.enrolledAt);
    r.optional(QStringLiteral("lastUsedAt"), d.lastUsedAt);
    // A revoked device still decodes like any other; callers tell it apart by this value being
    // set.
    r.optional(QStringLiteral("revokedAt"), d.revokedAt);
    return r.finish(std::move(d));
}

QJsonObject PairedDevice::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("id"), id)
        .put(QStringLiteral("label"), label)
        .put(QStringLiteral("platform"), platform)
        .put(QStringLiteral("enrolledAt"), enrolledAt)
        .put(QStringLiteral("lastUsedAt"), lastUsedAt)
        .put(QStringLiteral("revokedAt"), revokedAt);
}

json::Decoded<PairingClaim> PairingClaim::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    PairingClaim c;
    r.required(QStringLiteral("id"), c.id);
    r.required(QStringLiteral("label"), c.label);
    r.required(QStringLiteral("platform"), c.platform);
    // Read as text, not as a number, so leading zeros are kept: "0042" stays "0042".
    r.required(QStringLiteral("code"), c.code);
    return r.finish(std::move(c));
}

QJsonObject PairingClaim::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("id"), id)
        .put(QStringLiteral("label"), label)
        .put(QStringLiteral("platform"), platform)
        .put(QStringLiteral("code"), code);
}

json::Decoded<PairingStatus> PairingStatus::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    PairingStatus s;
    // Read through the PairingState table, so the text must match one of its entries.
    r.required(QStringLiteral("state"), s.state);
    r.optional(QStringLiteral("id"), s.id);
    r.optional(QStringLiteral("expiresAt"), s.expiresAt);
    // A status in state claimed but without a claim still decodes, with claim left none.
    r.optional(QStringLiteral("claim"), s.claim);
    return r.finish(std::move(s));
}

QJsonObject PairingStatus::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("state"), state)
        .put(QStringLiteral("id"), id)
        .put(QStringLiteral("expiresAt"), expiresAt)
        .put(QStringLiteral("claim"), claim);
}

} // namespace ostrel
