#pragma once
// ProgramEntry: what the program does at start for its launch mode: run the
// full app, an empty test host, the refusal window, or end at once.
//
// Pure; main asks it once, before the application object exists.

#include <optional>

#include <QByteArray>
#include <QMap>
#include <QString>

#include "settings/LaunchGuard.h"

namespace ostrel {

struct ProgramEntry {
    enum class App { full, testHost, refusal, none };

    App app = App::full;
    std::optional<int> exitStatus; // end the process at once with this status
    QByteArray standardError;      // written, as one write, before anything else

    static constexpr int refusedUnderTestRunnerStatus = 78;

    // The marker of a process started by a test runner.
    static bool runsUnderTestRunner(const QMap<QString, QString>& environment);

    static ProgramEntry plan(const LaunchGuard::Mode& mode, bool underTestRunner);
};

} // namespace ostrel
