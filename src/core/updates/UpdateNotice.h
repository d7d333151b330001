#pragma once
// Which update the rail's pill announces, at most one: a newer version of
// this app first, else a newer version of the server on screen; and the
// words of its title and sentence. Pure; any thread.

#include <optional>

#include <QString>

namespace ostrel {

struct UpdateInfo;

struct UpdateNotice {
    enum class Target { app, server };

    Target target = Target::app;
    std::optional<QString> name; // the server's computer or environment; server notices only
    QString version;

    // What the rail knows when it chooses.
    struct Inputs {
        std::optional<QString> appVersion;          // the app update found, if any
        const UpdateInfo* serverUpdate = nullptr;   // the store's update record, if any
        std::optional<QString> serverMachine;
        std::optional<QString> dismissedServer;
        std::optional<QString> environmentName;
        bool skipServer = false;
        QString dismissedApp; // empty while nothing was dismissed
    };

    static std::optional<UpdateNotice> choose(const Inputs& inputs);
    // The full sentence, for the help text and the accessible name.
    QString composeText() const;
    // The short title of an app notice: "Update · v1.4".
    QString composeTitle() const;

    bool operator==(const UpdateNotice&) const = default;
};

} // namespace ostrel
