/*
 * Sizes the panel before centring it, so a window too small for the margins gives a zero size,
 * never a negative one.
 */
#include "PaletteFrame.h"

#include <algorithm>

namespace ostrel::PaletteFrame {

QRectF panel(QSizeF window, double contentHeight)
{
    const double width = std::max(0.0, std::min(maxWidth, window.width() - 2 * margin));
    const double room = std::max(0.0, window.height() - top - margin);
    const double height = std::clamp(contentHeight, 0.0, std::min(maxHeight, room));
    return {(window.width() - width) / 2, top, width, height};
}

} // namespace ostrel::PaletteFrame
