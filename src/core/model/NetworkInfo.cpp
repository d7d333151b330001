/*
 * Maps a server's addresses, and the Tailscale offer nested inside them, between JSON and plain
 * values. Reading and writing use the same keys, so a key renamed in a fromJson must be renamed in
 * the matching toJson too. A NetworkInfo decodes its TailscaleInfo as part of its own pass.
 */
#include "model/NetworkInfo.h"

namespace ostrel {

json::Decoded<TailscaleInfo> TailscaleInfo::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    TailscaleInfo t;
    r.required(QStringLiteral("name"), t.name);
    r.required(QStringLiteral("publicUrl"), t.publicUrl);
    r.required(QStringLiteral("workspacePublicUrl"), t.workspacePublicUrl);
    // An empty list is accepted, but a missing key fails the record.
    r.required(QStringLiteral("commands"), t.commands);
    r.required(QStringLiteral("forwarded"), t.forwarded);
    return r.finish(std::move(t));
}

QJsonObject TailscaleInfo::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("name"), name)
        .put(QStringLiteral("publicUrl"), publicUrl)
        .put(QStringLiteral("workspacePublicUrl"), workspacePublicUrl)
        .put(QStringLiteral("commands"), commands)
        .put(QStringLiteral("forwarded"), forwarded);
}

json::Decoded<NetworkInfo> NetworkInfo::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    NetworkInfo n;
    r.optional(QStringLiteral("publicUrl"), n.publicUrl);
    r.optional(QStringLiteral("workspacePublicUrl"), n.workspacePublicUrl);
    r.required(QStringLiteral("fixed"), n.fixed);
    // The key may be absent, but a Tailscale record that is present and lacks a required key fails
    // the whole NetworkInfo.
    r.optional(QStringLiteral("tailscale"), n.tailscale);
    return r.finish(std::move(n));
}

QJsonObject NetworkInfo::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("publicUrl"), publicUrl)
        .put(QStringLiteral("workspacePublicUrl"), workspacePublicUrl)
        .put(QStringLiteral("fixed"), fixed)
        .put(QStringLiteral("tailscale"), tailscale);
}

} // namespace ostrel
