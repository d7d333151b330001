/*
 * Answers what an agent's kind and settings allow, and converts agents to and from JSON.
 * Agent::fromJson reads an object key by key, with config, runsOn and context as nested records;
 * toJson writes the same keys, so a key added on one side belongs on the other too. canSendNow
 * combines a message's state with the agent's sendNow setting.
 */
#include "model/Agent.h"

#include "model/Message.h"

namespace ostrel {

bool listsModels(AgentKind kind)
{
    switch (kind) {
    case AgentKind::claudeCode:
    case AgentKind::codex:
    case AgentKind::openai:
    case AgentKind::acp:
        return true;
    case AgentKind::command:
    case AgentKind::mcp:
        return false;
    }
    // Reached only by a value outside the enumerators. With no default in the switch, a compiler
    // can warn when a new kind is left out.
    return false;
}

// Not the same set as listsModels: openai has models but no runtime, command a runtime but no
// models.
bool hasRuntime(AgentKind kind)
{
    switch (kind) {
    case AgentKind::claudeCode:
    case AgentKind::codex:
    case AgentKind::command:
    case AgentKind::acp:
        return true;
    case AgentKind::openai:
    case AgentKind::mcp:
        return false;
    }
    return false;
}

// Differs from hasRuntime in command alone, which has a runtime but is no coding agent; openai and
// mcp are false in both.
bool isCodingAgent(AgentKind kind)
{
    switch (kind) {
    case AgentKind::claudeCode:
    case AgentKind::codex:
    case AgentKind::acp:
        return true;
    case AgentKind::openai:
    case AgentKind::command:
    case AgentKind::mcp:
        return false;
    }
    return false;
}

json::Decoded<SendNow> json::Codec<SendNow>::read(const QJsonValue& v)
{
    // The type test comes first because toString turns a value that is not a string into an empty
    // one, which would then pass as none.
    if (!v.isString())
        return wrongType("text", v);
    const QString text = v.toString();
    if (text == u"all")
        return SendNow::all;
    if (text == u"text")
        return SendNow::text;
    return SendNow::none;
}

LookAccess AgentConfig::lookAccess() const
{
    // An empty optional differs from true, so a missing look counts as off. lookHealth matters
    // only once look is true: alone it grants nothing.
    if (look != true)
        return LookAccess::off;
    return lookHealth == true ? LookAccess::health : LookAccess::workspace;
}

json::Decoded<AgentConfig> AgentConfig::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    AgentConfig c;
    r.optional(QStringLiteral("model"), c.model);
    r.optional(QStringLiteral("modelLabel"), c.modelLabel);
    r.optional(QStringLiteral("effort"), c.effort);
    r.optional(QStringLiteral("baseUrl"), c.baseUrl);
    r.optional(QStringLiteral("tools"), c.tools);
    r.optional(QStringLiteral("command"), c.command);
    r.optional(QStringLiteral("shell"), c.shell);
    r.optional(QStringLiteral("webhookUrl"), c.webhookUrl);
    r.optional(QStringLiteral("health"), c.health);
    r.optional(QStringLiteral("look"), c.look);
    r.optional(QStringLiteral("lookHealth"), c.lookHealth);
    r.optional(QStringLiteral("apiKeySet"), c.apiKeySet);
    r.optional(QStringLiteral("webhookKeySet"), c.webhookKeySet);
    return r.finish(std::move(c));
}

QJsonObject AgentConfig::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("model"), model)
        .put(QStringLiteral("modelLabel"), modelLabel)
        .put(QStringLiteral("effort"), effort)
        .put(QStringLiteral("baseUrl"), baseUrl)
        .put(QStringLiteral("tools"), tools)
        .put(QStringLiteral("command"), command)
        .put(QStringLiteral("shell"), shell)
        .put(QStringLiteral("webhookUrl"), webhookUrl)
        .put(QStringLiteral("health"), health)
        .put(QStringLiteral("look"), look)
        .put(QStringLiteral("lookHealth"), lookHealth)
        .put(QStringLiteral("apiKeySet"), apiKeySet)
        .put(QStringLiteral("webhookKeySet"), webhookKeySet);
}

json::Decoded<RunsOn> RunsOn::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    RunsOn o;
    r.optional(QStringLiteral("harness"), o.harness);
    r.optional(QStringLiteral("model"), o.model);
    r.optional(QStringLiteral("effort"), o.effort);
    r.optional(QStringLiteral("app"), o.app);
    r.optional(QStringLiteral("detail"), o.detail);
    return r.finish(std::move(o));
}

QJsonObject RunsOn::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("harness"), harness)
        .put(QStringLiteral("model"), model)
        .put(QStringLiteral("effort"), effort)
        .put(QStringLiteral("app"), app)
        .put(QStringLiteral("detail"), detail);
}

json::Decoded<ContextUse> ContextUse::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    ContextUse c;
    // A reading needs its count and its time; only the window size may be missing.
    r.required(QStringLiteral("used"), c.used);
    r.optional(QStringLiteral("window"), c.window);
    r.required(QStringLiteral("at"), c.at);
    return r.finish(std::move(c));
}

QJsonObject ContextUse::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("used"), used)
        .put(QStringLiteral("window"), window)
        .put(QStringLiteral("at"), at);
}

json::Decoded<Agent> Agent::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    Agent a;
    r.required(QStringLiteral("id"), a.id);
    r.required(QStringLiteral("name"), a.name);
    r.required(QStringLiteral("kind"), a.kind);
    // config and runsOn must be present though every key inside them is optional. context may be
    // absent, but once there it needs `used` and `at`.
    r.required(QStringLiteral("config"), a.config);
    r.required(QStringLiteral("color"), a.color);
    r.required(QStringLiteral("busy"), a.busy);
    r.optional(QStringLiteral("steers"), a.steers);
    // Goes through the tolerant codec above: an unknown text such as "later" is stored as none, so
    // toJson cannot give the original back.
    r.optional(QStringLiteral("sendNow"), a.sendNow);
    r.required(QStringLiteral("state"), a.state);
    r.optional(QStringLiteral("mcpUrl"), a.mcpUrl);
    r.required(QStringLiteral("runsOn"), a.runsOn);
    r.optional(QStringLiteral("context"), a.context);
    r.required(QStringLiteral("createdAt"), a.createdAt);
    return r.finish(std::move(a));
}

QJsonObject Agent::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("id"), id)
        .put(QStringLiteral("name"), name)
        .put(QStringLiteral("kind"), kind)
        .put(QStringLiteral("config"), config)
        .put(QStringLiteral("color"), color)
        .put(QStringLiteral("busy"), busy)
        .put(QStringLiteral("steers"), steers)
        .put(QStringLiteral("sendNow"), sendNow)
        .put(QStringLiteral("state"), state)
        .put(QStringLiteral("mcpUrl"), mcpUrl)
        .put(QStringLiteral("runsOn"), runsOn)
        .put(QStringLiteral("context"), context)
        .put(QStringLiteral("createdAt"), createdAt);
}

bool canSendNow(const Message& message, const Agent& agent)
{
    // Only a user's message that is still queued qualifies, whatever the agent allows.
    if (message.role != MessageRole::user || message.status != MessageStatus::queued)
        return false;
    // A missing sendNow is taken as none. Under text, a queued message with one attachment is
    // refused and one without attachments passes.
    switch (agent.sendNow.value_or(SendNow::none)) {
    case SendNow::all:
        return true;
    case SendNow::text:
        return message.attachments.isEmpty();
    case SendNow::none:
        return false;
    }
    return false;
}

} // namespace ostrel
