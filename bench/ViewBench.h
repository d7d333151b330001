#pragma once
// What the view benchmarks share: drawing one frame and timing it, the
// process's CPU time, and turning the event loop for a while with a tick.

#include <ctime>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickWindow>
#include <QTimer>

namespace ostrel::bench {

// Deletes what was let go with deleteLater. The app's event loop does it on
// every turn; a benchmark that only calls processEvents outside any loop
// never does, and keeps every row it scrolled past alive.
inline void deleteReleased()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Draws one frame synchronously: what the last turn released is deleted, then
// polish, layout, synchronisation and drawing.
inline double frameMs(QQuickWindow& window)
{
    QElapsedTimer t;
    t.start();
    deleteReleased();
    window.grabWindow();
    return double(t.nsecsElapsed()) / 1e6;
}

inline double cpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

// Runs the event loop for `ms`, calling `tick` every `everyMs`. The loop
// sleeps between events, as the app's own does: a loop that polled
// (processEvents returns at once when nothing is pending) would keep a core
// busy and hide what the view itself costs.
template <class Tick>
void runFor(int ms, int everyMs, Tick tick)
{
    QEventLoop loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(everyMs);
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&tick] { tick(); });
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    tick();
    ticker.start();
    loop.exec();
}

// Runs the event loop for `ms` with nothing else to do: the window left alone.
inline void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace ostrel::bench
