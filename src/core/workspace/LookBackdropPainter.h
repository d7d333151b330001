#pragma once
// LookBackdropPainter: paints the backdrop of a look as the Workspace pane's
// background layers show it: its own colour, or the theme's bg, the
// background picture (cropped to fill its place, blurred, stronger under
// glass), the tint at the pane's opacity and the glass sheen and hairline.
//
// Stateless; owned by the app's services and shared by every store. Main thread only.

#include <optional>

#include <QImage>

#include "store/StoreServices.h"

namespace ostrel {

class LookBackdropPainter final : public LookRenderer {
public:
    QCoro::Task<std::optional<QImage>> renderBackdrop(LookBackdrop backdrop) override;
    // None for a size no look is drawn at.
    static std::optional<QImage> paint(const LookBackdrop& backdrop);
};

} // namespace ostrel
