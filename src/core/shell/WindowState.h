#pragma once
// WindowState: the state of one window for the environment it shows: its
// AppUI (layout, sheets, requests) and its Workspace canvas, which keeps the
// window's one web view. Made by the window's environment root in QML and
// handed the engine's services (`services: Services`), or in C++ with them;
// dropped when the selected environment changes, so a new environment gets a
// new canvas and web view.
//
// The canvas is made as the services arrive, before the window's views are:
// none when the services have no scheduler (a view loaded on its own). Main
// thread only.

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "settings/ViewServices.h"
#include "window/AppUI.h"
#include "workspace/WorkspaceCanvas.h"

namespace ostrel {

class WindowState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrel::ViewServices* services READ services WRITE setServices REQUIRED)
    Q_PROPERTY(ostrel::AppUI* ui READ ui CONSTANT)
    Q_PROPERTY(ostrel::WorkspaceCanvas* canvas READ canvas NOTIFY canvasChanged)
    // The reloads asked for in this window: the canvas loads its page again
    // when a host view hands it a count it has not shown.
    Q_PROPERTY(int reloads READ reloads NOTIFY reloadsChanged)

public:
    explicit WindowState(QObject* parent = nullptr);
    WindowState(ViewServices& services, QObject* parent);

    ViewServices* services() const { return m_services; }
    // Takes the first services it is given; later ones change nothing.
    void setServices(ViewServices* services);
    AppUI* ui() const { return m_ui; }
    WorkspaceCanvas* canvas() const { return m_canvas; }
    int reloads() const { return m_reloads; }

signals:
    void canvasChanged();
    void reloadsChanged();

private:
    QPointer<ViewServices> m_services;
    AppUI* m_ui;
    WorkspaceCanvas* m_canvas = nullptr;
    int m_reloads = 0;
};

} // namespace ostrel
