/*
 * Turns a launch mode into a plan of what to run, and looks for a test runner's marker in an
 * environment map; it starts and writes nothing itself.
 */
#include "shell/ProgramEntry.h"

namespace ostrel {

bool ProgramEntry::runsUnderTestRunner(const QMap<QString, QString>& environment)
{
    // Only this marker counts; a test host's other markers do not.
    return environment.contains(QStringLiteral("XCTestConfigurationFilePath"));
}

ProgramEntry ProgramEntry::plan(const LaunchGuard::Mode& mode, bool underTestRunner)
{
    ProgramEntry entry;
    switch (mode.kind) {
    case LaunchGuard::Mode::Kind::tests:
        entry.app = App::testHost;
        break;
    case LaunchGuard::Mode::Kind::refused:
        entry.standardError = (QStringLiteral("Ostrel did not start. ") + mode.reason + u'\n').toUtf8();
        // Under a test runner the plan is status 78 and no window; otherwise the refusal app runs
        // and exitStatus stays unset.
        if (underTestRunner) {
            entry.app = App::none;
            entry.exitStatus = refusedUnderTestRunnerStatus;
        } else {
            entry.app = App::refusal;
        }
        break;
    case LaunchGuard::Mode::Kind::fixture:
    case LaunchGuard::Mode::Kind::normal:
        entry.app = App::full;
        break;
    }
    return entry;
}

} // namespace ostrel
