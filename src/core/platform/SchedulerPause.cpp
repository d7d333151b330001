#include "platform/SchedulerPause.h"

#include <QObject>
#include <qcoro/qcorosignal.h>

#include "platform/Scheduler.h"

namespace ostrel {

namespace {

// The scheduler's call, as a signal a coroutine can wait for.
class SchedulerWake : public QObject {
    Q_OBJECT
signals:
    void woke();
};

} // namespace

QCoro::Task<> pauseOn(Scheduler* scheduler, std::chrono::milliseconds delay)
{
    SchedulerWake wake;
    SchedulerWake* carrier = &wake;
    scheduler->after(delay, carrier, [carrier] { emit carrier->woke(); });
    co_await qCoro(carrier, &SchedulerWake::woke);
}

} // namespace ostrel

#include "SchedulerPause.moc"
