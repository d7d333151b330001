#pragma once
// What the screens read of the manager of the server on this computer, and
// what they ask of it: whether this copy can run one at all, whether it is
// on, what is under way, what went wrong, whether an old server is still
// leaving; watching it, turning it on, its log.
//
// One per app, owned by whoever makes the environments; main thread only.
// The fields change only through the setters, which compare first: an equal
// value notifies nobody. `stateChanged` is for the state alone; `changed`
// fires for every field, the state included.

#include <optional>

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include "api/OstrelError.h"

namespace ostrel {

class LocalServerControl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by main with the environments.")

public:
    // off: not registered to run; on: registered; needsApproval: the user
    // must allow it first; missing: this copy carries no server at all.
    enum class State { off, on, needsApproval, missing };
    Q_ENUM(State)
    enum class Phase { none, stopping, starting };
    Q_ENUM(Phase)
    // What a restart asks the user, from what the server says.
    enum class RestartQuestion { busy, idle, portInUse, noAnswer };
    Q_ENUM(RestartQuestion)

    using QObject::QObject;

    State state() const { return m_state; }
    Phase phase() const { return m_phase; }
    bool stuck() const { return m_stuck; }
    // The last failure of a forced restart or a force stop; empty for none.
    QString problem() const { return m_problem; }
    bool stillStopping() const { return m_stillStopping; }
    bool onlyPort() const { return m_onlyPort; }
    bool canForceStop() const { return m_canForceStop; }
    bool forcing() const { return m_forcing; }
    bool recovering() const { return m_recovering; }
    bool needsRestart() const { return m_needsRestart; }
    int changes() const { return m_changes; }
    RestartQuestion restartQuestion() const { return m_restartQuestion; }

    // The app may replace the running server with its own; fixed for the run.
    virtual bool mayReplace() const { return false; }

    // A stop, an old server still leaving, or a recovery.
    bool isBusy() const { return m_phase == Phase::stopping || m_stillStopping || m_recovering; }
    QString describeStillStopping() const;

    // Starts watching the server at `address`; later calls do nothing while
    // a watch runs.
    virtual void startChecking(QUrl address) = 0;
    // Registers the server to run now and at every login and follows its
    // start. The failure's sentence, or none once it runs.
    virtual QCoro::Task<std::optional<OstrelError>> turnOn(QUrl address) = 0;
    // Reads the state again from the login item.
    virtual QCoro::Task<> refreshState() = 0;
    // Asks for the service to start now, when it is on and no stop is under way.
    virtual void kickstart() = 0;
    // The last `lines` lines of the server's log; none when there are none.
    virtual std::optional<QString> readLogTail(int lines) const = 0;
    virtual void showLog() = 0;
    // Whether the server at `address` answers its state request.
    virtual QCoro::Task<bool> answers(QUrl address) = 0;
    // Ends an old server that will not stop, once that is offered.
    virtual QCoro::Task<> forceStop() = 0;
    // Stops the server and keeps it from starting at login. The failure's
    // sentence, or none once it is off.
    virtual QCoro::Task<std::optional<OstrelError>> turnOff() = 0;
    // True when done with nothing to ask; false when `restartQuestion` is set
    // and the user is to be asked before a forced restart. A forced restart's
    // failure lands in `problem`.
    virtual QCoro::Task<bool> restart(bool force, QUrl address) = 0;
    // Whether the server's log file is there to show.
    virtual bool hasLogFile() const = 0;

    static inline const QString noServerText = QStringLiteral("This copy of Ostrel has no server inside it.");
    static inline const QString portText = QStringLiteral(
        "Something on this computer still uses Ostrel’s port, perhaps its old server. Ostrel’s server can be turned on "
        "once that has ended; if it does not end, restart the computer.");
    static inline const QString oldServerText
        = QStringLiteral("Ostrel’s old server is still stopping. It can be turned on again once that one has ended.");
    static inline const QString forceStopText = QStringLiteral(
        "Ostrel’s old server has not ended in over a minute. Force Stop ends it, so the server can be turned on again.");

signals:
    void stateChanged();
    void changed();

protected:
    void setState(State state);
    void setPhase(Phase phase) { assign(m_phase, phase); }
    void setStuck(bool stuck) { assign(m_stuck, stuck); }
    void setProblem(const QString& problem) { assign(m_problem, problem); }
    void setStillStopping(bool still) { assign(m_stillStopping, still); }
    void setOnlyPort(bool only) { assign(m_onlyPort, only); }
    void setCanForceStop(bool can) { assign(m_canForceStop, can); }
    void setForcing(bool forcing) { assign(m_forcing, forcing); }
    void setRecovering(bool recovering) { assign(m_recovering, recovering); }
    void setNeedsRestart(bool needs) { assign(m_needsRestart, needs); }
    void setChanges(int changes) { assign(m_changes, changes); }
    void setRestartQuestion(RestartQuestion question) { assign(m_restartQuestion, question); }

private:
    template <class T>
    void assign(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        emit changed();
    }

    State m_state = State::off;
    Phase m_phase = Phase::none;
    bool m_stuck = false;
    QString m_problem;
    bool m_stillStopping = false;
    bool m_onlyPort = false;
    bool m_canForceStop = false;
    bool m_forcing = false;
    bool m_recovering = false;
    bool m_needsRestart = false;
    int m_changes = 0;
    RestartQuestion m_restartQuestion = RestartQuestion::busy;
};

// The manager of a copy that carries no server of its own: always missing,
// and turning it on fails with the sentence that says so.
class NoLocalServer final : public LocalServerControl {
    Q_OBJECT

public:
    explicit NoLocalServer(QObject* parent = nullptr);

    void startChecking(QUrl) override {}
    QCoro::Task<std::optional<OstrelError>> turnOn(QUrl address) override;
    QCoro::Task<> refreshState() override;
    void kickstart() override {}
    std::optional<QString> readLogTail(int) const override { return std::nullopt; }
    void showLog() override {}
    QCoro::Task<bool> answers(QUrl address) override;
    QCoro::Task<> forceStop() override;
    QCoro::Task<std::optional<OstrelError>> turnOff() override;
    QCoro::Task<bool> restart(bool force, QUrl address) override;
    bool hasLogFile() const override { return false; }
};

} // namespace ostrel
