/*
 * Restarts a monotonic timer whenever one of the listed input events passes through the
 * application's event filter, and reports the time since then on request.
 */
#include "platform/linux/InputActivity.h"

#include <QEvent>
#include <QGuiApplication>

namespace ostrel {

InputActivity::InputActivity(QObject* parent)
    : QObject(parent)
{
    // Starting the app counts as input.
    m_sinceInput.start();
    // The application object must exist by now; without it no filter is installed and the time
    // just grows from construction.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

bool InputActivity::appIsActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

double InputActivity::secondsSinceLastInput() const
{
    // Milliseconds to seconds: 1500 becomes 1.5.
    return double(m_sinceInput.elapsed()) / 1000.0;
}

bool InputActivity::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
        m_sinceInput.restart();
        break;
    default:
        break;
    }
    // The event is watched, not consumed, so it still reaches its receiver.
    return QObject::eventFilter(watched, event);
}

} // namespace ostrel
