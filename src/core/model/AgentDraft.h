#pragma once
// What the app sends to create or change an agent. Encoded only, never read
// back. An absent setting is left out of the body, so a draft made from an
// agent carries no API key or webhook key until the user types one.

#include <optional>

#include <QJsonObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "common/Json.h"
#include "model/Agent.h"

namespace ostrel {

struct AgentDraft;

// An agent's settings as sent; `AgentDraft::Config` (moc cannot see nested
// gadgets). Look access and the "key is set" flags are not part of it: look
// access has its own request and the keys only travel towards the server.
struct AgentDraftConfig {
    Q_GADGET
    QML_VALUE_TYPE(agentDraftConfig)
    Q_PROPERTY(std::optional<QString> model MEMBER model)
    Q_PROPERTY(std::optional<QString> modelLabel MEMBER modelLabel)
    Q_PROPERTY(std::optional<QString> effort MEMBER effort)
    Q_PROPERTY(std::optional<QString> baseUrl MEMBER baseUrl)
    Q_PROPERTY(std::optional<QString> apiKey MEMBER apiKey)
    Q_PROPERTY(std::optional<bool> tools MEMBER tools)
    Q_PROPERTY(std::optional<QString> command MEMBER command)
    Q_PROPERTY(std::optional<bool> shell MEMBER shell)
    Q_PROPERTY(std::optional<QString> webhookUrl MEMBER webhookUrl)
    Q_PROPERTY(std::optional<QString> webhookKey MEMBER webhookKey)
    Q_PROPERTY(std::optional<bool> health MEMBER health)

public:
    std::optional<QString> model;
    std::optional<QString> modelLabel;
    std::optional<QString> effort;
    std::optional<QString> baseUrl;
    std::optional<QString> apiKey; // the key itself
    std::optional<bool> tools;
    std::optional<QString> command;
    std::optional<bool> shell;
    std::optional<QString> webhookUrl;
    std::optional<QString> webhookKey; // the key itself
    std::optional<bool> health;

    // The draft that edits `agent`: its name, kind and settings, without keys.
    static AgentDraft makeFromConfig(const Agent& agent);

    // Present keys only; a present empty text is still written.
    QJsonObject toJson() const;
    bool operator==(const AgentDraftConfig&) const = default;
};

struct AgentDraft {
    Q_GADGET
    QML_VALUE_TYPE(agentDraft)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(ostrel::AgentKind kind MEMBER kind)
    Q_PROPERTY(ostrel::AgentDraftConfig config MEMBER config)

public:
    using Config = AgentDraftConfig;

    QString name;
    AgentKind kind = AgentKind::claudeCode;
    Config config;

    QJsonObject toJson() const;
    // The editor compares drafts to tell whether the user changed anything.
    bool operator==(const AgentDraft&) const = default;
};

} // namespace ostrel
