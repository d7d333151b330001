#pragma once
// WorkspaceWebPage: the Workspace web view as the canvas drives it. It is
// declared inside the view (WorkspaceWebView), which binds its address and
// loading flag here and carries out what it asks (`loadWanted`,
// `reloadWanted`, `stopWanted`, `scriptWanted`); it hands the view's reports
// to the canvas in the canvas's own terms, and adopts itself into the canvas
// once it is complete. The web engine's view item has no public C++ class,
// so it is driven through these typed signals and bindings.
//
// Owned by its view item; main thread only.

#include <QHash>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "window/WorkspacePage.h"
#include "workspace/WorkspaceCanvas.h"

namespace ostrel {

class WorkspaceWebPage : public WorkspacePage, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged REQUIRED)
    Q_PROPERTY(ostrel::WorkspaceCanvas* canvas READ canvas WRITE setCanvas NOTIFY canvasChanged REQUIRED)
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)

public:
    explicit WorkspaceWebPage(QObject* parent = nullptr);

    QQuickItem* item() const { return m_item; }
    void setItem(QQuickItem* item);
    WorkspaceCanvas* canvas() const { return m_canvas; }
    void setCanvas(WorkspaceCanvas* canvas);
    void setUrl(const QUrl& url);
    void setLoading(bool loading);

    QObject* view() const override { return m_item; }
    QUrl url() const override { return m_url; }
    bool loading() const override { return m_loading; }
    void load(const QUrl& url) override;
    void reload(bool bypassCache) override;
    void stop() override;
    WorkspacePagePlace place() const override;
    void runScript(const QString& script, int world, std::function<void(const QVariant&)> done) override;

    // The view's answer to `scriptWanted` under `token`.
    Q_INVOKABLE void scriptDone(int token, const QVariant& result);

    // The view's reports; `status`, `errorDomain` and `navigationType` are
    // the web engine's own values, checked against its enums at build time.
    Q_INVOKABLE void loadingReported(int status, int errorDomain, int errorCode, const QString& errorString);
    Q_INVOKABLE bool allowsNavigation(const QUrl& url, int navigationType, bool isMainFrame);
    Q_INVOKABLE void newWindowRequested(const QUrl& url, bool userInitiated);
    Q_INVOKABLE void progressChanged(int percent);
    Q_INVOKABLE void renderProcessEnded();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void itemChanged();
    void canvasChanged();
    void urlChanged();
    void loadingChanged();
    void loadWanted(const QUrl& url);
    void reloadWanted(bool bypassCache);
    void stopWanted();
    void scriptWanted(const QString& script, int world, int token);

private:
    QPointer<QQuickItem> m_item;
    QPointer<WorkspaceCanvas> m_canvas;
    QUrl m_url;
    bool m_loading = false;
    int m_tokens = 0;
    QHash<int, std::function<void(const QVariant&)>> m_scripts;
};

} // namespace ostrel
