/*
 * Ties a QML close action to its element's lifetime and closes sheets ahead of quitting.
 * Completion registers the action and destruction removes it. The static functions need no
 * element: `waitForSheetsToClose` polls through the scheduler, and a pass that finds a sheet calls
 * `closeSheets`.
 */
#include "ClosesBeforeQuitting.h"

#include <algorithm>
#include <memory>

#include "platform/Scheduler.h"
#include "platform/SheetHost.h"
#include "settings/ViewServices.h"
#include "window/CloseActions.h"

namespace ostrel {

ClosesBeforeQuitting::ClosesBeforeQuitting(QObject* parent)
    : QObject(parent)
{
}

ClosesBeforeQuitting::~ClosesBeforeQuitting()
{
    // `m_actions` stays null when completion registered nothing.
    if (m_actions && !m_id.isNull())
        m_actions->remove(m_id);
}

void ClosesBeforeQuitting::setClose(const QJSValue& close)
{
    if (m_close.strictlyEquals(close))
        return;
    m_close = close;
    emit closeChanged();
}

void ClosesBeforeQuitting::componentComplete()
{
    QJSValue action = m_close;
    // QML has assigned the initial properties by now, so `close` and `services` can both be read.
    // Without a callable or a CloseActions nothing is registered.
    if (!action.isCallable() || !m_services || !m_services->parts().closeActions)
        return;
    m_actions = &m_services->closeActions();
    m_id = m_actions->add([action]() mutable { action.call(); });
}

std::function<void()> ClosesBeforeQuitting::closeFlag(std::function<bool()> read, std::function<void(bool)> write)
{
    return [read = std::move(read), write = std::move(write)] {
        if (read())
            write(false);
    };
}

void ClosesBeforeQuitting::closeSheets(const CloseActions& actions, SheetHost& host)
{
    actions.runAll();
    for (QObject* window : host.windows()) {
        // A window that is itself a sheet is skipped here; the recursion from its parent reaches
        // it.
        if (!host.hasSheetParent(window))
            endAttachedSheets(host, window);
    }
}

void ClosesBeforeQuitting::endAttachedSheets(SheetHost& host, QObject* window)
{
    QObject* sheet = host.attachedSheet(window);
    if (!sheet)
        return;
    // Depth first: if the window carries A and A carries B, B is ended on A before A is ended on
    // the window.
    endAttachedSheets(host, sheet);
    host.endSheet(window, sheet);
}

bool ClosesBeforeQuitting::anyWindowHasSheet(const SheetHost& host)
{
    const QList<QObject*> windows = host.windows();
    return std::any_of(windows.begin(), windows.end(), [&](QObject* w) { return host.attachedSheet(w) != nullptr; });
}

void ClosesBeforeQuitting::waitForSheetsToClose(const CloseActions& actions, SheetHost& host, Scheduler& scheduler,
                                                std::chrono::milliseconds timeout, QObject* context,
                                                std::function<void()> then)
{
    // Fixed once, so repeated checks do not extend the wait.
    const std::chrono::milliseconds deadline = scheduler.now() + timeout;
    auto check = std::make_shared<std::function<void()>>();
    // The step holds itself only through the scheduler's pending call.
    *check = [&actions, &host, &scheduler, deadline, context, then = std::move(then), weak = std::weak_ptr(check)] {
        if (anyWindowHasSheet(host))
            closeSheets(actions, host);
        // Looks again because closing may have worked at once, in which case `then` runs in this
        // same pass. At the deadline `then` runs even with sheets still open.
        if (anyWindowHasSheet(host) && scheduler.now() < deadline) {
            if (auto self = weak.lock())
                scheduler.after(step, context, [self] { (*self)(); });
            return;
        }
        then();
    };
    // The first check waits a step too, even when no sheet is open.
    scheduler.after(step, context, [check] { (*check)(); });
}

} // namespace ostrel
