#pragma once
// A Scheduler whose time moves only when a test advances it.

#include <chrono>
#include <functional>

#include <QList>
#include <QObject>
#include <QPointer>

#include "platform/Scheduler.h"

namespace ostrel::test {

class FakeScheduler final : public Scheduler {
public:
    void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> fire) override;

    // Moves time on by `step` and fires, in time order, every call that is
    // then due and whose context still exists.
    void advance(std::chrono::milliseconds step);

    std::chrono::milliseconds now() const override { return m_now; }
    // Calls still waiting (their context may be gone).
    int pending() const { return int(m_waiting.size()); }
    // The delays that were asked for, in order.
    QList<std::chrono::milliseconds> requested() const { return m_requested; }

private:
    struct Waiting {
        std::chrono::milliseconds due;
        QPointer<QObject> context;
        bool hadContext = false;
        std::function<void()> fire;
    };
    std::chrono::milliseconds m_now{0};
    QList<Waiting> m_waiting;
    QList<std::chrono::milliseconds> m_requested;
};

} // namespace ostrel::test
