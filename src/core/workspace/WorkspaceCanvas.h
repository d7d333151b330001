#pragma once
// WorkspaceCanvas: the keeper of a window's one Workspace web view. The web
// view is made by the first host view of the pane and then kept for the
// canvas's life: every later host view takes the same one over, so the page,
// its scroll position and its script state survive layout switches, panel
// changes and hiding. It records the address and reload count it last loaded
// (a host update with the same pair never reloads), owns the page's loader
// and bridge, and makes the web view's decisions: the navigation policy, new
// windows, permissions, and what a load's progress means to the loader.
//
// One per window state (shell/WindowState makes it as its child and shows it
// as `canvas`, so a new environment gets a new canvas and a new web view). The
// web view is a QML item the views make; the canvas drives it only through
// the WorkspacePage the views adopt into it. Main thread only.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include "store/StoreServices.h"
#include "window/WorkspaceKeys.h"
#include "window/WorkspacePage.h"
#include "workspace/WorkspaceBridge.h"
#include "workspace/WorkspaceHaptics.h"
#include "workspace/WorkspaceLoader.h"
#include "workspace/WorkspaceLocationBridge.h"
#include "workspace/WorkspacePolicy.h"

namespace ostrel {

class Scheduler;
class ViewServices;

class WorkspaceCanvas : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by each window's WindowState.")
    Q_PROPERTY(QObject* webView READ webView NOTIFY webViewChanged)
    Q_PROPERTY(bool webEngineRefused READ webEngineRefused NOTIFY webEngineRefusedChanged)
    Q_PROPERTY(ostrel::WorkspaceLoader* loader READ loader CONSTANT)
    Q_PROPERTY(ostrel::WorkspaceBridge* bridge READ bridge CONSTANT)
    Q_PROPERTY(int loadRequests READ loadRequests NOTIFY loadRequestsChanged)
    Q_PROPERTY(bool asking READ asking NOTIFY askingChanged)
    Q_PROPERTY(QString askMessage READ askMessage NOTIFY askingChanged)
    Q_PROPERTY(bool askCancellable READ askCancellable NOTIFY askingChanged)

public:
    // A load with no progress for this long is given up as unreachable.
    static constexpr std::chrono::seconds loadLimit{60};

    // `keys` (the window's, held weakly) gets the page's shortcuts and the
    // page. `services` (held weakly) opens addresses that leave the Workspace
    // and is told which canvas the user last saw.
    explicit WorkspaceCanvas(Scheduler& scheduler, QObject* parent = nullptr, WorkspaceKeys* keys = nullptr,
                             ViewServices* services = nullptr);
    ~WorkspaceCanvas() override;

    // The item that shows the page, for the views to place; none before a page was adopted.
    QObject* webView() const { return m_page ? m_page->view() : nullptr; }
    WorkspacePage* page() const { return m_page; }
    // The web engine can't start in this process (settings/WebEngineStart):
    // no web view is made, and the loader keeps `why` as its failure, which
    // no retry clears.
    void refuseWebEngine(const QString& why);
    bool webEngineRefused() const { return m_webEngineRefused; }
    WorkspaceLoader* loader() const { return m_loader; }
    WorkspaceBridge* bridge() const { return m_bridge; }
    WorkspaceHaptics* haptics() const { return m_haptics; }
    WorkspaceKeys* keys() const { return m_keys; }
    // The address of the page the canvas last loaded.
    std::optional<QUrl> workspaceAddress() const;
    WorkspaceLocationBridge* locationBridge() const { return m_location; }
    const std::optional<std::pair<QUrl, int>>& shown() const { return m_shown; }
    // Loads the canvas started (for tests and the look service).
    int loadRequests() const { return m_loadRequests; }

    // Where the user is in this canvas's page when it shows that Workspace.
    QCoro::Task<std::optional<LookPlace>> place(QUrl workspace);
    // The page's theme and space entries of its local storage; empty when
    // none come within a second, or when the canvas goes first.
    QCoro::Task<QMap<QString, QString>> readKeptStorage();
    // The script that reads them.
    static QString keptStorageReader();

    // Where addresses that leave the Workspace go; the desktop's default
    // applications unless a test puts its own in place.
    void setOpener(std::function<void(const QUrl&)> open) { m_open = std::move(open); }

    // The page of the web view the views made; the canvas keeps that view
    // from now on.
    void adopt(WorkspacePage* page);
    // A new host view took the web view over; older ones lose their rights.
    Q_INVOKABLE void attach(QObject* host);
    Q_INVOKABLE bool isHolder(QObject* host) const { return host && host == m_holder; }
    // A host view's update: loads unless that address and count are shown.
    Q_INVOKABLE void update(QObject* host, const QUrl& url, int reloads);
    // The web view entered or left a window.
    Q_INVOKABLE void setInWindow(bool inWindow);
    // The loader's load: the shown address again; false without a web view
    // in a window or before anything was shown.
    bool loadShown();

    // The web view's reports, in the terms its page adaptor puts them.
    // The web engine's LoadStatus, value for value (checked by the adaptor).
    enum class LoadStatus { started, stopped, succeeded, failed };
    bool allowsNavigation(const QUrl& url, WorkspacePolicy::Navigation navigationType, bool isMainFrame);
    void newWindowRequested(const QUrl& url, bool userInitiated);
    Q_INVOKABLE bool grantsFeature(int feature) const;
    void loadingChanged(LoadStatus status, WorkspaceLoadFailure::Domain errorDomain, int errorCode,
                        const QString& errorString);
    void progressChanged(int percent);
    void urlChanged();
    void renderProcessEnded();
    // The store's connection status changed (OstrelStore.Status): a page
    // that failed while the server was away loads again once it is back.
    Q_INVOKABLE void statusChanged(int oldStatus, int newStatus);
    static bool reconnected(int oldStatus, int newStatus);

    // The page's alert (not cancellable) or confirm, asked as a sheet of the
    // window; a web view in no window is answered false at once. The answer
    // comes back through `answered`.
    Q_INVOKABLE void ask(const QString& message, bool cancellable, bool inWindow);
    Q_INVOKABLE void answer(bool ok);
    bool asking() const { return m_asking; }
    QString askMessage() const { return m_askMessage; }
    bool askCancellable() const { return m_askCancellable; }

signals:
    void webViewChanged();
    void webEngineRefusedChanged();
    void loadRequestsChanged();
    // A new document replaced the page, or its process ended.
    void pageReset();
    void askingChanged();
    // The answer to the page's open dialog: true for its first button.
    void answered(bool ok);

private:
    void load(const QUrl& url);
    void commit();
    void watchLoad();
    void addBridges();
    void keptRead(int token, const QVariant& entries);

    Scheduler& m_scheduler;
    WorkspaceLoader* m_loader;
    WorkspaceBridge* m_bridge;
    WorkspaceHaptics* m_haptics;
    QPointer<WorkspaceKeys> m_keys;
    QPointer<ViewServices> m_services;
    WorkspaceLocationBridge* m_location;
    QPointer<WorkspacePage> m_page;
    QPointer<QObject> m_holder;
    std::optional<std::pair<QUrl, int>> m_shown;
    bool m_inWindow = false;
    bool m_webEngineRefused = false;
    bool m_wasHidden = false;
    int m_loadRequests = 0;
    int m_lastProgress = 0;
    quint64 m_watch = 0; // the load the no-progress limit watches; 0 none
    quint64 m_watchCounter = 0;
    std::function<void(const QUrl&)> m_open;
    bool m_asking = false;
    QString m_askMessage;
    bool m_askCancellable = false;
    int m_keptTokens = 0;
    struct KeptRead;
    std::map<int, std::shared_ptr<KeptRead>> m_keptReads;
};

} // namespace ostrel
