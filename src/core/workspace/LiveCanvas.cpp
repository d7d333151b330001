/*
 * Asks the live canvas for the user's place, or answers none once that canvas is gone.
 */
#include "workspace/LiveCanvas.h"

namespace ostrel {

QCoro::Task<std::optional<LookPlace>> LiveCanvas::place(QUrl workspace) const
{
    QPointer<WorkspaceCanvas> canvas = m_canvas;
    if (!canvas)
        co_return std::nullopt;
    std::optional<LookPlace> found = co_await canvas->place(std::move(workspace));
    co_return found;
}

} // namespace ostrel
