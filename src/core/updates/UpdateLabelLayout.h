#pragma once
// How the pill's server label fits its width: "Update", the server's name,
// "·" and the version, with a gap between them. A narrow rail first cuts the
// name down to 25 points (or its own width when shorter), then drops
// "Update", then drops the name and the dot and cuts the version. Pure.

#include <array>

#include <QList>

namespace ostrel {

struct UpdateLabelLayout {
    static constexpr double leastName = 25;

    struct Placed {
        bool shown = false;
        double x = 0;
        double width = 0;
        bool operator==(const Placed&) const = default;
    };

    // Width = the natural width (widths plus gaps), or the proposed width when smaller.
    static double fittingWidth(const QList<double>& widths, double gap, double proposed);
    // Where each of exactly four pieces goes in `width`; with any other
    // count nothing is shown.
    static QList<Placed> place(const QList<double>& widths, double width, double gap);
};

} // namespace ostrel
