#pragma once
// What the view benchmarks share: drawing one frame and timing it, the
// process's CPU time, and turning the event loop for a while with a tick.

#include <ctime>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickWindow>

namespace ostrel::bench {

// Draws one frame synchronously: polish, layout, synchronisation and drawing.
inline double frameMs(QQuickWindow& window)
{
    QElapsedTimer t;
    t.start();
    window.grabWindow();
    return double(t.nsecsElapsed()) / 1e6;
}

inline double cpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

// Runs the event loop for `ms`, calling `tick` every `everyMs`.
template <class Tick>
void runFor(int ms, int everyMs, Tick tick)
{
    QElapsedTimer t;
    t.start();
    qint64 next = 0;
    while (t.elapsed() < ms) {
        if (t.elapsed() >= next) {
            tick();
            next += everyMs;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

} // namespace ostrel::bench
