#pragma once
// What the window shows while an update check the user asked for runs: the
// step it is at, how much of the package has come, and, once it failed, why.
// Background checks stay silent. Pure; main thread or any.

#include <QString>

#include "updates/UpdateEngine.h"

namespace ostrel {

struct UpdateProgress {
    bool shown = false;
    QString text;
    // 0 to 1 while the package comes and its length is known; else -1.
    double fraction = -1;
    bool failed = false;
    // Which version comes in place of which, once the update is known
    // (see ThisComputerVersionDisplay); empty: no such line.
    QString versions;

    bool operator==(const UpdateProgress&) const = default;

    // `byUser`: the engine's current (or last) cycle is one the user asked
    // for; `versions`: the line of the update found, shown while it comes in.
    static UpdateProgress of(UpdateEngine::Stage stage, bool byUser, qint64 downloaded, qint64 length,
                             const QString& failure, const QString& versions = {});
};

} // namespace ostrel
