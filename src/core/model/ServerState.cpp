/*
 * Converts the server's JSON reports to plain values and back. Each fromJson fills a local value
 * through one ObjectReader and passes it to finish, which produces the Decoded result. Each toJson
 * writes the same keys by hand, so a key added or renamed on one side must be changed on the
 * other. AppInfo is the outer document; the UpdateInfo and Installed values it holds keep their
 * own rules about which keys may be absent.
 */
#include "model/ServerState.h"

namespace ostrel {

json::Decoded<UpdateInfo> UpdateInfo::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    UpdateInfo u;
    r.required(QStringLiteral("current"), u.current);
    // An absent channel reads as stable, yet toJson writes it out, so a document without the key
    // gains it on the way back.
    r.defaulted(QStringLiteral("channel"), u.channel, UpdateChannel::stable);
    r.optional(QStringLiteral("latest"), u.latest);
    // Optional rather than defaulted like channel, so an absent value stays distinct from stable.
    r.optional(QStringLiteral("latestChannel"), u.latestChannel);
    r.required(QStringLiteral("available"), u.available);
    r.optional(QStringLiteral("publishedAt"), u.publishedAt);
    r.optional(QStringLiteral("notesUrl"), u.notesUrl);
    r.optional(QStringLiteral("downloadUrl"), u.downloadUrl);
    r.optional(QStringLiteral("checkedAt"), u.checkedAt);
    return r.finish(std::move(u));
}

QJsonObject UpdateInfo::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("current"), current)
        .put(QStringLiteral("channel"), channel)
        .put(QStringLiteral("latest"), latest)
        .put(QStringLiteral("latestChannel"), latestChannel)
        .put(QStringLiteral("available"), available)
        .put(QStringLiteral("publishedAt"), publishedAt)
        .put(QStringLiteral("notesUrl"), notesUrl)
        .put(QStringLiteral("downloadUrl"), downloadUrl)
        .put(QStringLiteral("checkedAt"), checkedAt);
}

json::Decoded<Installed> Installed::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    Installed i;
    // Each flag falls back to false on its own: {"codex": true} gives codex true and the other
    // four false.
    r.defaulted(QStringLiteral("claude"), i.claude, false);
    r.defaulted(QStringLiteral("codex"), i.codex, false);
    r.defaulted(QStringLiteral("antigravity"), i.antigravity, false);
    r.defaulted(QStringLiteral("hermes"), i.hermes, false);
    r.defaulted(QStringLiteral("cursor"), i.cursor, false);
    return r.finish(std::move(i));
}

QJsonObject Installed::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("claude"), claude)
        .put(QStringLiteral("codex"), codex)
        .put(QStringLiteral("antigravity"), antigravity)
        .put(QStringLiteral("hermes"), hermes)
        .put(QStringLiteral("cursor"), cursor);
}

json::Decoded<AppInfo> AppInfo::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    AppInfo a;
    r.required(QStringLiteral("agents"), a.agents);
    r.optional(QStringLiteral("leadAgentId"), a.leadAgentId);
    r.required(QStringLiteral("settings"), a.settings);
    r.optional(QStringLiteral("version"), a.version);
    r.optional(QStringLiteral("build"), a.build);
    r.optional(QStringLiteral("machine"), a.machine);
    // This flag and the next two have three states: when the server sends nothing they stay empty,
    // which is not the same as false.
    r.optional(QStringLiteral("local"), a.local);
    r.optional(QStringLiteral("filePreviews"), a.filePreviews);
    r.optional(QStringLiteral("service"), a.service);
    // May be missing, but once present it needs UpdateInfo's own required keys, current and
    // available.
    r.optional(QStringLiteral("update"), a.update);
    r.required(QStringLiteral("workspace"), a.workspace);
    // The object itself is required, even though each flag in it has a default.
    r.required(QStringLiteral("installed"), a.installed);
    return r.finish(std::move(a));
}

QJsonObject AppInfo::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("agents"), agents)
        .put(QStringLiteral("leadAgentId"), leadAgentId)
        .put(QStringLiteral("settings"), settings)
        .put(QStringLiteral("version"), version)
        .put(QStringLiteral("build"), build)
        .put(QStringLiteral("machine"), machine)
        .put(QStringLiteral("local"), local)
        .put(QStringLiteral("filePreviews"), filePreviews)
        .put(QStringLiteral("service"), service)
        .put(QStringLiteral("update"), update)
        .put(QStringLiteral("workspace"), workspace)
        .put(QStringLiteral("installed"), installed);
}

json::Decoded<ServerNotice> ServerNotice::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    ServerNotice n;
    r.required(QStringLiteral("title"), n.title);
    r.required(QStringLiteral("body"), n.body);
    // Kept as plain text, so a kind this code has no name for still decodes.
    r.required(QStringLiteral("kind"), n.kind);
    // The three ids are read independently; nothing here ties one to another or to the kind.
    r.optional(QStringLiteral("agentId"), n.agentId);
    r.optional(QStringLiteral("messageId"), n.messageId);
    r.optional(QStringLiteral("promptId"), n.promptId);
    return r.finish(std::move(n));
}

QJsonObject ServerNotice::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("title"), title)
        .put(QStringLiteral("body"), body)
        .put(QStringLiteral("kind"), kind)
        .put(QStringLiteral("agentId"), agentId)
        .put(QStringLiteral("messageId"), messageId)
        .put(QStringLiteral("promptId"), promptId);
}

} // namespace ostrel
