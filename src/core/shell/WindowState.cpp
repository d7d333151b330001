/*
 * Joins one window's AppUI with a canvas built from the view services, and counts the reload
 * requests the AppUI emits.
 */
#include "shell/WindowState.h"

#include "environments/Environments.h"
#include "platform/Scheduler.h"

namespace ostrel {

WindowState::WindowState(QObject* parent) : QObject(parent), m_ui(new AppUI(this))
{
    connect(m_ui, &AppUI::reloadRequested, this, [this] {
        ++m_reloads;
        emit reloadsChanged();
    });
}

WindowState::WindowState(ViewServices& services, QObject* parent) : WindowState(parent)
{
    setServices(&services);
}

void WindowState::setServices(ViewServices* services)
{
    // A null leaves the slot open, so real services can still arrive later.
    if (m_services || !services)
        return;
    m_services = services;
    if (Defaults* defaults = services->parts().defaults)
        m_ui->keepLayoutIn(*defaults);
    Scheduler* scheduler = services->parts().scheduler;
    // The services are already stored by now, so a later call cannot add the canvas.
    if (!scheduler)
        return;
    m_canvas = new WorkspaceCanvas(*scheduler, this, m_ui->workspaceKeys(), services);
    if (Environments* environments = services->environments())
        m_canvas->locationBridge()->setLocation(environments->workspaceLocation());
    if (services->webEngineRefusal())
        m_canvas->refuseWebEngine(*services->webEngineRefusal());
    // Emitted last, so listeners find the location and any refusal already set.
    emit canvasChanged();
}

} // namespace ostrel
