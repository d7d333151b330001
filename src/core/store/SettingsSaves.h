#pragma once
// SettingsSaves: the queue through which every change of a server-kept
// setting goes, one store's worth. It sends one change at a time, shows the
// value the user expects while the request is out, keeps the newest unsent
// change of a field as a draft, records a sentence per field that failed,
// and, when the event stream reconnects while a change is out (so its
// outcome is unknown), reads the server's value again until a read that is
// known to be fresh arrives, pausing 1, 2, 4, 8, 16 and then 30 s between
// failed reads.
//
// Owned by the store, which hands it a narrow context: the preset value, a
// read of the server's settings, a scheduler and a show handler that
// publishes what the queue shows. Main thread only; stale work is recognised
// by the generation counter and read numbers, never locked out. Every
// request's and read's outcome reaches the queue on a later turn of the event
// loop, so a request that ends inside the call that starts or abandons it
// cannot re-enter the queue.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QHash>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "common/Result.h"
#include "model/ServerSettings.h"
#include "store/SettingsField.h"
#include "store/StoreServices.h"

namespace ostrel {

class Scheduler;

using SettingsOutcome = Result<ServerSettings, SettingsFailure>;

// The outcome of one queued save, for whoever asked for it. Set at most once.
class SettingsSave {
public:
    bool isResolved() const { return m_result.has_value(); }
    const std::optional<SettingsOutcome>& result() const { return m_result; }
    // Runs `then` with the outcome: now when it is known, else once it is.
    void whenDone(std::function<void(const SettingsOutcome&)> then);
    // Idempotent: a second outcome is dropped.
    void resolve(const SettingsOutcome& outcome);

private:
    std::optional<SettingsOutcome> m_result;
    QList<std::function<void(const SettingsOutcome&)>> m_waiting;
};

class SettingsSaves : public QObject, public SettingsQueue {
    Q_OBJECT
    QML_ANONYMOUS

public:
    // Edits one field of a settings value in place.
    using Change = std::function<void(ServerSettings&)>;
    // Looks at the server's answer; a sentence means the change did not take.
    using Verify = std::function<std::optional<QString>(const ServerSettings&)>;
    // Hands over the outcome of a request or read, exactly once.
    using Done = std::function<void(SettingsOutcome)>;
    // Abandons a request; its Done may still come, even from inside the call.
    using Abandon = std::function<void()>;
    // Starts one request or read.
    using Send = std::function<Abandon(Done)>;

    struct Context {
        ServerSettings preset;
        // Reads the server's settings again (GET /api/state).
        Send fetch;
        Scheduler* scheduler = nullptr;
        // Publishes the value to show, the queue's state and its problems.
        std::function<void(const ServerSettings&, const SettingsSaving&, const SettingsProblems&)> show;
    };

    explicit SettingsSaves(Context context, QObject* parent = nullptr);
    ~SettingsSaves() override;

    // Starts the save now, or refuses it while another runs or a check is
    // under way (the field then shows the refusal).
    Result<std::shared_ptr<SettingsSave>, SettingsFailure> save(SettingsField field, Change change, Verify verify,
                                                                 Send send);
    // Queues the change behind the running one; a newer change of the same
    // field replaces the older one and goes to the back. Never refused.
    void saveWhenFree(SettingsField field, Change change, Send send);
    // Shows `change` at once, before any save (a slider being dragged).
    void setDraft(SettingsField field, Change change);
    void recordFailure(SettingsField field, const QString& text);
    // Reads again at once when a check waits between failed reads.
    void retryCheck();

    // SettingsQueue: the store's reads, events, reconnects and end.
    qint64 beginRead() override { return ++m_reads; }
    void receive(const ServerSettings& settings, std::optional<qint64> read) override;
    void handleReconnect() override;
    void close() override;

    ServerSettings currentValue() const;
    SettingsSaving saving() const;
    const SettingsProblems& problems() const { return m_problems; }
    bool isClosed() const { return m_closed; }
    bool isChecking() const { return m_checking; }
    std::optional<qint64> freshFrom() const { return m_freshFrom; }
    int failedChecks() const { return m_failedChecks; }
    qint64 generation() const { return m_generation; }

    // Pauses after failed reads of one check, by the count of earlier failures.
    static std::chrono::milliseconds recheckPause(int failures);

private:
    struct Job {
        SettingsField field;
        Change change;
        Verify verify;
        qint64 generation = 0;
        std::shared_ptr<SettingsSave> save;
        Abandon abandon;
        bool finished = false;
    };
    using JobRef = std::shared_ptr<Job>;

    void receiveRead(const ServerSettings& settings, qint64 read, bool forced);
    void startJob(SettingsField field, Change change, Verify verify, Send send);
    void finishJob(const JobRef& job, const SettingsOutcome& outcome);
    void startNext();
    void scheduleRecheck();
    void stopRecheck();
    void recheckFailed(qint64 task, const SettingsFailure& failure);
    void show();

    Context m_context;
    ServerSettings m_server;
    qint64 m_generation = 0;
    JobRef m_running;
    QList<JobRef> m_cutOff;
    bool m_checking = false;
    qint64 m_reads = 0;
    qint64 m_newestRead = 0;
    std::optional<qint64> m_freshFrom;
    // The re-check task: its number, none when no re-check runs. A task whose
    // number is no longer this one stops at its next step.
    std::optional<qint64> m_rechecking;
    qint64 m_recheckTasks = 0;
    Abandon m_recheckRead;
    int m_failedChecks = 0;
    bool m_closed = false;
    QList<QPair<SettingsField, Change>> m_drafts;
    QList<QPair<SettingsField, Send>> m_waiting;
    SettingsProblems m_problems;
};

} // namespace ostrel
