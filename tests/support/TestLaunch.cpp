// Every test program runs in the "tests" launch mode: it hosts the app's code
// with an identifier of its own, in a home folder made for the test, and its
// network access managers are gated like any launch that is not the owner's.
// The mode is decided here, before main, from a launch record made for it.

#include <QCoreApplication>
#include <QProcessEnvironment>

#include "settings/LaunchGuard.h"

namespace {

void decideTestLaunch()
{
    using ostrel::LaunchGuard;
    LaunchGuard::Launch launch;
    const QString id = LaunchGuard::fixtureBundlePrefix + QStringLiteral("tests");
    launch.bundleID = id;
    launch.hostsTests = true;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys())
        launch.environment.insert(key, env.value(key));
    launch.environment.insert(QStringLiteral("OSTREL_FIXTURE_DOMAIN"), id);
    // Tests name no fixture address; the port plays no part then.
    launch.isolation = [] { return LaunchGuard::Finding::attested(0); };
    LaunchGuard::decideFrom(launch);
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(decideTestLaunch)
