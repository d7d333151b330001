/*
 * Computes the drawer's geometry from its width and the drag's travel, where a negative `dx` is
 * movement to the left. A drag value, when given, takes precedence over `open`.
 */
#include "NarrowDrawer.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

double NarrowDrawer::width(double layoutWidth)
{
    return std::min(share * layoutWidth, maxWidth);
}

bool NarrowDrawer::dragStarts(double dx, double dy)
{
    // A tie does not start a drag: dx -10 with dy 5 does, dx -10 with dy 10 does not.
    return -dx > std::abs(dy);
}

double NarrowDrawer::revealed(double drawerWidth, double dx)
{
    return std::min(drawerWidth, std::max(0.0, drawerWidth + dx));
}

double NarrowDrawer::predictedEnd(double dx, double velocity)
{
    return dx + velocity * coastSeconds;
}

bool NarrowDrawer::staysOpen(double drawerWidth, double predictedDx)
{
    return predictedDx > -0.5 * drawerWidth;
}

double NarrowDrawer::offset(double drawerWidth, bool open, std::optional<double> revealedByDrag)
{
    if (revealedByDrag)
        return *revealedByDrag - drawerWidth;
    return open ? 0 : -1.04 * drawerWidth - 40;
}

double NarrowDrawer::progress(double drawerWidth, bool open, std::optional<double> revealedByDrag)
{
    // Guards the division below before the layout has a width.
    if (drawerWidth <= 0)
        return 0;
    const double shown = revealedByDrag ? *revealedByDrag : (open ? drawerWidth : 0);
    return shown / drawerWidth;
}

} // namespace ostrel
