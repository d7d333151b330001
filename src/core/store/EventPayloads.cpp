/*
 * Decodes event payloads from JSON. Each fromJson opens an ObjectReader on the value, reads the
 * keys into a fresh record and passes that record to finish, which gives the outcome. What the
 * single reads return is not looked at, so a bad key shows up only in the result of finish, and a
 * record must not be used before that.
 */
#include "store/EventPayloads.h"

namespace ostrel {

namespace {
// Shared by several decoders, so these keys are spelled in one place.
const QString kId = QStringLiteral("id");
const QString kAgentId = QStringLiteral("agentId");
} // namespace

json::Decoded<AgentRef> AgentRef::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    AgentRef out;
    r.required(kId, out.id);
    return r.finish(std::move(out));
}

json::Decoded<Order> Order::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    Order out;
    r.required(QStringLiteral("ids"), out.ids);
    return r.finish(std::move(out));
}

json::Decoded<Lead> Lead::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    Lead out;
    // Read as optional, unlike the other keys here, because a payload without it is a valid way to
    // say that nobody leads.
    r.optional(QStringLiteral("leadAgentId"), out.leadAgentId);
    return r.finish(std::move(out));
}

json::Decoded<Delta> Delta::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    Delta out;
    r.required(kId, out.id);
    r.required(kAgentId, out.agentId);
    r.required(QStringLiteral("delta"), out.delta);
    return r.finish(std::move(out));
}

json::Decoded<Step> Step::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    Step out;
    r.required(kId, out.id);
    r.required(kAgentId, out.agentId);
    // A nested record, read through the same call as the plain strings, so its failure also fails
    // the whole event.
    r.required(QStringLiteral("activity"), out.activity);
    return r.finish(std::move(out));
}

json::Decoded<PartChange> PartChange::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    PartChange out;
    r.required(kId, out.id);
    r.required(kAgentId, out.agentId);
    r.required(QStringLiteral("part"), out.part);
    return r.finish(std::move(out));
}

json::Decoded<Removed> Removed::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    Removed out;
    // Both ids are required: one names the message, the other the agent whose chat holds it.
    r.required(kId, out.id);
    r.required(kAgentId, out.agentId);
    return r.finish(std::move(out));
}

json::Decoded<Cleared> Cleared::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    Cleared out;
    r.required(kAgentId, out.agentId);
    return r.finish(std::move(out));
}

json::Decoded<Ended> Ended::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    Ended out;
    r.required(kId, out.id);
    return r.finish(std::move(out));
}

} // namespace ostrel
