/*
 * Notices that the program's file on disk was replaced and starts the new one in place of this
 * process. The constructor stamps the file, watch begins timed looks, and the first differing
 * stamp leads through relaunch, which closes open sheets, to launch.
 */
#include "updates/UpdateRelaunch.h"

#include <QFileInfo>

#include "platform/ProgramLauncher.h"
#include "platform/Scheduler.h"
#include "platform/SheetHost.h"
#include "window/ClosesBeforeQuitting.h"

namespace ostrel {

// The stamp is taken from m_inputs, not the moved-from parameter, so m_inputs must be initialised
// before m_started.
UpdateRelaunch::UpdateRelaunch(Inputs inputs, QObject* parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_started(stampOf(m_inputs.program))
{
}

UpdateRelaunch::Stamp UpdateRelaunch::stampOf(const QString& path)
{
    QFileInfo info(path);
    // Makes each query below go to the file system instead of a remembered answer.
    info.setCaching(false);
    if (!info.exists())
        return {};
    return {true, info.size(), info.lastModified(), info.birthTime()};
}

void UpdateRelaunch::watch()
{
    if (m_watching || !m_inputs.scheduler || m_inputs.program.isEmpty())
        return;
    m_watching = true;
    m_inputs.scheduler->after(lookInterval, this, [this] { look(); });
}

void UpdateRelaunch::look()
{
    const Stamp now = stampOf(m_inputs.program);
    // A program missing for a moment is one being replaced.
    if (now.exists && now != m_started) {
        relaunch();
        return;
    }
    // Each look books the next one, so the looks end once a relaunch begins.
    m_inputs.scheduler->after(lookInterval, this, [this] { look(); });
}

void UpdateRelaunch::relaunch()
{
    if (m_relaunching)
        return;
    m_relaunching = true;
    // Without both the close actions and the sheets, no sheet counts as open and the launch
    // follows at once.
    const bool sheetOpen = m_inputs.closeActions && m_inputs.sheets
        && ClosesBeforeQuitting::anyWindowHasSheet(*m_inputs.sheets);
    if (!sheetOpen) {
        launch();
        return;
    }
    ClosesBeforeQuitting::closeSheets(*m_inputs.closeActions, *m_inputs.sheets);
    // A sheet that will not close holds the relaunch back 2 seconds at most.
    ClosesBeforeQuitting::waitForSheetsToClose(*m_inputs.closeActions, *m_inputs.sheets, *m_inputs.scheduler,
                                               sheetsTimeout, this, [this] { launch(); });
}

void UpdateRelaunch::launch()
{
    if (m_inputs.closeActions && m_inputs.sheets)
        ClosesBeforeQuitting::closeSheets(*m_inputs.closeActions, *m_inputs.sheets);
    // Quits only after the new process has started; if that fails, this one keeps running.
    if (!m_inputs.launcher || !m_inputs.launcher->startDetached(m_inputs.program, {}))
        return;
    if (m_inputs.quit)
        m_inputs.quit();
}

} // namespace ostrel
