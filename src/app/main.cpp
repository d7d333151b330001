// The program's entry: decides once how this launch may run, then starts the
// full app, the empty test host or the refusal window, or ends at once.
//
// "--screenshot <file.png>" renders the window once it is shown, saves it and
// quits (status 1 when the picture cannot be saved).

#include <unistd.h>

#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include "PortalColorScheme.h"
#include "UiSetup.h"
#include "settings/Defaults.h"
#include "shell/LaunchGuard.h"
#include "shell/ProgramEntry.h"
#include "shell/ScreenState.h"
#include "shell/SystemAppearance.h"

Q_IMPORT_QML_PLUGIN(Ostrel_CorePlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_UiPlugin)

namespace {

using namespace ostrel;

QMap<QString, QString> processEnvironment()
{
    QMap<QString, QString> out;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys())
        out.insert(key, env.value(key));
    return out;
}

void writeStandardError(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    // One write, so the line arrives whole even when other output interleaves.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, bytes.constData(), size_t(bytes.size()));
}

QString screenshotPath(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--screenshot"));
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

// Saves the first frame drawn once the desktop's appearance is known, so the
// picture shows the theme the user would see, then quits.
void takeScreenshot(QQuickWindow* window, const QString& path, SystemAppearance* appearance)
{
    auto* done = new bool(false);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [=] {
        if (*done || (appearance && !appearance->known()))
            return;
        *done = true;
        QMetaObject::invokeMethod(
            window,
            [=] {
                const bool saved = window->grabWindow().save(path, "PNG");
                delete done;
                QCoreApplication::exit(saved ? 0 : 1);
            },
            Qt::QueuedConnection);
    });
    if (appearance) {
        QObject::connect(appearance, &SystemAppearance::colorSchemeChanged, window, [window] { window->update(); });
    }
    window->update();
}

} // namespace

int main(int argc, char* argv[])
{
    const LaunchGuard::Mode& mode = LaunchGuard::current();
    const ProgramEntry entry = ProgramEntry::plan(mode, ProgramEntry::runsUnderTestRunner(processEnvironment()));
    writeStandardError(entry.standardError);
    if (entry.exitStatus)
        return *entry.exitStatus;

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Ostrel"));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(Defaults::appDomain));

    QQmlApplicationEngine engine;
    setUpViews(engine);

    // Made only for the full app; the other launches build nothing of it.
    std::unique_ptr<ScreenState> screenState;
    SystemAppearance* appearance = nullptr;

    switch (entry.app) {
    case ProgramEntry::App::none:
        return 0;
    case ProgramEntry::App::testHost:
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Ostrel/Ui/shell/TestHostWindow.qml")));
        break;
    case ProgramEntry::App::refusal:
        engine.setInitialProperties({{QStringLiteral("reason"), mode.reason}});
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Ostrel/Ui/shell/RefusedWindow.qml")));
        break;
    case ProgramEntry::App::full: {
        // Preferences live in the domain named after the build: the owner's,
        // or a fixture build's own.
        const QString domain = LaunchGuard::liveLaunch().bundleID.value_or(QString::fromLatin1(Defaults::appDomain));
        Defaults::setStandard(std::make_unique<Defaults>(domain, QCoreApplication::arguments()));

        appearance = new SystemAppearance(new PortalColorScheme(), &app);
        screenState = std::make_unique<ScreenState>();
        screenState->setNormalLaunch(mode.isNormal());
        // This build carries no server of its own to run here.
        screenState->setLocalServerMissing(true);

        engine.setInitialProperties({
            {QStringLiteral("screenState"), QVariant::fromValue(screenState.get())},
            {QStringLiteral("systemAppearance"), QVariant::fromValue(appearance)},
        });
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Ostrel/Ui/shell/AppWindow.qml")));
        break;
    }
    }

    if (engine.rootObjects().isEmpty())
        return 1;

    const QString shot = screenshotPath(QCoreApplication::arguments());
    if (!shot.isEmpty()) {
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
        if (!window)
            return 1;
        takeScreenshot(window, shot, appearance);
    }
    return app.exec();
}
