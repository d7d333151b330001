#pragma once
// LiveCanvas: the Workspace canvas whose web view was last put into a new
// host view, from which the looks take where the user is. One for the app,
// owned by its services; main thread only.

#include <optional>

#include <QPointer>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include "workspace/WorkspaceCanvas.h"

namespace ostrel {

class LiveCanvas {
public:
    WorkspaceCanvas* canvas() const { return m_canvas; }
    void setCanvas(WorkspaceCanvas* canvas) { m_canvas = canvas; }
    // Where the user is in the live canvas's page when it shows the
    // Workspace at `workspace`; none without a live canvas.
    QCoro::Task<std::optional<LookPlace>> place(QUrl workspace) const;

private:
    QPointer<WorkspaceCanvas> m_canvas;
};

} // namespace ostrel
