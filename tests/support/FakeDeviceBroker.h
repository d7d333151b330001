/*
 * Stands in for the pairing broker and for timed pauses, both driven step by step from a test.
 * Each broker operation first goes through one shared gate, which logs the call, waits if the
 * operation is held, and hands back a failure or nothing; only without a failure does the
 * operation give its scripted answer. A pause likewise waits on a shared completion until the test
 * passes it.
 */
#pragma once
// A DeviceBroker for tests of the pairing host and the devices page, and
// pauses that pass only when the test says.

#include <algorithm>
#include <memory>
#include <optional>

#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTest>

#include "pairing/DeviceBroker.h"
#include "pairing/PairingHost.h"
#include "store/Completion.h"

namespace ostrel::test {

// Answers each operation at once, or, for the operations in `held`, once the
// test releases it. Every call is written down in order.
class FakeDeviceBroker final : public DeviceBroker {
public:
    // Entries carry the arguments, as in "approve claim-7 1234", while `held` and `failing` are
    // keyed by the bare operation, "approve".
    QStringList calls;
    // Looked at when a call arrives; taking a name out does not free calls already waiting, which
    // need release.
    QSet<QString> held;
    // A failure stays in force for every later call of its operation until the test removes it.
    QMap<QString, BrokerCallFailure> failing;
    static inline const BrokerCallFailure unanswered{QStringLiteral("Ostrel’s server on this computer did not answer."),
                                                     true, false};

    QList<PairedDevice> devices{PairedDevice{QStringLiteral("d1"), QStringLiteral("Tablet d1"), QStringLiteral("iPad"),
                                             QStringLiteral("2026-01-02T10:00:00Z"), std::nullopt, std::nullopt}};
    HostInvitation invitation{QStringLiteral("inv-1"), QStringLiteral("OSTREL1.code"),
                              QStringLiteral("2026-01-02T10:05:00Z")};
    // Answered in turn by the polls; once empty, polls fail as unanswered.
    QList<Result<PairingStatus, BrokerCallFailure>> statuses;

    // Lets the oldest held call of `op` go on, failing with `failure` if given.
    void release(const QString& op, std::optional<BrokerCallFailure> failure = std::nullopt)
    {
        // Calls are appended as they arrive, so the first match is the oldest. With start, status,
        // status waiting, releasing "status" takes the entry at index 1.
        for (qsizetype i = 0; i < m_waiting.size(); ++i) {
            if (m_waiting[i].op != op)
                continue;
            // The entry leaves the list before its call resumes, since the resumed code may make
            // another held call and change the list.
            Waiting waiting = m_waiting.takeAt(i);
            *waiting.failure = failure;
            // The failure is already stored by now, because the waiting call reads it on resuming.
            waiting.done->complete();
            return;
        }
        // Marks the test as failed but returns only from this function, so the test function
        // itself runs on.
        QFAIL("nothing held");
    }
    int waiting(const QString& op) const
    {
        return int(std::count_if(m_waiting.begin(), m_waiting.end(), [&](const Waiting& w) { return w.op == op; }));
    }

    Answer<QList<PairedDevice>> listDevices() override
    {
        auto failure = co_await pass(QStringLiteral("devices"), QStringLiteral("devices"));
        if (failure)
            co_return *failure;
        // Returned through a local copy, since co_return may move from what it is given and
        // `devices` must survive for the next call.
        QList<PairedDevice> list = devices;
        co_return list;
    }
    Answer<HostInvitation> startPairing() override
    {
        auto failure = co_await pass(QStringLiteral("start"), QStringLiteral("start"));
        if (failure)
            co_return *failure;
        HostInvitation made = invitation;
        co_return made;
    }
    Answer<PairingStatus> pairingStatus() override
    {
        auto failure = co_await pass(QStringLiteral("status"), QStringLiteral("status"));
        if (failure)
            co_return *failure;
        // Checked after the gate, so a status queued while the poll was held still answers it. A
        // poll that failed at the gate uses up no status.
        if (statuses.isEmpty())
            co_return unanswered;
        Result<PairingStatus, BrokerCallFailure> next = statuses.takeFirst();
        co_return next;
    }
    Answer<BrokerDone> cancelPairing(QString id) override
    {
        auto failure = co_await pass(QStringLiteral("cancel"), QStringLiteral("cancel ") + id);
        if (failure)
            co_return *failure;
        co_return BrokerDone{};
    }
    Answer<BrokerDone> approvePairing(QString claim, QString code) override
    {
        auto failure = co_await pass(QStringLiteral("approve"), QStringLiteral("approve ") + claim + u' ' + code);
        if (failure)
            co_return *failure;
        co_return BrokerDone{};
    }
    Answer<BrokerDone> revokeDevice(QString device) override
    {
        auto failure = co_await pass(QStringLiteral("revoke"), QStringLiteral("revoke ") + device);
        if (failure)
            co_return *failure;
        // The device stays in `devices`; a test that expects it gone from the next listing must
        // take it out itself.
        co_return BrokerDone{};
    }

private:
    // The list's entry and the waiting coroutine's copy share both pointers, so release can still
    // reach the call after the entry has been taken out.
    struct Waiting {
        QString op;
        std::shared_ptr<Completion> done;
        std::shared_ptr<std::optional<BrokerCallFailure>> failure;
    };

    // Gives the failure the operation should answer with, or none when it may go on. The call is
    // logged before any wait, so held calls show up in `calls` at once.
    QCoro::Task<std::optional<BrokerCallFailure>> pass(QString op, QString call)
    {
        calls.append(call);
        // Read before the wait, so changing `failing` while a call is held does not affect that
        // call.
        std::optional<BrokerCallFailure> failure;
        if (failing.contains(op))
            failure = failing.value(op);
        if (held.contains(op)) {
            Waiting waiting{op, std::make_shared<Completion>(), std::make_shared<std::optional<BrokerCallFailure>>()};
            m_waiting.append(waiting);
            co_await *waiting.done;
            // A failure given to release replaces the one from `failing`; a release without one
            // leaves that earlier failure standing.
            if (*waiting.failure)
                failure = *waiting.failure;
        }
        co_return failure;
    }

    QList<Waiting> m_waiting;
};

// The watch's one-second pauses, passed one at a time by the test.
struct ManualPause {
    // Every pause begun before the next pass waits on this same completion, so one pass ends them
    // all.
    std::shared_ptr<Completion> next = std::make_shared<Completion>();
    int asked = 0;
    QList<std::chrono::milliseconds> durations;

    // The pause waiting now passes; the next one waits again.
    void pass()
    {
        // A fresh completion is put in place first, so a pause begun by the resumed code waits
        // again instead of running straight through. A pass with nothing waiting is not saved up
        // for a later pause.
        std::shared_ptr<Completion> gate = std::exchange(next, std::make_shared<Completion>());
        gate->complete();
    }

    PairingHost::Pause pause()
    {
        // The function keeps a pointer to this object, which must outlive it and stay in place.
        return [this](std::chrono::milliseconds duration) { return wait(this, duration); };
    }
    static QCoro::Task<> wait(ManualPause* self, std::chrono::milliseconds duration)
    {
        // Counted before waiting, so `asked` tells how many pauses have begun, not how many have
        // passed.
        ++self->asked;
        self->durations.append(duration);
        // Held locally because pass replaces `next` while this pause is still waiting on the old
        // completion.
        std::shared_ptr<Completion> gate = self->next;
        co_await *gate;
    }
};

} // namespace ostrel::test
