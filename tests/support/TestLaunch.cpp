// Every test program runs in the "tests" launch mode: it hosts the app's code
// with an identifier of its own, in a home folder made for the test, and its
// network access managers are gated like any launch that is not the owner's.
// The mode is decided here, before main, from a launch record made for it.
//
// Before that, the program gets a home and XDG folders of its own in a
// temporary folder, removed when it ends: a test run by hand, outside ctest,
// never reads or writes the settings of the person running it.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "settings/LaunchGuard.h"

namespace {

void useFreshHome()
{
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/ostrel-test-home-XXXXXX"));
    if (!home.isValid())
        qFatal("A test program could not make its home folder");
    const QList<std::pair<const char*, QString>> folders{
        {"HOME", QString()},
        {"XDG_CONFIG_HOME", QStringLiteral("/.config")},
        {"XDG_DATA_HOME", QStringLiteral("/.local/share")},
        {"XDG_CACHE_HOME", QStringLiteral("/.cache")},
        {"XDG_STATE_HOME", QStringLiteral("/.local/state")},
    };
    for (const auto& [name, below] : folders) {
        const QString path = home.path() + below;
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    }
}

void decideTestLaunch()
{
    useFreshHome();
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
