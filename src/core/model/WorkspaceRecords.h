#pragma once
// What the server reports about its Workspace: where its pages are, the state
// of its backend, its versions and its logs. Decoded strictly: a backend
// state or a field that does not read fails the record and whatever holds it.
// Plain values; written back only for fixtures and fakes.

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "common/Json.h"

namespace ostrel {

// The state of the Workspace's backend, a server program the agents may add.
struct BackendStatus {
    Q_GADGET
    QML_VALUE_TYPE(backendStatus)
    Q_PROPERTY(BackendStatus::State state MEMBER state)
    Q_PROPERTY(std::optional<QString> entry MEMBER entry)

public:
    // `absent` travels as "none"; the word "absent" itself is not accepted.
    enum class State { absent, starting, running, down };
    Q_ENUM(State)

    State state = State::absent;
    std::optional<QString> entry; // the backend's entry file

    static json::Decoded<BackendStatus> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const BackendStatus&) const = default;
};

template <>
struct json::EnumTable<BackendStatus::State> {
    static constexpr std::array entries{
        std::pair{BackendStatus::State::absent, std::string_view("none")},
        std::pair{BackendStatus::State::starting, std::string_view("starting")},
        std::pair{BackendStatus::State::running, std::string_view("running")},
        std::pair{BackendStatus::State::down, std::string_view("down")},
    };
};

// The server's Workspace.
struct WorkspaceInfo {
    Q_GADGET
    QML_VALUE_TYPE(workspaceInfo)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(std::optional<QString> folder MEMBER folder)
    Q_PROPERTY(ostrel::BackendStatus backend MEMBER backend)

public:
    QString url;                   // the pages the Workspace pane loads
    std::optional<QString> folder; // on the server's computer
    BackendStatus backend;

    static json::Decoded<WorkspaceInfo> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const WorkspaceInfo&) const = default;
};

// An error a Workspace page reported; `WorkspaceLogs::PageError`.
struct WorkspacePageError {
    Q_GADGET
    QML_VALUE_TYPE(workspacePageError)
    Q_PROPERTY(QString at MEMBER at)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(std::optional<QString> source MEMBER source)
    Q_PROPERTY(std::optional<QString> page MEMBER page)

public:
    QString at; // as the server words it
    QString message;
    std::optional<QString> source; // where in the page's code
    std::optional<QString> page;   // the frame that reported it

    static json::Decoded<WorkspacePageError> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const WorkspacePageError&) const = default;
};

// The backend's output and the pages' errors.
struct WorkspaceLogs {
    Q_GADGET
    QML_VALUE_TYPE(workspaceLogs)
    Q_PROPERTY(ostrel::BackendStatus backend MEMBER backend)
    Q_PROPERTY(QList<QString> logs MEMBER logs)
    Q_PROPERTY(QList<WorkspacePageError> pageErrors MEMBER pageErrors)

public:
    using PageError = WorkspacePageError;

    BackendStatus backend;
    QList<QString> logs; // lines of the backend's output
    QList<PageError> pageErrors;

    static json::Decoded<WorkspaceLogs> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};

// A file a version changed; `Commit::File`.
struct CommitFile {
    Q_GADGET
    QML_VALUE_TYPE(commitFile)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(QString path MEMBER path)
    Q_PROPERTY(CommitFile::Change change READ change)

public:
    enum class Change { added, removed, renamed, modified };
    Q_ENUM(Change)

    QString status; // "A", "D", "R"; anything else is a change of content
    QString path;

    Change change() const;

    static json::Decoded<CommitFile> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const CommitFile&) const = default;
};

// One version of the Workspace, identified by its hash.
struct Commit {
    Q_GADGET
    QML_VALUE_TYPE(commit)
    Q_PROPERTY(QString hash MEMBER hash)
    Q_PROPERTY(QString author MEMBER author)
    Q_PROPERTY(QString date MEMBER date)
    Q_PROPERTY(QString subject MEMBER subject)
    Q_PROPERTY(QList<CommitFile> files MEMBER files)

public:
    using File = CommitFile;

    QString hash;
    QString author;
    QString date; // as the server words it
    QString subject;
    QList<File> files;

    static json::Decoded<Commit> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const Commit&) const = default;
};

} // namespace ostrel
