#pragma once
// ViewServices: what the views of one QML engine reach of the app's
// services. The object that owns the services (AppServices) makes one per
// engine, as a child of that engine, so the engine takes it down with it; the
// services themselves outlive every engine. The parts are not owned here.
//
// QML reaches the engine's services as the singleton `Services`; an object
// made in QML is handed them where it is made (`services: Services`), and a
// C++ object takes them in its constructor. QML singletons hand out what
// `of(engine)` holds. A part may be none where a launch or a
// test has none; callers check the parts that may be missing (the desk, the
// chooser, the launch's state objects). Main thread only.

#include <optional>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QNetworkAccessManager;
class QQmlEngine;

namespace ostrel {

class AppNotifications;
class AppUpdater;
class CloseActions;
class Defaults;
class Environments;
class FileChooser;
class FileDesk;
class FileLinkResolver;
class LiveCanvas;
class MarkdownCache;
class PendingThumbnails;
class PreviewCache;
class PreviewImageCache;
class Scheduler;
class ThisComputer;

class ViewServices : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Services)
    QML_SINGLETON

public:
    struct Parts {
        Defaults* defaults = nullptr;
        // The views' own timers (confirmations, the wait for sheets to close).
        Scheduler* scheduler = nullptr;
        FileDesk* fileDesk = nullptr;
        FileChooser* fileChooser = nullptr;
        PreviewImageCache* previewImages = nullptr;
        FileLinkResolver* fileLinks = nullptr;
        PreviewCache* previews = nullptr;
        MarkdownCache* markdown = nullptr;
        CloseActions* closeActions = nullptr;
        LiveCanvas* liveCanvas = nullptr;
        ThisComputer* thisComputer = nullptr;
        PendingThumbnails* pendingThumbnails = nullptr;
        // What every picture download shares: a download goes on when the
        // view that asked for it goes away, so that another one waiting for
        // the same picture gets it.
        QNetworkAccessManager* pictureNetwork = nullptr;
        // Made only for the full app.
        Environments* environments = nullptr;
        AppNotifications* notifications = nullptr;
        AppUpdater* updater = nullptr;
        // Why the web engine can't start in this process, the sentence the
        // Workspace shows instead of its page; none when it can.
        std::optional<QString> webEngineRefusal;
    };

    ViewServices(Parts parts, QObject* parent);

    // The engine's services, as QML's `Services`. An engine that nobody gave
    // services (a view loaded on its own) gets an empty set it owns, whose
    // parts are all none.
    static ViewServices* create(QQmlEngine* engine, QJSEngine*);

    // The services of `engine`; none when nobody gave it any.
    static ViewServices* of(const QQmlEngine* engine);

    const Parts& parts() const { return m_parts; }
    Defaults& defaults() const { return *m_parts.defaults; }
    Scheduler& scheduler() const { return *m_parts.scheduler; }
    FileDesk* fileDesk() const { return m_parts.fileDesk; }
    FileChooser* fileChooser() const { return m_parts.fileChooser; }
    PreviewImageCache& previewImages() const { return *m_parts.previewImages; }
    FileLinkResolver& fileLinks() const { return *m_parts.fileLinks; }
    PreviewCache& previews() const { return *m_parts.previews; }
    MarkdownCache& markdown() const { return *m_parts.markdown; }
    CloseActions& closeActions() const { return *m_parts.closeActions; }
    LiveCanvas& liveCanvas() const { return *m_parts.liveCanvas; }
    ThisComputer& thisComputer() const { return *m_parts.thisComputer; }
    PendingThumbnails& pendingThumbnails() const { return *m_parts.pendingThumbnails; }
    QNetworkAccessManager* pictureNetwork() const { return m_parts.pictureNetwork; }
    Environments* environments() const { return m_parts.environments; }
    AppNotifications* notifications() const { return m_parts.notifications; }
    AppUpdater* updater() const { return m_parts.updater; }
    const std::optional<QString>& webEngineRefusal() const { return m_parts.webEngineRefusal; }

    // Tests put fakes in place while a view runs.
    void setScheduler(Scheduler* scheduler) { m_parts.scheduler = scheduler; }
    void setFileDesk(FileDesk* desk) { m_parts.fileDesk = desk; }
    void setFileChooser(FileChooser* chooser) { m_parts.fileChooser = chooser; }

private:
    Parts m_parts;
};

} // namespace ostrel
