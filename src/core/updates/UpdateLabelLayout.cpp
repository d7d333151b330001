/*
 * Computes the label's width and the position of its four pieces from widths measured by the
 * caller. The pieces are taken by position, so their order in the list matters.
 */
#include "updates/UpdateLabelLayout.h"

#include <algorithm>

namespace ostrel {

double UpdateLabelLayout::fittingWidth(const QList<double>& widths, double gap, double proposed)
{
    double natural = 0;
    for (double w : widths)
        natural += w;
    if (!widths.isEmpty())
        natural += gap * double(widths.size() - 1);
    return std::min(natural, proposed);
}

QList<UpdateLabelLayout::Placed> UpdateLabelLayout::place(const QList<double>& widths, double width, double gap)
{
    QList<Placed> placed(widths.size());
    if (widths.size() != 4)
        return placed;
    const double w0 = widths[0], w1 = widths[1], w2 = widths[2], w3 = widths[3];
    // With widths 40, 60, 5, 30, gap 3 and width 120, room is 79 and the name gets 79 - 40 - 3 =
    // 36. At width 90 room is 49: only 6 would be left beside the first piece, so that goes and
    // the name gets 49.
    const double room = width - w3 - w2 - 2 * gap;
    const double need = std::min(leastName, w1);

    std::array<double, 4> assigned{0, 0, 0, 0};
    std::array<bool, 4> shown{false, false, false, false};
    if (room - w0 - gap >= need) {
        assigned = {w0, std::min(room - w0 - gap, w1), w2, w3};
        shown = {true, true, true, true};
    } else if (room >= need) {
        assigned = {0, std::min(room, w1), w2, w3};
        shown = {false, true, true, true};
    } else {
        assigned = {0, 0, 0, std::min(width, w3)};
        shown = {false, false, false, true};
    }
    double x = 0;
    for (int i = 0; i < 4; ++i) {
        if (!shown[size_t(i)])
            continue;
        placed[i] = Placed{true, x, assigned[size_t(i)]};
        x += assigned[size_t(i)] + gap;
    }
    return placed;
}

} // namespace ostrel
