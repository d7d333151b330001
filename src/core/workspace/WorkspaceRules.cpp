/*
 * Answers the pane's layout questions from the arguments and, for the launch kind, from
 * LaunchGuard's current mode.
 */
#include "workspace/WorkspaceRules.h"

#include <algorithm>

#include "model/WorkspaceRecords.h"
#include "settings/LaunchGuard.h"

namespace ostrel {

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
    // Relative text such as "host/page" can parse as a valid QUrl, so the scheme is required too.
    if (!url.isValid() || url.scheme().isEmpty())
        return {};
    return url;
}

bool WorkspaceRules::pageAllowed(const QUrl& url)
{
    const LaunchGuard::Mode& mode = LaunchGuard::current();
    // A fixture launch refuses every address before the guard is asked about it.
    if (mode.kind == LaunchGuard::Mode::Kind::fixture)
        return false;
    return !url.isEmpty() && LaunchGuard::allows(url, mode);
}

double WorkspaceRules::narrowPanelWidth(double windowWidth, double paneWidth)
{
    // With a pane of 500, a window of 601 gives 380 and one of 600 gives 500.
    return windowWidth > 600 ? std::min(380.0, paneWidth) : paneWidth;
}

} // namespace ostrel

namespace ostrel {

QSizeF WorkspaceRules::diffSheetSize(const QSizeF& window)
{
    // A width of 700 leaves 660, 900 stops at 760, and 600 is raised from 560 to 640, wider than
    // the window.
    auto fit = [](double room, double ideal, double least) { return std::max(least, std::min(ideal, room - 40)); };
    return QSizeF(fit(window.width(), 760, 640), fit(window.height(), 640, 480));
}

} // namespace ostrel
