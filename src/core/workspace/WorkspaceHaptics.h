#pragma once
// WorkspaceHaptics: the Workspace page's "ostrelHaptics" bridge. A request
// plays only when it comes from the main frame of the Workspace's own origin
// (scheme, host and port, default ports counted), names one of the five kinds
// exactly, and comes at least 0.05 s after the last one that played; any
// other is dropped, never queued, and the page gets no answer.
//
// This desktop has no haptic output: `performed` reports the pattern, and
// nothing else happens. Made by the Workspace canvas, which supplies the
// address of the page it last loaded and its clock. Main thread only.

#include <chrono>
#include <functional>
#include <optional>

#include <QJsonValue>
#include <QObject>
#include <QUrl>

#include "workspace/WorkspaceBridge.h"

namespace ostrel {

class Scheduler;

class WorkspaceHaptics : public QObject {
    Q_OBJECT

public:
    // The feedback patterns each kind plays.
    enum class Pattern { generic = 0, alignment = 1, levelChange = 2 };
    static constexpr std::chrono::milliseconds minimumGap{50};

    WorkspaceHaptics(std::function<std::optional<QUrl>()> workspace, Scheduler& clock, QObject* parent = nullptr);

    // Whether a message's frame is the main frame of the Workspace shown at
    // `workspace`.
    static bool fromWorkspaceMainFrame(const WorkspaceBridgeFrame& frame, const std::optional<QUrl>& workspace);
    // The pattern of a request body, or none.
    static std::optional<Pattern> patternOf(const QJsonValue& body);

    void play(const QJsonValue& body, const WorkspaceBridgeFrame& frame);

signals:
    void performed(int pattern);

private:
    std::function<std::optional<QUrl>()> m_workspace;
    Scheduler& m_clock;
    std::optional<std::chrono::milliseconds> m_last;
};

} // namespace ostrel
