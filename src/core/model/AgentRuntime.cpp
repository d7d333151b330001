/*
 * Decodes the agent editor's replies, following one pattern throughout: a reader wraps the JSON
 * value, each call fills one member of a local object, and finish turns that object into the
 * result. finish has to come last, because the object is moved into it.
 */
#include "model/AgentRuntime.h"

namespace ostrel {

json::Decoded<ModelOption> ModelOption::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    ModelOption m;
    r.required(QStringLiteral("id"), m.id);
    r.required(QStringLiteral("label"), m.label);
    r.optional(QStringLiteral("description"), m.description);
    r.optional(QStringLiteral("efforts"), m.efforts);
    return r.finish(std::move(m));
}

json::Decoded<CheckResult> CheckResult::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    CheckResult c;
    r.required(QStringLiteral("ok"), c.ok);
    r.required(QStringLiteral("detail"), c.detail);
    // Required whatever `ok` says, so a failed check must still carry a list, even an empty one.
    r.required(QStringLiteral("models"), c.models);
    return r.finish(std::move(c));
}

json::Decoded<RuntimeVersion> RuntimeVersion::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    RuntimeVersion v;
    r.required(QStringLiteral("name"), v.name);
    r.required(QStringLiteral("program"), v.program);
    r.optional(QStringLiteral("installed"), v.installed);
    r.optional(QStringLiteral("latest"), v.latest);
    // Taken from the server as its own flag, not worked out by comparing `installed` with
    // `latest`, either of which may be absent.
    r.required(QStringLiteral("available"), v.available);
    r.optional(QStringLiteral("updateCommand"), v.updateCommand);
    r.required(QStringLiteral("checkedAt"), v.checkedAt);
    r.optional(QStringLiteral("detail"), v.detail);
    return r.finish(std::move(v));
}

json::Decoded<RuntimeUpdate> RuntimeUpdate::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    RuntimeUpdate u;
    r.required(QStringLiteral("ok"), u.ok);
    r.required(QStringLiteral("output"), u.output);
    r.optional(QStringLiteral("runtime"), u.runtime);
    return r.finish(std::move(u));
}

} // namespace ostrel
