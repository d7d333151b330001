#include "broker/Lifecycle.h"

#include <cerrno>
#include <cstring>

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace ostrel {

Lifecycle::~Lifecycle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<QString> Lifecycle::install()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signo : stopSignals)
        sigaddset(&set, signo);
    if (int rc = pthread_sigmask(SIG_BLOCK, &set, nullptr); rc != 0)
        return QString::fromLocal8Bit(std::strerror(rc));
    m_fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return std::nullopt;
}

void Lifecycle::handlePendingSignals()
{
    signalfd_siginfo info;
    for (;;) {
        const ssize_t n = ::read(m_fd, &info, sizeof info);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != ssize_t(sizeof info))
            return;
        stop(int(info.ssi_signo));
    }
}

void Lifecycle::stop(int signo)
{
    if (m_serverGone)
        return;
    if (m_serverPid > 0) {
        ::kill(m_serverPid, SIGTERM);
        return;
    }
    if (m_shellGroup > 0)
        ::kill(-m_shellGroup, SIGKILL);
    dieBy(signo);
}

void Lifecycle::dieBy(int signo)
{
    // The signal was taken from the descriptor, so it is raised afresh with
    // its default action and unblocked in this thread only: other threads
    // keep it blocked, and raise() aims at the calling thread.
    ::signal(signo, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signo);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signo);
    ::_exit(128 + signo);
}

} // namespace ostrel
