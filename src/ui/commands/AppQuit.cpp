#include "AppQuit.h"

#include <QCoreApplication>
#include <QPointer>

#include "platform/Scheduler.h"
#include "shell/QuickSheets.h"
#include "window/ClosesBeforeQuitting.h"

namespace ostrel {

AppQuit::AppQuit(QObject* parent) : QObject(parent) {}

void AppQuit::setQuitAction(const QJSValue& action)
{
    m_quitAction = action;
    emit quitActionChanged();
}

void AppQuit::quit()
{
    ClosesBeforeQuitting::closeSheets(QuickSheets::shared());
    QPointer<AppQuit> self(this);
    ClosesBeforeQuitting::waitForSheetsToClose(QuickSheets::shared(), Scheduler::views(),
                                               ClosesBeforeQuitting::quitTimeout, this, [self] {
                                                   if (self && self->m_quitAction.isCallable())
                                                       self->m_quitAction.call();
                                                   else
                                                       QCoreApplication::quit();
                                               });
}

} // namespace ostrel
