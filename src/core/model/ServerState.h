#pragma once
// The server's report of its own state: the state document read after every
// connection (agents, settings, version, Workspace, the agent programs found
// on its computer), its update state, and the notices it pushes for local
// notifications. Decoded strictly: one bad agent, channel or backend state
// fails the whole document. Plain values; written back only for fixtures and
// fakes.

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "common/Json.h"
#include "model/Agent.h"
#include "model/ServerSettings.h"
#include "model/WorkspaceRecords.h"

namespace ostrel {

// The server's own update state.
struct UpdateInfo {
    Q_GADGET
    QML_VALUE_TYPE(updateInfo)
    Q_PROPERTY(QString current MEMBER current)
    Q_PROPERTY(ostrel::UpdateChannel channel MEMBER channel)
    Q_PROPERTY(std::optional<QString> latest MEMBER latest)
    Q_PROPERTY(std::optional<ostrel::UpdateChannel> latestChannel MEMBER latestChannel)
    Q_PROPERTY(bool available MEMBER available)
    Q_PROPERTY(std::optional<QString> publishedAt MEMBER publishedAt)
    Q_PROPERTY(std::optional<QString> notesUrl MEMBER notesUrl)
    Q_PROPERTY(std::optional<QString> downloadUrl MEMBER downloadUrl)
    Q_PROPERTY(std::optional<QString> checkedAt MEMBER checkedAt)

public:
    QString current; // the version the server runs
    UpdateChannel channel = UpdateChannel::stable;
    std::optional<QString> latest; // the newest release on the feed
    std::optional<UpdateChannel> latestChannel;
    bool available = false; // the newest release is an update for this server
    std::optional<QString> publishedAt;
    std::optional<QString> notesUrl;
    std::optional<QString> downloadUrl;
    std::optional<QString> checkedAt; // ISO-8601

    static json::Decoded<UpdateInfo> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const UpdateInfo&) const = default;
};

// Which agent programs the server found on its computer; missing means not found.
struct Installed {
    Q_GADGET
    QML_VALUE_TYPE(installed)
    Q_PROPERTY(bool claude MEMBER claude)
    Q_PROPERTY(bool codex MEMBER codex)
    Q_PROPERTY(bool antigravity MEMBER antigravity)
    Q_PROPERTY(bool hermes MEMBER hermes)
    Q_PROPERTY(bool cursor MEMBER cursor)

public:
    bool claude = false;
    bool codex = false;
    bool antigravity = false;
    bool hermes = false;
    bool cursor = false;

    static json::Decoded<Installed> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const Installed&) const = default;
};

// The state document (GET /state).
struct AppInfo {
    Q_GADGET
    QML_VALUE_TYPE(appInfo)
    Q_PROPERTY(QList<Agent> agents MEMBER agents)
    Q_PROPERTY(std::optional<QString> leadAgentId MEMBER leadAgentId)
    Q_PROPERTY(ostrel::ServerSettings settings MEMBER settings)
    Q_PROPERTY(std::optional<QString> version MEMBER version)
    Q_PROPERTY(std::optional<QString> build MEMBER build)
    Q_PROPERTY(std::optional<QString> machine MEMBER machine)
    Q_PROPERTY(std::optional<bool> local MEMBER local)
    Q_PROPERTY(std::optional<bool> filePreviews MEMBER filePreviews)
    Q_PROPERTY(std::optional<bool> service MEMBER service)
    Q_PROPERTY(std::optional<ostrel::UpdateInfo> update MEMBER update)
    Q_PROPERTY(ostrel::WorkspaceInfo workspace MEMBER workspace)
    Q_PROPERTY(ostrel::Installed installed MEMBER installed)

public:
    QList<Agent> agents; // in the server's order
    std::optional<QString> leadAgentId;
    ServerSettings settings;
    std::optional<QString> version;
    std::optional<QString> build;   // absent for a server run from source
    std::optional<QString> machine; // the name of the server's computer
    // The server lets this app act on files of its computer that messages name.
    std::optional<bool> local;
    // The server can show pictures of files that messages name.
    std::optional<bool> filePreviews;
    // The server runs as an app's per-user service, so updating that app updates it.
    std::optional<bool> service;
    std::optional<UpdateInfo> update;
    WorkspaceInfo workspace;
    Installed installed;

    static json::Decoded<AppInfo> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};

// A notice the server pushes so the app can post a local notification.
struct ServerNotice {
    Q_GADGET
    QML_VALUE_TYPE(serverNotice)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString body MEMBER body)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(std::optional<QString> agentId MEMBER agentId)
    Q_PROPERTY(std::optional<QString> messageId MEMBER messageId)
    Q_PROPERTY(std::optional<QString> promptId MEMBER promptId)

public:
    QString title;
    QString body;
    QString kind; // as the server names it, e.g. "question"
    std::optional<QString> agentId;
    std::optional<QString> messageId;
    std::optional<QString> promptId;

    static json::Decoded<ServerNotice> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const ServerNotice&) const = default;
};

} // namespace ostrel
