#pragma once
// An agent as the server reports it, with the records it is made of: its
// kind, state, settings, what it runs on and the last reading of its context.
//
// Plain values, copied freely, compared field by field; no threads, files or
// network. Decoding is strict except for `sendNow`, whose text is read
// tolerantly. Agents are only read from the server; writing exists for
// fixtures and fakes (the app changes an agent by sending an `AgentDraft`).

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "common/Json.h"

namespace ostrel {

struct Message;

enum class AgentKind {
    claudeCode, // "claude-code"
    codex,
    openai, // a model behind an OpenAI-compatible API
    command, // any terminal command
    acp,    // an Agent Client Protocol agent started by a command
    mcp,    // an external app connected as an MCP connector
};

template <>
struct json::EnumTable<AgentKind> {
    static constexpr std::array entries{
        std::pair{AgentKind::claudeCode, std::string_view("claude-code")},
        std::pair{AgentKind::codex, std::string_view("codex")},
        std::pair{AgentKind::openai, std::string_view("openai")},
        std::pair{AgentKind::command, std::string_view("command")},
        std::pair{AgentKind::acp, std::string_view("acp")},
        std::pair{AgentKind::mcp, std::string_view("mcp")},
    };
};

// The editor asks the server for models only for kinds that list them.
bool listsModels(AgentKind kind);
// The editor shows the runtime's version and its update only for these kinds.
bool hasRuntime(AgentKind kind);
// Command-line coding agents: full access switch, queueing, context wording.
bool isCodingAgent(AgentKind kind);

enum class AgentState {
    idle,
    working, // working on a reply
    asking,  // waiting for the user's decision
    waiting, // a message waits for the agent
    error,   // the last reply failed
};

template <>
struct json::EnumTable<AgentState> {
    static constexpr std::array entries{
        std::pair{AgentState::idle, std::string_view("idle")},
        std::pair{AgentState::working, std::string_view("working")},
        std::pair{AgentState::asking, std::string_view("asking")},
        std::pair{AgentState::waiting, std::string_view("waiting")},
        std::pair{AgentState::error, std::string_view("error")},
    };
};

// Which queued user messages may be pushed into the agent's running work.
enum class SendNow {
    all,  // any
    text, // only those without attachments
    none, // never
};

template <>
struct json::EnumTable<SendNow> {
    static constexpr std::array entries{
        std::pair{SendNow::all, std::string_view("all")},
        std::pair{SendNow::text, std::string_view("text")},
        std::pair{SendNow::none, std::string_view("none")},
    };
};

// Read tolerantly: any text other than "all" and "text" means none, so a
// newer server's setting never breaks the agent. A value that is not text
// still fails.
template <>
struct json::Codec<SendNow> {
    static Decoded<SendNow> read(const QJsonValue& v);
    static QJsonValue write(SendNow s) { return enumText(s); }
};

// What an agent may look at.
enum class LookAccess {
    off,       // no looks
    workspace, // pictures of the Workspace
    health,    // pictures that include the Health space
};

template <>
struct json::EnumTable<LookAccess> {
    static constexpr std::array entries{
        std::pair{LookAccess::off, std::string_view("off")},
        std::pair{LookAccess::workspace, std::string_view("workspace")},
        std::pair{LookAccess::health, std::string_view("health")},
    };
};

// An agent's settings as the server reports them. Every key is optional.
// The keys themselves never come back: only whether the server holds one.
struct AgentConfig {
    Q_GADGET
    QML_VALUE_TYPE(agentConfig)
    Q_PROPERTY(std::optional<QString> model MEMBER model)
    Q_PROPERTY(std::optional<QString> modelLabel MEMBER modelLabel)
    Q_PROPERTY(std::optional<QString> effort MEMBER effort)
    Q_PROPERTY(std::optional<QString> baseUrl MEMBER baseUrl)
    Q_PROPERTY(std::optional<bool> tools MEMBER tools)
    Q_PROPERTY(std::optional<QString> command MEMBER command)
    Q_PROPERTY(std::optional<bool> shell MEMBER shell)
    Q_PROPERTY(std::optional<QString> webhookUrl MEMBER webhookUrl)
    Q_PROPERTY(std::optional<bool> health MEMBER health)
    Q_PROPERTY(std::optional<bool> look MEMBER look)
    Q_PROPERTY(std::optional<bool> lookHealth MEMBER lookHealth)
    Q_PROPERTY(std::optional<bool> apiKeySet MEMBER apiKeySet)
    Q_PROPERTY(std::optional<bool> webhookKeySet MEMBER webhookKeySet)

public:
    std::optional<QString> model;      // model id
    std::optional<QString> modelLabel; // its display label
    std::optional<QString> effort;     // raw reasoning effort, e.g. "xhigh"; none is the default
    std::optional<QString> baseUrl;    // openai: the API's address
    std::optional<bool> tools;         // openai: the model gets the Workspace tools
    std::optional<QString> command;    // command: its command line; acp: what starts its server
    std::optional<bool> shell;         // coding agents: full access
    std::optional<QString> webhookUrl; // mcp: called whenever a message waits for the app
    std::optional<bool> health;        // may read the Apple Health data
    std::optional<bool> look;
    std::optional<bool> lookHealth;
    std::optional<bool> apiKeySet;
    std::optional<bool> webhookKeySet;

    // The look access these settings grant.
    LookAccess lookAccess() const;

    static json::Decoded<AgentConfig> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const AgentConfig&) const = default;
};

// What an agent runs on, as texts the server composes. Every key is optional.
struct RunsOn {
    Q_GADGET
    QML_VALUE_TYPE(runsOn)
    Q_PROPERTY(std::optional<QString> harness MEMBER harness)
    Q_PROPERTY(std::optional<QString> model MEMBER model)
    Q_PROPERTY(std::optional<QString> effort MEMBER effort)
    Q_PROPERTY(std::optional<QString> app MEMBER app)
    Q_PROPERTY(std::optional<QString> detail MEMBER detail)

public:
    std::optional<QString> harness; // the program that hosts a coding agent
    std::optional<QString> model;   // may hold several items joined by " · "
    std::optional<QString> effort;  // raw text, e.g. "xhigh"
    std::optional<QString> app;     // mcp: the external app's name
    std::optional<QString> detail;

    static json::Decoded<RunsOn> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const RunsOn&) const = default;
};

// The last reading of how much of its context an agent's session uses.
struct ContextUse {
    Q_GADGET
    QML_VALUE_TYPE(contextUse)
    Q_PROPERTY(qint64 used MEMBER used)
    Q_PROPERTY(std::optional<qint64> window MEMBER window)
    Q_PROPERTY(QString at MEMBER at)

public:
    qint64 used = 0;              // tokens the session holds
    std::optional<qint64> window; // context window in tokens; none when unknown
    QString at;                   // when the reading was taken, as the server wrote it

    static json::Decoded<ContextUse> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const ContextUse&) const = default;
};

struct Agent {
    Q_GADGET
    QML_VALUE_TYPE(agent)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(ostrel::AgentKind kind MEMBER kind)
    Q_PROPERTY(ostrel::AgentConfig config MEMBER config)
    Q_PROPERTY(QString color MEMBER color)
    Q_PROPERTY(bool busy MEMBER busy)
    Q_PROPERTY(std::optional<bool> steers MEMBER steers)
    Q_PROPERTY(std::optional<ostrel::SendNow> sendNow MEMBER sendNow)
    Q_PROPERTY(ostrel::AgentState state MEMBER state)
    Q_PROPERTY(std::optional<QString> mcpUrl MEMBER mcpUrl)
    Q_PROPERTY(ostrel::RunsOn runsOn MEMBER runsOn)
    Q_PROPERTY(std::optional<ostrel::ContextUse> context MEMBER context)
    Q_PROPERTY(QString createdAt MEMBER createdAt)

public:
    QString id;
    QString name;
    AgentKind kind = AgentKind::claudeCode;
    AgentConfig config;
    QString color; // six hex digits, optionally after "#"
    bool busy = false; // running a reply; the composer offers to stop it
    std::optional<bool> steers;
    std::optional<SendNow> sendNow; // none behaves like SendNow::none
    AgentState state = AgentState::idle;
    std::optional<QString> mcpUrl; // mcp: the connector address; the server may withhold it
    RunsOn runsOn;
    std::optional<ContextUse> context;
    QString createdAt; // ISO-8601

    static json::Decoded<Agent> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const Agent&) const = default;
};

// Whether a queued user message of `agent`'s chat may be pushed into the
// agent's running work now.
bool canSendNow(const Message& message, const Agent& agent);

} // namespace ostrel
