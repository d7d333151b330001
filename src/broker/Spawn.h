#pragma once
// Small helpers for starting children with posix_spawn: the environment as a
// map of bytes, the argument and environment arrays, and the signal set-up
// every child of the broker gets.

#include <vector>

#include <QByteArray>
#include <QByteArrayList>
#include <QMap>

#include <spawn.h>

namespace ostrel {

// Name to value, bytes as the process got them.
using Environment = QMap<QByteArray, QByteArray>;

// This process's environment; of two entries with one name the first wins.
Environment processEnvironment();

// A NULL-terminated array of C strings that owns its text.
class CStringArray {
public:
    explicit CStringArray(const QByteArrayList& items);
    explicit CStringArray(const Environment& environment);
    char* const* data() const { return m_pointers.data(); }

private:
    void point();
    QByteArrayList m_items;
    std::vector<char*> m_pointers;
};

// The broker blocks its stop signals (and may ignore others); a child starts
// with SIGTERM, SIGINT, SIGHUP and SIGPIPE at their defaults and nothing blocked.
void defaultSignals(posix_spawnattr_t* attributes, short extraFlags = 0);

// A descriptor that becomes readable when the child `pid` exits; -1 when the
// kernel has none to give.
int openPidFd(pid_t pid);

} // namespace ostrel
