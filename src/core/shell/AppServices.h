#pragma once
// AppServices: the one owner of the app's long-lived services: the
// preferences, the scheduler of real time, what the desktop provides (made by
// main from the Linux implementations, or fakes in tests), the caches the
// views share, the device sessions and, for the full app, the local server,
// the notifications, the updater and the environments.
//
// main makes it right after the application object and destroys it before
// that object; a test makes one of its own. Parts go in the reverse order of
// their declaration below, so a part never outlives what it uses. Each QML
// engine reaches the services through the ViewServices that `serve` makes.
// Main thread only.

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "platform/BrokerLink.h"
#include "platform/DeviceKeyStore.h"
#include "platform/FileChooser.h"
#include "platform/FileDesk.h"
#include "platform/LoginItem.h"
#include "platform/PackageInstaller.h"
#include "platform/ProgramLauncher.h"
#include "platform/Scheduler.h"
#include "platform/SheetHost.h"
#include "settings/Defaults.h"
#include "store/StoreServices.h"

class QNetworkAccessManager;
class QObject;
class QQmlNetworkAccessManagerFactory;

namespace ostrel {

class AppNotifications;
class AppUpdater;
class CloseActions;
class DeviceSessions;
class Environments;
class FileLinkResolver;
class LiveCanvas;
class LocalServer;
class MarkdownCache;
class NetworkAccessFactory;
class PendingThumbnails;
class PreviewCache;
class PreviewImageCache;
class SystemAppearance;
class ThisComputer;
class ViewServices;

class AppServices {
public:
    // What the desktop provides; any may be none where a launch or a test
    // needs none.
    struct Platform {
        std::unique_ptr<FileDesk> fileDesk;
        std::unique_ptr<FileChooser> fileChooser;
        std::unique_ptr<DeviceKeyStore> keys;
        std::unique_ptr<LoginItem> loginItem;
        std::unique_ptr<BrokerLink> broker;
        std::unique_ptr<PackageInstaller> installer;
        // The windows' sheets, and the start of the newly installed program:
        // what an update's relaunch needs.
        std::unique_ptr<SheetHost> sheets;
        std::unique_ptr<ProgramLauncher> launcher;
        std::unique_ptr<LookRenderer> lookRenderer;
        // Why the web engine can't start here (settings/WebEngineStart);
        // none when it can.
        std::optional<QString> webEngineRefusal;
    };

    // `scheduler` none: real time.
    AppServices(std::unique_ptr<Defaults> defaults, Platform platform, std::unique_ptr<Scheduler> scheduler = {});
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    Defaults& defaults() const { return *m_defaults; }
    Scheduler& scheduler() const { return *m_scheduler; }
    const Platform& platform() const { return m_platform; }
    PreviewImageCache& previewImages() const { return *m_previewImages; }
    FileLinkResolver& fileLinks() const { return *m_fileLinks; }
    PreviewCache& previews() const { return *m_previews; }
    MarkdownCache& markdown() const { return *m_markdown; }
    CloseActions& closeActions() const { return *m_closeActions; }
    LiveCanvas& liveCanvas() const { return *m_liveCanvas; }
    ThisComputer& thisComputer() const { return *m_thisComputer; }
    PendingThumbnails& pendingThumbnails() const { return *m_pendingThumbnails; }
    DeviceSessions& deviceSessions() const { return *m_deviceSessions; }
    // What the engines load over the network with: through the launch's gate.
    QQmlNetworkAccessManagerFactory& networkAccessFactory() const;

    // The full app's parts, set by main in this order; each may use those
    // set before it.
    QNetworkAccessManager* setNetwork(std::unique_ptr<QNetworkAccessManager> network);
    SystemAppearance* setAppearance(std::unique_ptr<SystemAppearance> appearance);
    // Objects the notifications read (the notification centre, the input
    // activity) and view-side helpers (the looks' pages) that the parts
    // below use; they go after everything set later.
    QObject* keep(std::unique_ptr<QObject> object);
    LocalServer* setLocalServer(std::unique_ptr<LocalServer> server);
    AppNotifications* setNotifications(std::unique_ptr<AppNotifications> notifications);
    AppUpdater* setUpdater(std::unique_ptr<AppUpdater> updater);
    Environments* setEnvironments(std::unique_ptr<Environments> environments);

    QNetworkAccessManager* network() const { return m_network.get(); }
    SystemAppearance* appearance() const { return m_appearance.get(); }
    LocalServer* localServer() const { return m_localServer.get(); }
    AppNotifications* notifications() const { return m_notifications.get(); }
    AppUpdater* updater() const { return m_updater.get(); }
    Environments* environments() const { return m_environments.get(); }

    // Gives the views of `owner` (a QML engine, or a test's object) these
    // services; the owner keeps what it gets and must go before this object.
    ViewServices* serve(QObject& owner) const;

private:
    std::unique_ptr<Defaults> m_defaults;
    std::unique_ptr<Scheduler> m_scheduler;
    Platform m_platform;
    std::unique_ptr<PreviewImageCache> m_previewImages;
    std::unique_ptr<FileLinkResolver> m_fileLinks;
    std::unique_ptr<PreviewCache> m_previews;
    std::unique_ptr<MarkdownCache> m_markdown;
    std::unique_ptr<CloseActions> m_closeActions;
    std::unique_ptr<LiveCanvas> m_liveCanvas;
    std::unique_ptr<ThisComputer> m_thisComputer;
    std::unique_ptr<PendingThumbnails> m_pendingThumbnails;
    std::unique_ptr<DeviceSessions> m_deviceSessions;
    std::unique_ptr<NetworkAccessFactory> m_networkAccessFactory;
    std::unique_ptr<QNetworkAccessManager> m_pictureNetwork;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<SystemAppearance> m_appearance;
    std::vector<std::unique_ptr<QObject>> m_kept;
    std::unique_ptr<LocalServer> m_localServer;
    std::unique_ptr<AppNotifications> m_notifications;
    std::unique_ptr<AppUpdater> m_updater;
    std::unique_ptr<Environments> m_environments;
};

} // namespace ostrel
