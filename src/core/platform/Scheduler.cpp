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
};

} // namespace

Scheduler& Scheduler::system()
{
    static SystemScheduler scheduler;
    return scheduler;
}

} // namespace ostrel
