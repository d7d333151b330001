#pragma once
// co_await pauseOn(scheduler, delay): resumes the coroutine once `delay` has
// passed on the scheduler's clock, so that a wait inside a flow is as
// injectable as the rest of its timing. The scheduler must outlive the wait.
// Main thread.

#include <chrono>

#include <QCoroTask>

namespace ostrel {

class Scheduler;

QCoro::Task<> pauseOn(Scheduler* scheduler, std::chrono::milliseconds delay);

} // namespace ostrel
