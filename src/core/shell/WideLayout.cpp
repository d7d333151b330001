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
        const double m = share < railWidth ? share : railWidth;
        rail = m > minRail ? m : minRail;
    }
    const double room = ((width - rail) - divider) - workspaceRoom;
    const double c = room < chatWidth ? room : chatWidth;
    return {c > minChat ? c : minChat, rail};
}

} // namespace ostrel
