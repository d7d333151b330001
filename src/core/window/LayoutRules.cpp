/*
 * Answers the layouts' questions from the arguments alone, keeping no state between calls. The
 * drawer methods pass on to NarrowDrawer, where the arithmetic is, after turning QML's pair of
 * `dragging` and `revealed` into one optional value. The rest choose a pane set, scan the
 * environments or build the texts shown.
 */
#include "LayoutRules.h"

#include <optional>

#include <QVariantMap>

#include "window/NarrowDrawer.h"

namespace ostrel {

namespace {

// QML hands over a number even when no drag is going on. Folding the flag into an optional keeps a
// stale `revealed` from moving a drawer that is at rest.
std::optional<double> dragged(bool dragging, double revealed)
{
    return dragging ? std::optional<double>(revealed) : std::nullopt;
}

} // namespace

QString LayoutRules::switcherName(int environmentCount, bool hasActive, const QString& activeName)
{
    return environmentCount > 1 && hasActive ? activeName : QString();
}

QString LayoutRules::switcherAccessibleName(bool hasActive, const QString& activeName)
{
    return QStringLiteral("Ostrel. Environment: ") + (hasActive ? activeName : QStringLiteral("Ostrel"));
}

bool LayoutRules::unreadElsewhere(const QVariantList& environments, const QString& selectedId)
{
    for (const QVariant& entry : environments) {
        const QVariantMap map = entry.toMap();
        // A missing `id` reads as an empty string and a missing `needsYou` as false, so an
        // incomplete entry raises no mark by itself.
        if (map.value(QStringLiteral("id")).toString() != selectedId && map.value(QStringLiteral("needsYou")).toBool())
            return true;
    }
    return false;
}

LayoutRules::Panes LayoutRules::panes(bool chatHidden, bool workspaceHidden)
{
    // Tested first, so with both flags set the Workspace still shows and the window is not left
    // without a pane.
    if (chatHidden)
        return Panes::Workspace;
    return workspaceHidden ? Panes::Chat : Panes::Both;
}

double LayoutRules::drawerWidth(double layoutWidth)
{
    return NarrowDrawer::width(layoutWidth);
}

bool LayoutRules::drawerDragStarts(double dx, double dy)
{
    return NarrowDrawer::dragStarts(dx, dy);
}

double LayoutRules::drawerRevealed(double drawerWidth, double dx)
{
    return NarrowDrawer::revealed(drawerWidth, dx);
}

bool LayoutRules::drawerStaysOpen(double drawerWidth, double dx, double velocity)
{
    // The end is predicted before it is judged. With a 300 wide drawer, dx -100 and velocity -400
    // give -100 - 400 * 0.25 = -200, which is past -150, so the drawer closes; the same drag
    // released at rest stays open.
    return NarrowDrawer::staysOpen(drawerWidth, NarrowDrawer::predictedEnd(dx, velocity));
}

double LayoutRules::drawerOffset(double drawerWidth, bool open, bool dragging, double revealed)
{
    return NarrowDrawer::offset(drawerWidth, open, dragged(dragging, revealed));
}

double LayoutRules::drawerProgress(double drawerWidth, bool open, bool dragging, double revealed)
{
    return NarrowDrawer::progress(drawerWidth, open, dragged(dragging, revealed));
}

QString LayoutRules::clearChatTitle(const QString& agentName)
{
    const QString name = agentName.isEmpty() ? QStringLiteral("this agent") : agentName;
    return QStringLiteral("Clear the chat with ") + name + u'?';
}

QString LayoutRules::noAgentHeading(bool hasAgents)
{
    return hasAgents ? QStringLiteral("Choose an agent") : QStringLiteral("Add your first agent");
}

QString LayoutRules::noAgentText(bool hasAgents)
{
    return hasAgents ? QStringLiteral("Pick one from the list to open its chat.")
                     : QStringLiteral("Ostrel brings your agents into one place. Each gets its own chat here, and "
                                      "they all share the Workspace.");
}

QString LayoutRules::reconnectingText()
{
    return QStringLiteral("Lost the connection to Ostrel. Reconnecting…");
}

QString LayoutRules::clearChatMessage()
{
    return QStringLiteral(
        "Its messages and attached files are deleted, and the agent starts a new session. The Workspace is not changed.");
}

} // namespace ostrel
