#include "platform/Scheduler.h"

#include <QTimer>

namespace ostrel {

namespace {

class SystemScheduler final : public Scheduler {
public:
    void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> fire) override
    {
        QTimer::singleShot(delay, context, std::move(fire));
    }
    std::chrono::milliseconds now() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
};

Scheduler* viewScheduler = nullptr;

} // namespace

Scheduler& Scheduler::system()
{
    static SystemScheduler scheduler;
    return scheduler;
}

Scheduler& Scheduler::views()
{
    return viewScheduler ? *viewScheduler : system();
}

void Scheduler::setViews(Scheduler* scheduler)
{
    viewScheduler = scheduler;
}

} // namespace ostrel
