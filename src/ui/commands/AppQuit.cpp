/*
 * quit() builds one finishing callback, then either runs it at once, when the services are gone,
 * or asks the sheets to close and hands it to the wait for them.
 */
#include "AppQuit.h"

#include <QCoreApplication>

#include "platform/Scheduler.h"
#include "settings/ViewServices.h"
#include "window/ClosesBeforeQuitting.h"

namespace ostrel {

AppQuit::AppQuit(ViewServices* services, QObject* parent)
    : QObject(parent)
    , m_services(services)
{
}

AppQuit* AppQuit::create(QQmlEngine* engine, QJSEngine*)
{
    // The engine's own services, not a search through parents.
    return new AppQuit(ViewServices::of(engine));
}

void AppQuit::setQuitAction(const QJSValue& action)
{
    m_quitAction = action;
    emit quitActionChanged();
}

void AppQuit::quit()
{
    // The callback can run after quit() has returned, so it holds this object weakly. With the
    // object gone, or no callable action set, the application quits the ordinary way.
    QPointer<AppQuit> self(this);
    auto finish = [self] {
        if (self && self->m_quitAction.isCallable())
            self->m_quitAction.call();
        else
            QCoreApplication::quit();
    };
    if (!m_services) {
        finish();
        return;
    }
    ClosesBeforeQuitting::closeSheets(m_services->closeActions(), m_sheets);
    ClosesBeforeQuitting::waitForSheetsToClose(m_services->closeActions(), m_sheets, m_services->scheduler(),
                                               ClosesBeforeQuitting::quitTimeout, this, std::move(finish));
}

} // namespace ostrel
