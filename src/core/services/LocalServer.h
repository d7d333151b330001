#pragma once
// LocalServer: runs Ostrel's server on this computer through its login item.
//
// It watches a running server from the app's start (one kickstart at the
// third missed check, a restart flagged when the server is older than the
// one installed beside the app), runs the user's actions one at a time
// through a numbered queue (a newer request makes older ones stop at their
// next checkpoint), follows a start until the server answers, and keeps
// track of an old server that is still leaving, across launches, until its
// processes end or Force Stop ends them.
//
// One per app, made by main with the live system; main thread only. Its long
// tasks (the watch, the start follow-up, the old-server follow-up) hold it
// weakly and end on their next pass once it is gone; the service keeps
// running either way.

#include <memory>

#include <QList>
#include <QPointer>

#include "services/LocalServerControl.h"
#include "platform/LocalServerSystem.h"

namespace ostrel {

namespace detail {
class LocalServerGate;
}

class LocalServer final : public LocalServerControl {
    Q_OBJECT

public:
    static constexpr auto registeredForKey = "ostrel.server.registeredFor";
    static constexpr auto leavingKey = "ostrel.server.leaving";

    static inline const QString outsideText
        = QStringLiteral("A Ostrel started outside this app already runs on this computer. Stop that one first.");
    static inline const QString couldNotEndText
        = QStringLiteral("The system could not end Ostrel’s old server. Restarting the computer will.");

    // Loads the processes of an old server kept by an earlier run and starts
    // reading the state; nothing else starts.
    explicit LocalServer(LocalServerSystem system, QObject* parent = nullptr);
    ~LocalServer() override;

    const LocalServerSystem& system() const { return m_system; }
    const QList<LocalServerPid>& processes() const { return m_processes; }
    int request() const { return m_request; }
    bool isChecking() const { return m_checking; }

    // ---- LocalServerControl ------------------------------------------------
    bool mayReplace() const override { return m_system.mayReplace; }
    void startChecking(QUrl address) override;
    QCoro::Task<std::optional<OstrelError>> turnOn(QUrl address) override;
    QCoro::Task<> refreshState() override;
    void kickstart() override;
    std::optional<QString> readLogTail(int lines) const override;
    void showLog() override;
    QCoro::Task<bool> answers(QUrl address) override;

    // ---- actions -----------------------------------------------------------
    QCoro::Task<std::optional<OstrelError>> turnOff() override;
    QCoro::Task<bool> restart(bool force, QUrl address) override;
    bool hasLogFile() const override;
    // Ends the old server with TERM, then KILL; only once it is offered.
    QCoro::Task<> forceStop() override;

    // The page's own controls write these directly.
    using LocalServerControl::setForcing;
    using LocalServerControl::setRestartQuestion;

    // The last lines of a log's final 4,000 bytes; none for an empty or
    // unreadable one.
    static std::optional<QString> tailOf(const QString& path, int lines);

private:
    using Gate = detail::LocalServerGate;
    using Job = std::function<QCoro::Task<std::optional<OstrelError>>(int)>;
    struct Pass {
        bool end = false;
        int misses = 0;
    };

    static QCoro::Task<> watch(QPointer<LocalServer> self, QUrl url);
    QCoro::Task<Pass> checkOnce(QUrl url, int misses);

    QCoro::Task<std::optional<OstrelError>> run(Job job);
    void finish(int request);
    QCoro::Task<std::optional<OstrelError>> startJob(QUrl url, int request);
    QCoro::Task<std::optional<OstrelError>> startService(QUrl url, int request);
    void followStart(QUrl url);
    static QCoro::Task<> follow(QPointer<LocalServer> self, QUrl url, int request, std::shared_ptr<Gate> gate);
    QCoro::Task<std::optional<OstrelError>> stopJob(int request);
    QCoro::Task<std::optional<OstrelError>> unregister(LocalServerJob job);
    QCoro::Task<std::optional<OstrelError>> restartJob(QUrl url, int request);
    QCoro::Task<RestartQuestion> findRestartQuestion(QUrl url);
    QCoro::Task<bool> isOff();

    void remember(const LocalServerJob& job);
    void keepAlive();
    QCoro::Task<bool> checkOldServer();
    QCoro::Task<bool> waitForOldServer(std::optional<QUrl> url);
    void followOldServer();
    static QCoro::Task<> followOld(QPointer<LocalServer> self);
    QCoro::Task<> recover();

    void setProcesses(QList<LocalServerPid> processes);

    LocalServerSystem m_system;
    QList<LocalServerPid> m_processes;
    std::optional<QUrl> m_wanted;
    int m_request = 0;
    std::shared_ptr<Gate> m_work;
    std::shared_ptr<Gate> m_starting;
    bool m_following = false;
    bool m_checking = false;
};

} // namespace ostrel
