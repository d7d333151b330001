#pragma once
// NarrowDrawer: how the narrow layout's agent drawer is sized, how far it is
// revealed while the user drags it, and whether a drag that ends leaves it
// open. Pure functions, any thread.
//
// A drag only ever closes an open drawer or lets it spring back: the drawer
// takes no touches while closed, and opening is the top bar's job.

#include <optional>

namespace ostrel {

struct NarrowDrawer {
    static constexpr double share = 0.86;   // of the layout's width
    static constexpr double maxWidth = 300;
    static constexpr double dragDistance = 12; // movement before a drag is recognised
    // How long a flick is taken to coast on when working out where it ends.
    static constexpr double coastSeconds = 0.25;

    static double width(double layoutWidth);
    // A drag starts only when the movement so far is mostly to the left.
    static bool dragStarts(double dx, double dy);
    // How much of the drawer shows while a drag is `dx` from where it began.
    static double revealed(double drawerWidth, double dx);
    // Where a drag would come to rest: its travel plus its speed coasting on.
    static double predictedEnd(double dx, double velocity);
    // The drawer stays open unless the drag is predicted to end past half
    // its width to the left.
    static bool staysOpen(double drawerWidth, double predictedDx);
    // The drawer's horizontal offset: following the drag while there is one,
    // else 0 when open, and far enough left when closed that its shadow is
    // off-screen too.
    static double offset(double drawerWidth, bool open, std::optional<double> revealedByDrag);
    // 0 when closed to 1 when fully open.
    static double progress(double drawerWidth, bool open, std::optional<double> revealedByDrag);
};

} // namespace ostrel
