#include "workspace/WorkspaceRules.h"

#include <algorithm>

#include <QQmlEngine>

#include "environments/Environments.h"
#include "model/WorkspaceRecords.h"
#include "platform/Scheduler.h"
#include "settings/LaunchGuard.h"
#include "settings/ViewServices.h"
#include "window/AppUI.h"

namespace ostrel {

WorkspaceCanvas* WorkspaceRules::canvas(QObject* windowState)
{
    if (!windowState)
        return nullptr;
    if (auto* existing = windowState->findChild<WorkspaceCanvas*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    Scheduler* scheduler = ViewServices::schedulerOf(windowState);
    if (!scheduler)
        return nullptr;
    auto* ui = qobject_cast<AppUI*>(windowState);
    ViewServices* services = ViewServices::of(windowState);
    auto* canvas = new WorkspaceCanvas(*scheduler, windowState, ui ? ui->workspaceKeys() : nullptr, services);
    // Handed to QML by value of a call: the window state keeps it.
    QQmlEngine::setObjectOwnership(canvas, QQmlEngine::CppOwnership);
    if (Environments* environments = services ? services->environments() : nullptr)
        canvas->locationBridge()->setLocation(environments->workspaceLocation());
    if (services && services->webEngineRefusal())
        canvas->refuseWebEngine(*services->webEngineRefusal());
    return canvas;
}

QString WorkspaceRules::panelTitle(int panel)
{
    switch (panel) {
    case 1:
        return QStringLiteral("Version history");
    case 2:
        return QStringLiteral("Logs");
    default:
        return {};
    }
}

bool WorkspaceRules::fixtureLaunch()
{
    return LaunchGuard::current().kind == LaunchGuard::Mode::Kind::fixture;
}

QUrl WorkspaceRules::pageUrl(const QVariant& workspace)
{
    if (workspace.metaType() != QMetaType::fromType<WorkspaceInfo>())
        return {};
    const QUrl url(workspace.value<WorkspaceInfo>().url, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return {};
    return url;
}

bool WorkspaceRules::pageAllowed(const QUrl& url)
{
    const LaunchGuard::Mode& mode = LaunchGuard::current();
    if (mode.kind == LaunchGuard::Mode::Kind::fixture)
        return false;
    return !url.isEmpty() && LaunchGuard::allows(url, mode);
}

double WorkspaceRules::narrowPanelWidth(double windowWidth, double paneWidth)
{
    return windowWidth > 600 ? std::min(380.0, paneWidth) : paneWidth;
}

} // namespace ostrel

namespace ostrel {

QSizeF WorkspaceRules::diffSheetSize(const QSizeF& window)
{
    auto fit = [](double room, double ideal, double least) { return std::max(least, std::min(ideal, room - 40)); };
    return QSizeF(fit(window.width(), 760, 640), fit(window.height(), 640, 480));
}

} // namespace ostrel
