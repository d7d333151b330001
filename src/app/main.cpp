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
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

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
#include "platform/linux/WebEngineFacts.h"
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
#include "settings/WebEngineStart.h"
#include "shell/AppServices.h"
#include "shell/ProgramEntry.h"
#include "shell/QuickSheets.h"
#include "store/OstrelStore.h"
#include "store/StoreChats.h"
#include "workspace/LookBackdropPainter.h"
#include "workspace/LiveCanvas.h"
#include "workspace/LookProcess.h"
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

// Qt 6.4's web engine module warns about three of its own types as it
// registers them for QML, at every start. The warnings concern Qt, not the
// app, and read as breakage; everything else goes to the handler before.
// Process-wide because Qt's message handler is: a plain function, no object.
QtMessageHandler forwardMessage = nullptr;

void dropQtsOwnTypeWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QWebEngine"))
        && message.endsWith(QLatin1String("is neither a QObject, nor default- and copy-constructible. "
                                          "You should not use it as a QML type.")))
        return;
    if (forwardMessage)
        forwardMessage(type, context, message);
}

// A healthy start prints nothing. The web engine reports how it set itself
// up (a dozen lines at every start); QT_LOGGING_RULES, read after these
// rules, can still turn the report on.
void quietenStart()
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    forwardMessage = qInstallMessageHandler(dropQtsOwnTypeWarnings);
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
    const std::optional<QString>& agent = store->chats()->selectedID();
    return !agent || store->chats()->hasThread(*agent);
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
    // The web view itself is made a frame after the view that hosts it.
    const auto* host = window->findChild<QQuickItem*>(QStringLiteral("webCanvas"));
    if (host && host->isVisible() && host->property("waiting").toBool())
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

QCoro::Task<> learnComputerName(ThisComputer* computer)
{
    const QString name = co_await readComputerName(QDBusConnection::systemBus());
    computer->learn(name);
}

// Whether the web engine can start in this process; says once on standard
// error why it can't.
std::optional<QString> webEngineRefusal()
{
    const WebEngineStart::Facts facts = readWebEngineFacts();
    const WebEngineStart::Verdict verdict = WebEngineStart::decide(facts);
    writeStandardError(WebEngineStart::standardError(verdict, facts));
    if (verdict == WebEngineStart::Verdict::starts)
        return std::nullopt;
    return WebEngineStart::sentence(verdict);
}

// What this desktop provides the full app.
AppServices::Platform livePlatform(const LaunchGuard::Mode& mode)
{
    const QString appFolder = QCoreApplication::applicationDirPath();
    AppServices::Platform platform;
    platform.fileDesk = std::make_unique<DesktopFileDesk>();
    platform.fileChooser = std::make_unique<PortalFileChooser>(QDBusConnection::sessionBus());
    // Device keys live in the desktop's secret store; a fixture launch keeps none.
    if (mode.kind == LaunchGuard::Mode::Kind::fixture)
        platform.keys = std::make_unique<NoDeviceKeys>();
    else
        platform.keys = std::make_unique<SecretStoreDeviceKeys>(
            std::make_shared<SecretServiceStore>(QString::fromLatin1(SecretStoreDeviceKeys::service)), mode.kind);
    platform.loginItem = std::make_unique<SystemdLoginItem>(
        QDBusConnection::sessionBus(),
        SystemdLoginItem::liveOptions(mode.isNormal(), appFolder, QStringLiteral(OSTREL_INSTALL_BINDIR)));
    platform.broker = std::make_unique<BrokerClient>(BrokerClient::liveOptions(mode.isNormal(), appFolder));
    platform.installer = std::make_unique<PortalPackageInstaller>(QDBusConnection::sessionBus());
    platform.sheets = std::make_unique<QuickSheets>();
    platform.launcher = std::make_unique<DetachedProgramLauncher>();
    platform.lookRenderer = std::make_unique<LookBackdropPainter>();
    // The engine ends the process when it can't start; where it couldn't,
    // the Workspace and its looks go without it.
    platform.webEngineRefusal = webEngineRefusal();
    return platform;
}

// The full app's parts, in the order they use each other.
void startFullApp(AppServices& services, const LaunchGuard::Mode& mode)
{
    const QString appFolder = QCoreApplication::applicationDirPath();
    const AppServices::Platform& platform = services.platform();
    Defaults& defaults = services.defaults();

    SystemAppearance* appearance
        = services.setAppearance(std::make_unique<SystemAppearance>(new PortalColorScheme()));
    appearance->setMotionSource(new PortalReduceMotion());
    QNetworkAccessManager* network = services.setNetwork(std::unique_ptr<QNetworkAccessManager>(NetworkAccess::make(nullptr)));

    learnComputerName(&services.thisComputer());
    // Notifications and presence; made before the stores that hand them notices.
    AppNotifications::Services noticeServices;
    noticeServices.defaults = &defaults;
    auto center = std::make_unique<FreedesktopNotifications>(QDBusConnection::sessionBus(),
                                                             QString::fromLatin1(Defaults::appDomain));
    noticeServices.center = center.get();
    services.keep(std::move(center));
    auto activity = std::make_unique<InputActivity>();
    noticeServices.activity = activity.get();
    services.keep(std::move(activity));
    noticeServices.scheduler = &services.scheduler();
    noticeServices.activateApp = activateApp;
    AppNotifications* notifications
        = services.setNotifications(std::make_unique<AppNotifications>(std::move(noticeServices)));
    notifications->refreshPermission();

    // Updates of the app itself; off unless this build names a feed and a key.
    AppUpdater::Inputs updates;
    updates.defaults = &defaults;
    updates.secrets = std::make_shared<SecretServiceStore>(QStringLiteral("com.tryostrel.ostrel.updates"));
    updates.scheduler = &services.scheduler();
    updates.network = network;
    updates.installer = platform.installer.get();
    updates.underTestRunner = ProgramEntry::runsUnderTestRunner(processEnvironment());
    updates.launchMode = mode.kind;
    updates.buildFeedURL = QStringLiteral(OSTREL_UPDATE_FEED_URL);
    updates.buildPublicKey = QStringLiteral(OSTREL_UPDATE_PUBLIC_KEY);
    updates.appVersion = QStringLiteral(OSTREL_APP_VERSION);
    updates.appBuild = OSTREL_APP_BUILD;
    updates.downloadFolder
        = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/updates");
    // Once the package installer has put the new version in place, the app
    // starts it and quits.
    updates.program = QCoreApplication::applicationFilePath();
    updates.closeActions = &services.closeActions();
    updates.sheets = platform.sheets.get();
    updates.launcher = platform.launcher.get();
    updates.quit = [] { QCoreApplication::quit(); };
    updates.computer = &services.thisComputer();
    services.setUpdater(std::make_unique<AppUpdater>(std::move(updates)));

    // Without ostrel-server beside the app the manager reports it missing
    // and never registers anything.
    LocalServer* localServer = services.setLocalServer(std::make_unique<LocalServer>(makeLiveLocalServerSystem(
        *platform.loginItem, defaults, *network, mode, appFolder, QCoreApplication::applicationVersion())));

    Environments::Inputs inputs = Environments::launchInputs(mode, defaults);
    inputs.defaults = &defaults;
    inputs.scheduler = &services.scheduler();
    DeviceKeyStore* keys = platform.keys.get();
    inputs.keys = keys;
    // One device session per key for the whole run.
    inputs.sessions = [keys, sessions = &services.deviceSessions()](
                          const DevicePairing& pairing) -> std::shared_ptr<DeviceSession> {
        return sessions->lookUpOrCreate(pairing, *keys);
    };
    inputs.localServer = localServer;
    inputs.broker = platform.broker.get();
    inputs.reveal = [](const QUrl& url) { revealInFileManager(url); };
    // What this device kept is checked as the settings page would have checked it.
    inputs.checkShortcuts = [](const Environments::Shortcuts& saved,
                               const QList<SavedEnvironment>& list) -> std::optional<Environments::Shortcuts> {
        auto checked = Shortcuts::validateEnvironmentShortcuts(saved, list, {});
        if (!checked.ok())
            return std::nullopt;
        return checked.value();
    };
    inputs.notifications = notifications;
    // Each store draws its looks one at a time, each by a process of its
    // own (the look drawer beside the app), so each in the appearance it
    // asks for.
    const QString lookProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/ostrel-look");
    inputs.makeLooks = [lookProgram, live = &services.liveCanvas(),
                        refusal = platform.webEngineRefusal]() -> std::unique_ptr<LookMaker> {
        return std::make_unique<WorkspaceLooks>(
            lookprocess::drawer(lookProgram, {lookprocess::drawArgument}, refusal),
            [live](QUrl workspace) { return live->place(std::move(workspace)); });
    };
    inputs.systemAppearance = appearance;
    inputs.lookRenderer = platform.lookRenderer.get();
    inputs.disableNotifications = [notifications](const QUuid& id) { notifications->disable(id); };
    // The position source is opened at the first page that asks.
    auto* location = new WorkspaceLocation(
        [scheduler = &services.scheduler()](LocationManagerDelegate& delegate) -> std::unique_ptr<LocationManaging> {
            return std::make_unique<PositioningLocationManager>(delegate, *scheduler);
        },
        services.scheduler(), nullptr);
    inputs.workspaceLocation = location;
    Environments* environments = services.setEnvironments(std::make_unique<Environments>(std::move(inputs)));
    // Goes with the environments, whose Workspace pages it answers.
    location->setParent(environments);
    notifications->attach(environments);

    // Coming back from the background, every store reconnects at once.
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, environments,
                     [environments, notifications, last = Qt::ApplicationActive](Qt::ApplicationState state) mutable {
                         const bool wasAway = last == Qt::ApplicationHidden || last == Qt::ApplicationSuspended;
                         if (state == Qt::ApplicationActive && last != Qt::ApplicationActive)
                             notifications->becameActive();
                         last = state;
                         if (wasAway && state != Qt::ApplicationHidden && state != Qt::ApplicationSuspended)
                             environments->reconnect();
                     });
}

} // namespace

int main(int argc, char* argv[])
{
    quietenStart();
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
    // must say so before the application object exists. This starts nothing:
    // the engine is loaded by its QML import when a Workspace is first shown,
    // and only where it can start (settings/WebEngineStart).
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Ostrel"));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(Defaults::appDomain));
    QGuiApplication::setApplicationVersion(QStringLiteral(OSTREL_APP_VERSION));
    chooseSceneBackend();

    // Preferences live in the domain named after the build: the owner's,
    // or a fixture build's own. Only the full app reads the build's domain.
    const QString domain = entry.app == ProgramEntry::App::full
        ? LaunchGuard::liveLaunch().bundleID.value_or(QString::fromLatin1(Defaults::appDomain))
        : QString::fromLatin1(Defaults::appDomain);
    // The app's services live between the application object and the views,
    // which go first.
    AppServices services(std::make_unique<Defaults>(domain, QCoreApplication::arguments()),
                         entry.app == ProgramEntry::App::full ? livePlatform(mode) : AppServices::Platform{});

    QQmlApplicationEngine engine;
    if (entry.app == ProgramEntry::App::full)
        startFullApp(services, mode);
    setUpViews(engine, services);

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
    case ProgramEntry::App::full:
        engine.setInitialProperties({
            {QStringLiteral("systemAppearance"), QVariant::fromValue(services.appearance())},
        });
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Ostrel/Ui/shell/AppWindow.qml")));
        break;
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
        takeScreenshot(window, shot, services.appearance(), services.environments());
    }
    // Preference writes still waiting reach the disk before the app ends.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&services] { services.defaults().flush(); });
    return app.exec();
}
