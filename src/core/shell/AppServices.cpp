/*
 * Owns the long-lived objects the views share and hands them out as raw pointers. The constructor
 * makes the parts that need nothing from elsewhere, while the setters put in the network,
 * appearance, local server, notifications, updater and environments later. serve() collects the
 * pointers as they are at that moment into a ViewServices, so the order of these calls matters.
 */
#include "shell/AppServices.h"

#include <QNetworkAccessManager>

#include "api/NetworkAccess.h"
#include "chat/PreviewCache.h"
#include "composer/PendingThumbnails.h"
#include "environments/Environments.h"
#include "files/FileLinkResolver.h"
#include "files/PreviewImageCache.h"
#include "message/MarkdownCache.h"
#include "model/ThisComputer.h"
#include "notifications/AppNotifications.h"
#include "pairing/DeviceSessions.h"
#include "services/LocalServer.h"
#include "settings/SystemAppearance.h"
#include "updates/AppUpdater.h"
#include "workspace/LiveCanvas.h"
#include "window/CloseActions.h"
#include "settings/ViewServices.h"

namespace ostrel {

// A null scheduler is replaced by the system one, so a caller passes its own only to control
// timing; defaults and platform are taken as given.
AppServices::AppServices(std::unique_ptr<Defaults> defaults, Platform platform, std::unique_ptr<Scheduler> scheduler)
    : m_defaults(std::move(defaults))
    , m_scheduler(scheduler ? std::move(scheduler) : Scheduler::makeSystem())
    , m_platform(std::move(platform))
    , m_previewImages(std::make_unique<PreviewImageCache>())
    , m_fileLinks(FileLinkResolver::makeLive())
    , m_previews(std::make_unique<PreviewCache>())
    , m_markdown(std::make_unique<MarkdownCache>())
    , m_closeActions(std::make_unique<CloseActions>())
    , m_liveCanvas(std::make_unique<LiveCanvas>())
    , m_thisComputer(std::make_unique<ThisComputer>())
    , m_pendingThumbnails(std::make_unique<PendingThumbnails>())
    , m_deviceSessions(std::make_unique<DeviceSessions>())
    , m_networkAccessFactory(std::make_unique<NetworkAccessFactory>())
    , m_pictureNetwork(NetworkAccess::make(nullptr))
{
}

QQmlNetworkAccessManagerFactory& AppServices::networkAccessFactory() const
{
    return *m_networkAccessFactory;
}

// Defined here, where the included headers make the held types complete: a unique_ptr needs the
// full type to delete its object.
AppServices::~AppServices() = default;

namespace {

// Returns the raw pointer from the slot, because `part` is empty after the move. Filling a slot
// again destroys its former object, so pointers given out for it earlier become invalid; a null
// part empties the slot and returns null.
template<class T>
T* put(std::unique_ptr<T>& slot, std::unique_ptr<T> part)
{
    slot = std::move(part);
    return slot.get();
}

} // namespace

QNetworkAccessManager* AppServices::setNetwork(std::unique_ptr<QNetworkAccessManager> network)
{
    return put(m_network, std::move(network));
}

SystemAppearance* AppServices::setAppearance(std::unique_ptr<SystemAppearance> appearance)
{
    return put(m_appearance, std::move(appearance));
}

// For objects that have no slot of their own. Each call adds one and replaces none, and the
// returned pointer stays valid as m_kept grows, since only the owning pointers are moved, not the
// objects.
QObject* AppServices::keep(std::unique_ptr<QObject> object)
{
    m_kept.push_back(std::move(object));
    return m_kept.back().get();
}

LocalServer* AppServices::setLocalServer(std::unique_ptr<LocalServer> server)
{
    return put(m_localServer, std::move(server));
}

AppNotifications* AppServices::setNotifications(std::unique_ptr<AppNotifications> notifications)
{
    return put(m_notifications, std::move(notifications));
}

AppUpdater* AppServices::setUpdater(std::unique_ptr<AppUpdater> updater)
{
    return put(m_updater, std::move(updater));
}

Environments* AppServices::setEnvironments(std::unique_ptr<Environments> environments)
{
    return put(m_environments, std::move(environments));
}

// The result is a child of `owner` and is deleted with it, while the parts still belong to this
// object. The owner therefore has to be gone before this object is destroyed.
ViewServices* AppServices::serve(QObject& owner) const
{
    ViewServices::Parts parts;
    parts.defaults = m_defaults.get();
    parts.scheduler = m_scheduler.get();
    parts.fileDesk = m_platform.fileDesk.get();
    parts.fileChooser = m_platform.fileChooser.get();
    parts.previewImages = m_previewImages.get();
    parts.fileLinks = m_fileLinks.get();
    parts.previews = m_previews.get();
    parts.markdown = m_markdown.get();
    parts.closeActions = m_closeActions.get();
    parts.liveCanvas = m_liveCanvas.get();
    parts.thisComputer = m_thisComputer.get();
    parts.pendingThumbnails = m_pendingThumbnails.get();
    parts.pictureNetwork = m_pictureNetwork.get();
    // These three come from setters and are null here until those have run; a later setter call
    // does not reach Parts that were already filled.
    parts.environments = m_environments.get();
    parts.notifications = m_notifications.get();
    parts.updater = m_updater.get();
    parts.webEngineRefusal = m_platform.webEngineRefusal;
    return new ViewServices(parts, &owner);
}

} // namespace ostrel
