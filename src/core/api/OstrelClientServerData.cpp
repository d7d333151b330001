// The endpoints of OstrelClient behind the server pages: storage, secrets,
// usage, Health data, push, network addresses, presence and server updates.
// Secret values and the push key travel only in their request bodies; the
// client keeps none of them.

#include "api/OstrelClient.h"

namespace ostrel {

ApiTask<StorageInfo> OstrelClient::fetchStorage(qint64 days) const
{
    // The number goes into the query as given, for example "/storage?days=30"; no range is checked
    // here, so zero and negative values are sent too.
    return send<StorageInfo>(ApiRequest::get(QStringLiteral("/storage?days=%1").arg(days)));
}

ApiTask<PruneResult> OstrelClient::pruneStorage(qint64 days) const
{
    // Here days goes in the JSON body as a number, while the read above puts it in the query. The
    // caller should pass the same value to both if the figures shown are to match what is pruned.
    return sendJSON<PruneResult>("POST", QStringLiteral("/storage/prune"), QJsonObject{{QStringLiteral("days"), days}});
}

ApiTask<QList<SecretInfo>> OstrelClient::fetchSecrets() const
{
    // The list comes wrapped under "secrets" and is unwrapped before it is returned.
    auto reply = co_await send<ReplyWith<"secrets", QList<SecretInfo>>>(ApiRequest::get(QStringLiteral("/secrets")));
    if (!reply)
        co_return reply.error();
    co_return std::move(reply->value);
}

ApiTask<SecretInfo> OstrelClient::saveSecret(QString name, QString value, std::optional<QString> description) const
{
    // Saving and deleting share secretPath, so the same name leads to the same address in both. A
    // "/" in a name is encoded, so "a/b" stays one segment, "a%2Fb".
    auto path = secretPath(name);
    if (!path)
        co_return path.error();
    // put leaves out an absent description, unlike putOrNull in setNetwork, where an absent value
    // is written as null. Swapping the two would change what the server keeps.
    const QJsonObject body =
        json::ObjectWriter().put(QStringLiteral("value"), value).put(QStringLiteral("description"), description);
    auto reply = co_await send<ReplyWith<"secret", SecretInfo>>(ApiRequest::json("PUT", *path, body));
    if (!reply)
        co_return reply.error();
    co_return std::move(reply->value);
}

ApiTask<Ignored> OstrelClient::deleteSecret(QString name) const
{
    auto path = secretPath(name);
    if (!path)
        co_return path.error();
    co_return co_await send<Ignored>(ApiRequest::remove(*path));
}

ApiTask<UsageReport> OstrelClient::fetchUsage(bool refresh) const
{
    // One of the two queries is always sent; a call without refresh uses "open=1", not a bare
    // path.
    return send<UsageReport>(ApiRequest::get(refresh ? QStringLiteral("/usage?refresh=1")
                                                     : QStringLiteral("/usage?open=1")));
}

ApiTask<HealthStatus> OstrelClient::fetchHealth() const
{
    return send<HealthStatus>(ApiRequest::get(QStringLiteral("/health")));
}

ApiTask<HealthStatus> OstrelClient::deleteHealthData() const
{
    // The reply is read as a HealthStatus, the same type fetchHealth gives, so the caller can show
    // the new state without a second request.
    return send<HealthStatus>(ApiRequest::remove(QStringLiteral("/health")));
}

ApiTask<PushStatus> OstrelClient::fetchPush() const
{
    return send<PushStatus>(ApiRequest::get(QStringLiteral("/push")));
}

ApiTask<PushStatus> OstrelClient::setPushPreviews(bool previews) const
{
    // PATCH names only the previews flag, so the push key is not part of this request; the key has
    // its own path.
    return sendJSON<PushStatus>("PATCH", QStringLiteral("/push"), QJsonObject{{QStringLiteral("previews"), previews}});
}

ApiTask<PushStatus> OstrelClient::setPushKey(QString keyId, QString teamId, QString key) const
{
    // The three values go together in one PUT, so changing one of them means passing the other two
    // again.
    return sendJSON<PushStatus>("PUT", QStringLiteral("/push/key"),
                                QJsonObject{{QStringLiteral("keyId"), keyId},
                                            {QStringLiteral("teamId"), teamId},
                                            {QStringLiteral("key"), key}});
}

ApiTask<PushStatus> OstrelClient::removePushKey() const
{
    // Like the other push changes, this gives a PushStatus that can replace the one the caller
    // holds.
    return send<PushStatus>(ApiRequest::remove(QStringLiteral("/push/key")));
}

ApiTask<PushStatus> OstrelClient::removePushDevice(QString deviceId) const
{
    // The device id is the only push value that goes into a path, so this is the one push call
    // that can fail before sending because of its argument.
    auto path = apiPath(u"/push/devices/%1", {deviceId});
    if (!path)
        co_return path.error();
    co_return co_await send<PushStatus>(ApiRequest::remove(*path));
}

ApiTask<PushTestReply> OstrelClient::sendTestPush() const
{
    return sendJSON<PushTestReply>("POST", QStringLiteral("/push/test"), {});
}

ApiTask<NetworkInfo> OstrelClient::fetchNetwork() const
{
    return send<NetworkInfo>(ApiRequest::get(QStringLiteral("/network")));
}

ApiTask<NetworkInfo> OstrelClient::setNetwork(std::optional<QString> publicUrl,
                                              std::optional<QString> workspacePublicUrl) const
{
    // Both keys are always in the body, so a caller changing one address must pass the other as
    // well or it is forgotten. With no public address and "w" for the Workspace the body is
    // {"publicUrl": null, "workspacePublicUrl": "w"}.
    const QJsonObject body = json::ObjectWriter()
                                 .putOrNull(QStringLiteral("publicUrl"), publicUrl)
                                 .putOrNull(QStringLiteral("workspacePublicUrl"), workspacePublicUrl);
    return sendJSON<NetworkInfo>("PUT", QStringLiteral("/network"), body);
}

ApiTask<Ignored> OstrelClient::reportPresence() const
{
    // The request has no details in its body: the call itself is the report.
    return sendJSON<Ignored>("POST", QStringLiteral("/presence"), {});
}

ApiTask<UpdateInfo> OstrelClient::checkServerUpdate() const
{
    // A POST with an empty object, although it reads like a fetch; the result comes back in the
    // same reply.
    return sendJSON<UpdateInfo>("POST", QStringLiteral("/updates/check"), {});
}

} // namespace ostrel
