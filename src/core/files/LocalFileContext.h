#pragma once
// What the window knows about files for the environment on screen: whether
// its server runs on this computer, where its Workspace folder lies here,
// the server's checker of relative paths when only the server can look, and
// the environment's name for menu headers. Plain value; main thread (the
// checker is a main-thread object).

#include <optional>

#include <QPointer>
#include <QString>

#include "files/RelativeFiles.h"

namespace ostrel {

struct LocalFileContext {
    bool isLocal = false;
    std::optional<QString> workspaceFolder;
    QPointer<RelativeFiles> relative;
    QString environmentName = QStringLiteral("that computer");

    // Relative paths go to the server: no folder here, but a checker.
    bool asksServer() const { return !workspaceFolder && relative; }

    bool operator==(const LocalFileContext& other) const
    {
        return isLocal == other.isLocal && workspaceFolder == other.workspaceFolder
            && relative.data() == other.relative.data() && environmentName == other.environmentName;
    }
};

} // namespace ostrel
