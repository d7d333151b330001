/*
 * Runs delayed calls on Qt's single-shot timers and reads time from the steady clock, handed out
 * through makeSystem as the abstract type.
 */
#include "platform/Scheduler.h"

#include <QTimer>

namespace ostrel {

namespace {

class SystemScheduler final : public Scheduler {
public:
    void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> fire) override
    {
        // Qt drops the pending call when `context` is destroyed first, so no cancelling is needed
        // here.
        QTimer::singleShot(delay, context, std::move(fire));
    }
    std::chrono::milliseconds now() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
};

} // namespace

std::unique_ptr<Scheduler> Scheduler::makeSystem()
{
    return std::make_unique<SystemScheduler>();
}

} // namespace ostrel
