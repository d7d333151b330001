#pragma once
// WorkspacePage: the web view that shows a window's Workspace page, as the
// Workspace canvas and the window's page shortcuts drive it: its address and
// loading flag, loads, reloads and stops, where it lies in its window, and
// scripts run in its main frame. The views make the real one (a C++ adaptor
// in ui over the web engine's view item); tests give their own.
//
// Owned by the view item it adapts; the canvas holds it once adopted. Main
// thread only.

#include <functional>

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace ostrel {

// Where a page's view lies in its window.
struct WorkspacePagePlace {
    QSizeF size;
    QPointF origin;  // its top left corner in the window
    QSizeF window;   // empty while the view is in no window
};

class WorkspacePage : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The script world the page's own scripts run in.
    static constexpr int mainWorld = 0;

    // The item that shows the page, for the views to place and focus.
    virtual QObject* view() const = 0;
    virtual QUrl url() const = 0;
    // The web view's own loading flag.
    virtual bool loading() const = 0;
    virtual void load(const QUrl& url) = 0;
    // Loads the address again; `bypassCache` skips the cache.
    virtual void reload(bool bypassCache) = 0;
    virtual void stop() = 0;
    virtual WorkspacePagePlace place() const = 0;
    // Runs `script` in the main frame's `world`. `done`, when given, gets the
    // script's value; it is never called when the page goes first.
    virtual void runScript(const QString& script, int world, std::function<void(const QVariant&)> done = {}) = 0;
};

} // namespace ostrel
