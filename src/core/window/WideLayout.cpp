/*
 * Settles the rail first and gives the chat what remains after the rail, the divider and the
 * Workspace's reserve; drags and keyboard steps are bounded by fixed limits alone, without regard
 * to the layout's width.
 */
#include "WideLayout.h"

namespace ostrel {

PaneWidths WideLayout::paneWidths(double width, double railWidth, double chatWidth)
{
    const double share = railShare * width;
    // Written as comparisons rather than std::clamp so a stored width that is
    // not a number falls to the same side every time.
    double rail;
    if (railWidth > maxRail) {
        rail = share < maxRail ? (share > minRail ? share : minRail) : maxRail;
    } else {
        // A stored NaN fails both comparisons and ends as minRail; the chat's comparisons below
        // end at minChat likewise.
        const double m = share < railWidth ? share : railWidth;
        rail = m > minRail ? m : minRail;
    }
    // The chat's minimum outranks the Workspace's reserve: at width 700 with a stored rail of 250,
    // the rail gets 210, room is 165, and the chat still gets 300.
    const double room = ((width - rail) - divider) - workspaceRoom;
    const double c = room < chatWidth ? room : chatWidth;
    return {c > minChat ? c : minChat, rail};
}

namespace {

double bounded(double value, double low, double high)
{
    return value < low ? low : (value > high ? high : value);
}

} // namespace

double WideLayout::draggedRail(double start, double translation)
{
    return bounded(start + translation, minRail, maxRail);
}

double WideLayout::steppedRail(double laidOut, bool increment)
{
    return bounded(laidOut + (increment ? railStep : -railStep), minRail, maxRail);
}

double WideLayout::draggedChat(double start, double translation)
{
    return bounded(start + translation, minChat, maxDraggedChat);
}

double WideLayout::steppedChat(double laidOut, bool increment)
{
    return bounded(laidOut + (increment ? chatStep : -chatStep), minChat, maxDraggedChat);
}

QString WideLayout::widthText(double laidOut)
{
    return QString::number(qint64(laidOut)) + QStringLiteral(" points wide");
}

} // namespace ostrel
