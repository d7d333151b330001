// The agent endpoints of OstrelClient.

#include "api/OstrelClient.h"

namespace ostrel {

namespace {

// The answer to a runtime read; a missing or null runtime is no failure.
struct RuntimeAnswer {
    std::optional<RuntimeVersion> runtime;

    static json::Decoded<RuntimeAnswer> fromJson(const QJsonValue& value)
    {
        json::ObjectReader r(value);
        RuntimeAnswer out;
        r.optional(QStringLiteral("runtime"), out.runtime);
        return r.finish(std::move(out));
    }
};

} // namespace

ApiTask<NewAgent> OstrelClient::createAgent(AgentDraft draft) const
{
    // Not a coroutine itself: the request is complete before send takes it by value, so the draft
    // may go away when this returns.
    return send<NewAgent>(ApiRequest::json("POST", QStringLiteral("/agents"), draft.toJson()));
}

ApiTask<Agent> OstrelClient::updateAgent(QString agentId, AgentDraft draft) const
{
    auto path = apiPath(u"/agents/%1", {agentId});
    if (!path)
        co_return path.error();
    // Only the name and the config are in the body, so the draft's other fields have no effect
    // here. It is a named local because of the g++ 12 trap described in the header.
    const QJsonObject patch{{QStringLiteral("name"), draft.name}, {QStringLiteral("config"), draft.config.toJson()}};
    co_return co_await send<Agent>(ApiRequest::json("PATCH", *path, patch));
}

ApiTask<Agent> OstrelClient::setLookAccess(QString agentId, LookAccess access) const
{
    auto path = apiPath(u"/agents/%1/look", {agentId});
    if (!path)
        co_return path.error();
    const QJsonObject body{{QStringLiteral("access"), json::enumText(access)}};
    co_return co_await sendJSON<Agent>("PUT", *path, body);
}

ApiTask<Ignored> OstrelClient::deleteAgent(QString agentId) const
{
    auto path = apiPath(u"/agents/%1", {agentId});
    if (!path)
        co_return path.error();
    co_return co_await send<Ignored>(ApiRequest::remove(*path));
}

ApiTask<CheckResult> OstrelClient::fetchModels(QString agentId) const
{
    auto path = apiPath(u"/agents/%1/models", {agentId});
    if (!path)
        co_return path.error();
    co_return co_await send<CheckResult>(ApiRequest::get(*path));
}

ApiTask<std::optional<RuntimeVersion>> OstrelClient::fetchRuntime(QString agentId, bool refresh) const
{
    auto path = apiPath(u"/agents/%1/runtime", {agentId});
    if (!path)
        co_return path.error();
    // Added after apiPath has encoded the id, so this "?" stays a real query separator:
    // "/agents/a1/runtime?refresh=1".
    if (refresh)
        *path += QStringLiteral("?refresh=1");
    // The wrapper keeps two outcomes apart: a failed request gives an error, while a good reply
    // without a runtime gives a success that holds none.
    auto answer = co_await send<RuntimeAnswer>(ApiRequest::get(*path));
    if (!answer)
        co_return answer.error();
    co_return std::move(answer->runtime);
}

ApiTask<RuntimeUpdate> OstrelClient::updateRuntime(QString agentId) const
{
    auto path = apiPath(u"/agents/%1/runtime/update", {agentId});
    if (!path)
        co_return path.error();
    // The empty braces make an empty JSON object, so the request still has a JSON body.
    co_return co_await sendJSON<RuntimeUpdate>("POST", *path, {});
}

ApiTask<Ignored> OstrelClient::orderAgents(QList<QString> ids) const
{
    // The order of the list is the order sent. The braced body is fine here because there is no
    // co_await in this expression.
    return sendJSON<Ignored>("POST", QStringLiteral("/agents/order"),
                             QJsonObject{{QStringLiteral("ids"), json::write(ids)}});
}

ApiTask<Ignored> OstrelClient::setLeadAgent(QString agentId) const
{
    // The id travels in the body and does not pass through apiPath, so the checks on path ids do
    // not apply to it: an empty id is sent to the server.
    return sendJSON<Ignored>("POST", QStringLiteral("/lead"), QJsonObject{{QStringLiteral("agentId"), agentId}});
}

} // namespace ostrel
