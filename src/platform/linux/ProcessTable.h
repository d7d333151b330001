#pragma once
// What /proc says of this user's processes: start records, children by name,
// and signals sent only after the process has been checked again.
//
// Plain functions of the moment they are called; any thread.

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/LocalServerSystem.h"

namespace ostrel {

class ProcessTable {
public:
    ProcessTable() = delete;

    struct Record {
        LocalServerPid pid;
        QByteArray name; // the short command name
        uint uid = 0;    // the real user id
        bool operator==(const Record&) const = default;
    };

    // The process's record; none for a zombie, a process that is gone or one
    // that cannot be read.
    static std::optional<Record> read(qint32 pid);
    // The process runs still, with the same start time.
    static bool isAlive(const LocalServerPid& pid);
    // The children of `parent` whose command name is exactly `name`, in the
    // order of their ids, at most 256.
    static QList<LocalServerPid> children(qint32 parent, const QByteArray& name);
    // Sends `signal` only to a process that is still the one named: not a
    // zombie, the same start time, this user's, and named ostrel-server or
    // ostrel-broker; never to pid 1 or less, nor to this process. True when
    // it was sent.
    static bool signalChecked(const LocalServerPid& pid, int signal);
};

} // namespace ostrel
