#pragma once
// Keeps every thread of the shared worker pool busy until released. Work the
// code hands to the pool then waits, while work done on the GUI thread would
// already be done: a test holds the pool, starts an operation, sees that its
// result has not come while the event loop turns, releases the pool and sees
// it come.

#include <memory>

#include <QSemaphore>
#include <QThreadPool>

namespace ostrel::test {

class HeldWorkerPool {
public:
    HeldWorkerPool()
        : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        auto started = std::make_shared<QSemaphore>();
        for (int i = 0; i < m_threads; ++i) {
            QThreadPool::globalInstance()->start([started, gate = m_gate] {
                started->release();
                gate->acquire();
            });
        }
        // Every thread is taken once each holder runs.
        started->acquire(m_threads);
    }
    ~HeldWorkerPool() { release(); }
    HeldWorkerPool(const HeldWorkerPool&) = delete;
    HeldWorkerPool& operator=(const HeldWorkerPool&) = delete;

    void release()
    {
        if (m_held) {
            m_held = false;
            m_gate->release(m_threads);
        }
    }

private:
    int m_threads;
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    bool m_held = true;
};

} // namespace ostrel::test
