/*
 * Prepares what posix_spawn takes: environment, string arrays and signal attributes. An
 * Environment is read from the process, may be changed by the caller, and becomes "name=value"
 * strings in a CStringArray.
 */
#include "broker/Spawn.h"

#include <csignal>

#include <sys/syscall.h>
#include <unistd.h>

extern char** environ;

namespace ostrel {

Environment processEnvironment()
{
    Environment env;
    for (char** entry = environ; entry && *entry; ++entry) {
        const QByteArray text(*entry);
        const qsizetype eq = text.indexOf('=');
        // Skips entries with no "=" or with an empty name. Only the first "=" splits, so "A=b=c"
        // gives A the value "b=c".
        if (eq <= 0)
            continue;
        const QByteArray name = text.left(eq);
        if (!env.contains(name))
            env.insert(name, text.mid(eq + 1));
    }
    return env;
}

CStringArray::CStringArray(const QByteArrayList& items) : m_items(items)
{
    point();
}

CStringArray::CStringArray(const Environment& environment)
{
    for (auto it = environment.begin(); it != environment.end(); ++it)
        m_items.append(it.key() + '=' + it.value());
    point();
}

// Runs once m_items is complete, since appending could move the text. The non-const loop makes
// data() detach, so the pointers lead into this object's own bytes.
void CStringArray::point()
{
    m_pointers.clear();
    for (QByteArray& item : m_items)
        m_pointers.push_back(item.data());
    m_pointers.push_back(nullptr);
}

void defaultSignals(posix_spawnattr_t* attributes, short extraFlags)
{
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signo : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
        sigaddset(&defaults, signo);
    sigset_t none;
    sigemptyset(&none);
    // These two settings take effect only through the flags set below.
    posix_spawnattr_setsigdefault(attributes, &defaults);
    posix_spawnattr_setsigmask(attributes, &none);
    posix_spawnattr_setflags(attributes, short(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | extraFlags));
}

int openPidFd(pid_t pid)
{
    // The C library's wrapper is not declared for C++ on every release.
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

} // namespace ostrel
