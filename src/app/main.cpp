// The program's entry: decides once how this launch may run, then starts the
// full app, the empty test host or the refusal window, or ends at once.
//
// "--screenshot <file.png>" renders the window once it is shown and the
// environment on screen has failed once, or has connected and loaded the chat
// on screen, saves it and quits (status 1 when the picture cannot be saved).
// "--width <points>" makes the window that wide, so a picture can show the
// narrow layout.

#include <unistd.h>

#include <algorithm>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <QTimer>

#include <QDBusConnection>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QWindow>

#include "platform/linux/BrokerClient.h"
#include "platform/linux/ComputerName.h"
#include "platform/linux/DetachedProgramLauncher.h"
#include "platform/linux/DesktopFileDesk.h"
#include "platform/linux/FileManagerReveal.h"
#include "platform/linux/FreedesktopNotifications.h"
#include "platform/linux/InputActivity.h"
#include "platform/linux/LiveLocalServerSystem.h"
#include "platform/linux/PortalColorScheme.h"
#include "platform/linux/PortalFileChooser.h"
#include "platform/linux/PortalPackageInstaller.h"
#include "platform/linux/PortalReduceMotion.h"
#include "platform/linux/PositioningLocationManager.h"
#include "platform/linux/SecretServiceStore.h"
#include "platform/linux/SystemdLoginItem.h"
#include "UiSetup.h"
#include "api/NetworkAccess.h"
#include "window/Shortcuts.h"
#include "environments/Environments.h"
#include "files/RemotePicture.h"
#include "model/ThisComputer.h"
#include "notifications/AppNotifications.h"
#include "pairing/DeviceSessions.h"
#include "pairing/SecretStoreDeviceKeys.h"
#include "platform/DeviceKeyStore.h"
#include "platform/Scheduler.h"
#include "services/LocalServer.h"
#include "settings/Defaults.h"
#include "settings/LaunchGuard.h"
#include "settings/SceneBackend.h"
#include "settings/SystemAppearance.h"
#include "shell/ProgramEntry.h"
#include "shell/QuickSheets.h"
#include "store/OstrelStore.h"
#include "workspace/LookBackdropPainter.h"
#include "workspace/LookProcess.h"
#include "LookDrawer.h"
#include "workspace/WorkspaceCanvas.h"
#include "workspace/WorkspaceLocation.h"
#include "workspace/WorkspaceLooks.h"
#include "updates/AppUpdater.h"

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

QString argumentAfter(const QStringList& arguments, const QString& name)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

// The window shows what it will show for a while: no environment, the one
// on screen has failed or lost its pairing, or it has connected and the chat
// on screen has loaded.
bool settled(const Environments* environments)
{
    if (!environments || environments->count() == 0)
        return true;
    const OstrelStore* store = environments->currentStore();
    if (store->unpaired())
        return true;
    switch (store->status()) {
    case OstrelStore::Status::connecting:
        return false;
    case OstrelStore::Status::offline:
        return true;
    case OstrelStore::Status::ready:
        break;
    }
    const std::optional<QString>& agent = store->selectedID();
    return !agent || store->hasThread(*agent);
}

// Whether a picture shown in `item` or below it is still being fetched. The
// pictures hang off the items that show them, which list views make without
// making them their children.
bool picturesLoading(const QQuickItem* item)
{
    const QList<RemotePicture*> pictures = item->findChildren<RemotePicture*>(Qt::FindDirectChildrenOnly);
    if (std::any_of(pictures.begin(), pictures.end(),
                    [](const RemotePicture* p) { return p->status() == RemotePicture::Status::Loading; }))
        return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.begin(), children.end(), [](const QQuickItem* child) { return picturesLoading(child); });
}

// The welcome screen first looks for a server on this computer, a chat
// fetches its pictures after its messages, and the Workspace loads its page;
// the picture shows the window once they are done.
bool stillLooking(const QQuickWindow* window)
{
    const auto* indicator = window->findChild<QQuickItem*>(QStringLiteral("lookingIndicator"));
    if (indicator && indicator->isVisible())
        return true;
    const auto* page = window->findChild<QQuickItem*>(QStringLiteral("workspaceWebView"));
    if (page && page->isVisible() && page->property("loading").toBool())
        return true;
    return picturesLoading(window->contentItem());
}

// Saves the first frame drawn once the desktop's appearance is known and the
// environment on screen has settled, so the picture shows the theme and the
// screen the user would see, then quits. A server that never answers holds
// the picture back for a few seconds at most.
void takeScreenshot(QQuickWindow* window, const QString& path, SystemAppearance* appearance,
                    Environments* environments)
{
    // Shared by the handlers below; frames keep coming after the picture is taken.
    struct Progress {
        bool done = false;
        bool waitedEnough = false;
    };
    auto progress = std::make_shared<Progress>();
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [=] {
        if (progress->done || (appearance && !appearance->known()))
            return;
        if (!progress->waitedEnough && (!settled(environments) || stillLooking(window)))
            return;
        progress->done = true;
        // A web page's first frame comes from the web engine's own process
        // some time after its load has finished, and tells no one.
        const auto* page = window->findChild<QQuickItem*>(QStringLiteral("workspaceWebView"));
        const auto wait = page && page->isVisible() ? std::chrono::milliseconds(1500) : std::chrono::milliseconds(0);
        QTimer::singleShot(wait, window, [=] {
            const bool saved = window->grabWindow().save(path, "PNG");
            QCoreApplication::exit(saved ? 0 : 1);
        });
    });
    if (appearance) {
        QObject::connect(appearance, &SystemAppearance::colorSchemeChanged, window, [window] { window->update(); });
    }
    if (environments) {
        // Any change of the store on screen may be the one that settles it.
        auto redraw = [window] { window->update(); };
        auto follow = [=] {
            QObject::connect(environments->currentStore(), &OstrelStore::statusChanged, window, redraw);
            QObject::connect(environments->currentStore(), &OstrelStore::unpairedChanged, window, redraw);
            redraw();
        };
        QObject::connect(environments, &Environments::currentStoreChanged, window, follow);
        follow();
    }
    QTimer::singleShot(std::chrono::seconds(10), window, [=] {
        progress->waitedEnough = true;
        window->update();
    });
    window->update();
}

// Brings the app's first visible window to the front.
void activateApp()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible()) {
            window->raise();
            window->requestActivate();
            return;
        }
    }
}

// The name of the OpenGL renderer this display offers; empty when none answers.
QString openGLRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = name ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return renderer;
}

// Without a graphics driver OpenGL rasterizes on the processor, and costs
// far more than Qt Quick's own software drawing of the same views.
void chooseSceneBackend()
{
    const QString chosen = qEnvironmentVariable("QT_QUICK_BACKEND");
    if (!chosen.trimmed().isEmpty())
        return;
    if (scenebackend::prefersSoftware(openGLRenderer(), chosen))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

QCoro::Task<> learnComputerName()
{
    setThisComputerName(co_await readComputerName(QDBusConnection::systemBus()));
}

} // namespace

int main(int argc, char* argv[])
{
    // The app draws each Workspace look in a process of its own.
    if (argc > 1 && std::string_view(argv[1]) == lookprocess::drawArgument)
        return drawOneLook(argc, argv);

    const LaunchGuard::Mode& mode = LaunchGuard::current();
    const ProgramEntry entry = ProgramEntry::plan(mode, ProgramEntry::runsUnderTestRunner(processEnvironment()));
    writeStandardError(entry.standardError);
    if (entry.exitStatus)
        return *entry.exitStatus;

    // A picture of the window is drawn on the GUI thread, so that it holds
    // what was last drawn, web pages included.
    if (std::find(argv, argv + argc, std::string_view("--screenshot")) != argv + argc
        && !qEnvironmentVariableIsSet("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "basic");

    // The Workspace's web engine shares the window's graphics contexts; it
    // must say so before the application object exists.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Ostrel"));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(Defaults::appDomain));
    QGuiApplication::setApplicationVersion(QStringLiteral(OSTREL_APP_VERSION));
    chooseSceneBackend();

    // Made only for the full app; the other launches build nothing of it.
    // The environments outlive the views that read them.
    std::unique_ptr<Environments> environments;
    SystemAppearance* appearance = nullptr;

    QQmlApplicationEngine engine;
    setUpViews(engine);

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
        appearance->setMotionSource(new PortalReduceMotion());

        // Device keys live in the desktop's secret store; a fixture launch
        // keeps none.
        static SecretStoreDeviceKeys keychainKeys(std::make_shared<SecretServiceStore>(
                                                   QString::fromLatin1(SecretStoreDeviceKeys::service)),
                                               mode.kind);
        static NoDeviceKeys noKeys;
        DeviceKeyStore& keys = mode.kind == LaunchGuard::Mode::Kind::fixture ? static_cast<DeviceKeyStore&>(noKeys)
                                                                               : keychainKeys;
        // One device session per key for the whole run.
        static DeviceSessions sessions;
        const QString appFolder = QCoreApplication::applicationDirPath();
        static SystemdLoginItem loginItem(
            QDBusConnection::sessionBus(),
            SystemdLoginItem::liveOptions(mode.isNormal(), appFolder, QStringLiteral(OSTREL_INSTALL_BINDIR)));
        static BrokerClient broker(BrokerClient::liveOptions(mode.isNormal(), appFolder));
        QNetworkAccessManager* network = NetworkAccess::make(&app);

        learnComputerName();
        // Notifications and presence; made before the stores that hand them notices.
        AppNotifications::Services noticeServices;
        noticeServices.defaults = &Defaults::standard();
        noticeServices.center = new FreedesktopNotifications(QDBusConnection::sessionBus(),
                                                             QString::fromLatin1(Defaults::appDomain), &app);
        noticeServices.activity = new InputActivity(&app);
        noticeServices.scheduler = &Scheduler::system();
        noticeServices.activateApp = activateApp;
        auto* notifications = new AppNotifications(std::move(noticeServices), &app);
        AppNotifications::setShared(notifications);
        notifications->refreshPermission();

        // Updates of the app itself; off unless this build names a feed and a key.
        static PortalPackageInstaller installer(QDBusConnection::sessionBus());
        AppUpdater::Inputs updates;
        updates.defaults = &Defaults::standard();
        updates.secrets = std::make_shared<SecretServiceStore>(QStringLiteral("com.tryostrel.ostrel.updates"));
        updates.scheduler = &Scheduler::system();
        updates.network = network;
        updates.installer = &installer;
        updates.underTestRunner = ProgramEntry::runsUnderTestRunner(processEnvironment());
        updates.launchMode = mode.kind;
        updates.buildFeedURL = QStringLiteral(OSTREL_UPDATE_FEED_URL);
        updates.buildPublicKey = QStringLiteral(OSTREL_UPDATE_PUBLIC_KEY);
        updates.appVersion = QStringLiteral(OSTREL_APP_VERSION);
        updates.appBuild = OSTREL_APP_BUILD;
        updates.downloadFolder
            = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/updates");
        // Once the package installer has put the new version in place, the
        // app starts it and quits.
        updates.program = QCoreApplication::applicationFilePath();
        updates.sheets = &QuickSheets::shared();
        updates.launcher = std::make_shared<DetachedProgramLauncher>();
        updates.quit = [] { QCoreApplication::quit(); };
        AppUpdater::setShared(new AppUpdater(std::move(updates), &app));

        Environments::Inputs inputs = Environments::launchInputs(mode, Defaults::standard());
        inputs.defaults = &Defaults::standard();
        inputs.scheduler = &Scheduler::system();
        inputs.keys = &keys;
        inputs.sessions = [&keys](const DevicePairing& pairing) -> std::shared_ptr<DeviceSession> {
            return sessions.lookUpOrCreate(pairing, keys);
        };
        // Without ostrel-server beside the app the manager reports it missing
        // and never registers anything.
        inputs.localServer = new LocalServer(
            makeLiveLocalServerSystem(loginItem, Defaults::standard(), *network, mode, appFolder,
                                      QCoreApplication::applicationVersion()),
            &app);
        inputs.broker = &broker;
        inputs.reveal = [](const QUrl& url) { revealInFileManager(url); };
        // What this device kept is checked as the settings page would have checked it.
        inputs.checkShortcuts = [](const Environments::Shortcuts& saved,
                                   const QList<SavedEnvironment>& list) -> std::optional<Environments::Shortcuts> {
            auto checked = Shortcuts::validateEnvironmentShortcuts(saved, list, {});
            if (!checked.ok())
                return std::nullopt;
            return checked.value();
        };
        static DesktopFileDesk fileDesk;
        FileDesk::setShared(&fileDesk);
        static PortalFileChooser fileChooser(QDBusConnection::sessionBus());
        FileChooser::setShared(&fileChooser);
        inputs.notifications = notifications;
        // Each store draws its looks one at a time, each by a program of its
        // own, so each in the appearance it asks for.
        const QString lookProgram = QCoreApplication::applicationFilePath();
        inputs.makeLooks = [lookProgram]() -> std::unique_ptr<LookMaker> {
            return std::make_unique<WorkspaceLooks>(lookprocess::drawer(lookProgram, {lookprocess::drawArgument}),
                                                    &WorkspaceCanvas::livePlace);
        };
        inputs.systemAppearance = appearance;
        static LookBackdropPainter backdropPainter;
        inputs.lookRenderer = &backdropPainter;
        inputs.disableNotifications = [notifications](const QUuid& id) { notifications->disable(id); };
        // The position source is opened at the first page that asks.
        inputs.workspaceLocation = new WorkspaceLocation(
            [](LocationManagerDelegate& delegate) -> std::unique_ptr<LocationManaging> {
                return std::make_unique<PositioningLocationManager>(delegate);
            },
            Scheduler::system(), &app);
        environments = std::make_unique<Environments>(std::move(inputs));
        Environments::setShared(environments.get());
        notifications->attach(environments.get());

        // Coming back from the background, every store reconnects at once.
        QObject::connect(&app, &QGuiApplication::applicationStateChanged, environments.get(),
                         [env = environments.get(), notifications, last = Qt::ApplicationActive](
                             Qt::ApplicationState state) mutable {
                             const bool wasAway = last == Qt::ApplicationHidden || last == Qt::ApplicationSuspended;
                             if (state == Qt::ApplicationActive && last != Qt::ApplicationActive)
                                 notifications->becameActive();
                             last = state;
                             if (wasAway && state != Qt::ApplicationHidden && state != Qt::ApplicationSuspended)
                                 env->reconnect();
                         });

        engine.setInitialProperties({
            {QStringLiteral("systemAppearance"), QVariant::fromValue(appearance)},
        });
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Ostrel/Ui/shell/AppWindow.qml")));
        break;
    }
    }

    if (engine.rootObjects().isEmpty())
        return 1;

    const QStringList arguments = QCoreApplication::arguments();
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    bool widthGiven = false;
    const int width = argumentAfter(arguments, QStringLiteral("--width")).toInt(&widthGiven);
    if (window && widthGiven && width > 0)
        window->setWidth(std::max(width, window->minimumWidth()));
    const QString shot = argumentAfter(arguments, QStringLiteral("--screenshot"));
    if (!shot.isEmpty()) {
        if (!window)
            return 1;
        takeScreenshot(window, shot, appearance, environments.get());
    }
    // Preference writes still waiting reach the disk before the app ends.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { Defaults::standard().flush(); });
    return app.exec();
}
