#pragma once
// The broker's stop signals (SIGTERM, SIGINT, SIGHUP) and the child they must
// reach. The signals are blocked in every thread and read from a signalfd:
// on Linux an ignored signal is dropped before a signalfd can see it, so
// blocking is what keeps them for us. Children get them back at their
// defaults (see defaultSignals).
//
// One instance, made by main before any thread starts; main thread only. The
// login shell polls signalFd() while it runs, the event loop does afterwards.

#include <array>
#include <csignal>
#include <optional>

#include <QString>

#include <sys/types.h>

namespace ostrel {

class Lifecycle {
public:
    static constexpr std::array<int, 3> stopSignals{SIGTERM, SIGINT, SIGHUP};

    Lifecycle() = default;
    ~Lifecycle();
    Lifecycle(const Lifecycle&) = delete;
    Lifecycle& operator=(const Lifecycle&) = delete;

    // Blocks the stop signals in the calling thread, and so in every thread it
    // starts later, and opens the descriptor they are read from. Gives the
    // system's text when that fails.
    std::optional<QString> install();
    int signalFd() const { return m_fd; }

    // The login shell's process group while it runs, 0 otherwise.
    void setShellGroup(pid_t group) { m_shellGroup = group; }
    // The server child once it has been started.
    void setServerPid(pid_t pid) { m_serverPid = pid; }
    // The server has been reaped and the broker is on its way out with the
    // server's status: later stop signals change nothing.
    void serverGone() { m_serverGone = true; }

    // Reads the stop signals that have arrived and acts on each (see stop).
    void handlePendingSignals();

    // With a server: sends it SIGTERM and returns; the broker then ends with
    // the server's status. Before the server exists: kills the login shell's
    // group, if any, and ends the broker by the signal itself.
    void stop(int signo);

private:
    [[noreturn]] static void dieBy(int signo);

    int m_fd = -1;
    pid_t m_shellGroup = 0;
    pid_t m_serverPid = 0;
    bool m_serverGone = false;
};

} // namespace ostrel
