#pragma once
// Where the command palette's panel sits over its window. A pure function;
// any thread.

#include <QRectF>
#include <QSizeF>

namespace ostrel::PaletteFrame {

constexpr double maxWidth = 600;
constexpr double maxHeight = 460;
// From the window's top edge to the panel's.
constexpr double top = 70;
// The least room left between the panel and the window's sides and bottom.
constexpr double margin = 16;

// The panel over a window of `window` size whose content would be
// `contentHeight` high: centred across, at most maxWidth wide with at least
// `margin` on either side, `top` below the window's top, as high as its
// content up to maxHeight and never past the window's bottom margin.
QRectF panel(QSizeF window, double contentHeight);

} // namespace ostrel::PaletteFrame
