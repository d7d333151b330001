/*
 * Copies a stored agent into a draft and encodes a draft as JSON for sending. Encoding runs in two
 * steps: the draft writes its name and kind, then nests the object its settings build for
 * themselves under "config".
 */
#include "model/AgentDraft.h"

namespace ostrel {

AgentDraft AgentDraftConfig::makeFromConfig(const Agent& agent)
{
    AgentDraft draft;
    draft.name = agent.name;
    draft.kind = agent.kind;
    const AgentConfig& c = agent.config;
    // Settings are copied one by one, so a new one must be added here as well as in toJson.
    // Missing here, it would be absent from every draft made from an agent; missing there, it
    // would never be sent.
    draft.config.model = c.model;
    draft.config.modelLabel = c.modelLabel;
    draft.config.effort = c.effort;
    draft.config.baseUrl = c.baseUrl;
    draft.config.tools = c.tools;
    draft.config.command = c.command;
    draft.config.shell = c.shell;
    draft.config.webhookUrl = c.webhookUrl;
    draft.config.health = c.health;
    return draft;
}

QJsonObject AgentDraftConfig::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("model"), model)
        .put(QStringLiteral("modelLabel"), modelLabel)
        .put(QStringLiteral("effort"), effort)
        .put(QStringLiteral("baseUrl"), baseUrl)
        .put(QStringLiteral("apiKey"), apiKey)
        .put(QStringLiteral("tools"), tools)
        .put(QStringLiteral("command"), command)
        .put(QStringLiteral("shell"), shell)
        .put(QStringLiteral("webhookUrl"), webhookUrl)
        .put(QStringLiteral("webhookKey"), webhookKey)
        .put(QStringLiteral("health"), health);
}

QJsonObject AgentDraft::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("name"), name)
        .put(QStringLiteral("kind"), kind)
        .put(QStringLiteral("config"), config.toJson());
}

} // namespace ostrel
