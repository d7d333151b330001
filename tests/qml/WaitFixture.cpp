#include "WaitFixture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

bool WaitFixture::forFrame(QQuickItem* item, int timeout)
{
    QQuickWindow* window = item ? item->window() : nullptr;
    if (!window || !window->isVisible())
        return false;
    QEventLoop loop;
    // A threaded render loop says a frame is out from its own thread.
    connect(window, &QQuickWindow::frameSwapped, &loop, [&loop] { loop.exit(0); }, Qt::QueuedConnection);
    QTimer::singleShot(timeout, &loop, [&loop] { loop.exit(1); });
    window->update();
    const bool drawn = loop.exec() == 0;
    // As Qt Test's waits do: what was deleted later goes too, which a nested
    // event loop leaves alone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return drawn;
}

bool WaitFixture::forDeletion(QObject* object, int timeout)
{
    const QPointer<QObject> watched(object);
    return QTest::qWaitFor([&watched] { return watched.isNull(); }, timeout);
}
