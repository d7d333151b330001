#pragma once
// Delayed calls, behind an interface so that tests decide when time passes.
//
// `after` calls `fire` once, on the main thread, when `delay` has passed,
// unless `context` is destroyed first; `now` reads the same monotonic clock.
// The scheduler of real time uses Qt timers; tests use FakeScheduler
// (tests/support) and advance it by hand.

#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace ostrel {

class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> fire) = 0;
    // Time on a monotonic clock with an arbitrary origin.
    virtual std::chrono::milliseconds now() const = 0;

    // A scheduler of real time.
    static std::unique_ptr<Scheduler> makeSystem();
};

} // namespace ostrel
