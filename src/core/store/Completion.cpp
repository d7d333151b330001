/*
 * Marks the event done, then hands each waiting coroutine to the application's event loop, or
 * resumes it in place when no application object exists.
 */
#include "store/Completion.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace ostrel {

void Completion::complete()
{
    if (m_done)
        return;
    m_done = true;
    // Moved to a local first, so the loop does not depend on the member while waiters run.
    auto waiters = std::move(m_waiters);
    m_waiters.clear();
    for (auto waiter : waiters) {
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        else
            waiter.resume();
    }
}

} // namespace ostrel
