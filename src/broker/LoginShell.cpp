/*
 * Spawns a shell with its output on a pipe and collects that output in one poll() loop that also
 * watches for the shell's exit, the deadline and the stop signals. run() registers the process
 * group with the Lifecycle while the shell is alive, and reaps the shell on its way out, whichever
 * way the loop ended. The shell's exit status is not looked at.
 */
#include "broker/LoginShell.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "broker/Lifecycle.h"

namespace ostrel {

namespace {

constexpr qsizetype readChunk = 4096;

void waitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

LoginShell::LoginShell(Limits limits, Lifecycle* lifecycle) : m_limits(limits), m_lifecycle(lifecycle) {}

std::optional<QByteArray> LoginShell::run(const QByteArray& shell, const QByteArrayList& arguments,
                                          const Environment& environment) const
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return std::nullopt;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 makes the shell the leader of a new group whose id is its own pid, which lets
    // killGroup reach the shell's children through -pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    defaultSignals(&attributes, POSIX_SPAWN_SETPGROUP);

    const CStringArray argv(QByteArrayList{shell} + arguments);
    const CStringArray envp(environment);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, shell.constData(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return std::nullopt;
    }
    if (m_lifecycle)
        m_lifecycle->setShellGroup(pid);

    const auto deadline = std::chrono::steady_clock::now() + m_limits.time;
    const int exitFd = openPidFd(pid);
    const int stopFd = m_lifecycle ? m_lifecycle->signalFd() : -1;
    QByteArray output;
    bool reading = true;
    bool exited = false;
    auto killGroup = [pid] { ::kill(-pid, SIGKILL); };

    // Read until the output ends and the shell has exited. Whatever outlives
    // the deadline is killed, and the reading stops there even if a process
    // that left the group still holds the pipe open.
    while (reading || (!exited && exitFd >= 0)) {
        // Rounded up, so that 0.4 ms left counts as 1 and the group is killed only once the
        // deadline has really passed.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            killGroup();
            break;
        }
        pollfd fds[3];
        nfds_t count = 0;
        const int pipeAt = reading ? int(count) : -1;
        if (reading)
            fds[count++] = {out[0], POLLIN, 0};
        const int exitAt = (!exited && exitFd >= 0) ? int(count) : -1;
        if (exitAt >= 0)
            fds[count++] = {exitFd, POLLIN, 0};
        const int stopAt = stopFd >= 0 ? int(count) : -1;
        if (stopAt >= 0)
            fds[count++] = {stopFd, POLLIN, 0};

        const int ready = ::poll(fds, count, int(std::min<qint64>(left.count(), 60'000)));
        if (ready < 0 && errno != EINTR) {
            killGroup();
            break;
        }
        if (ready <= 0)
            continue;
        if (stopAt >= 0 && fds[stopAt].revents)
            m_lifecycle->handlePendingSignals();
        // Output may still sit in the pipe, so the exit alone does not end the loop; reading goes
        // on until end of file.
        if (exitAt >= 0 && fds[exitAt].revents)
            exited = true;
        if (pipeAt >= 0 && fds[pipeAt].revents) {
            char buffer[readChunk];
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            // End of file comes once no process holds the write end, which is why the parent
            // closed its own copy right after the spawn.
            if (n <= 0) {
                reading = false;
                continue;
            }
            output.append(buffer, n);
            // The chunk is appended before this check, so the result can pass the cap by up to
            // 4096 bytes: with a cap of 262144, at most 266240.
            if (output.size() > m_limits.bytes) {
                killGroup();
                break;
            }
        }
    }

    ::close(out[0]);
    // Without a pidfd the exit could not be watched; the blocking wait then
    // relies on the shell ending after its output did.
    waitFor(pid);
    if (exitFd >= 0)
        ::close(exitFd);
    // Once the shell is reaped its pid may be given to another process, and a later stop() must
    // not signal that one.
    if (m_lifecycle)
        m_lifecycle->setShellGroup(0);
    return output;
}

} // namespace ostrel
