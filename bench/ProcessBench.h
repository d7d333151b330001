#pragma once
// What the benchmarks read of a process from /proc: its resident memory.

#include <QFile>
#include <QString>

namespace ostrel::bench {

// A memory figure of the process `pid` (this one when 0) from its status
// file, such as "VmRSS:" or "VmHWM:", in MB; 0 when unreadable.
inline double statusMB(qint64 pid, const char* field)
{
    QFile status(pid == 0 ? QStringLiteral("/proc/self/status") : QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name(field);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// The resident memory of the process `pid` (this one when 0) in MB; 0 when
// unreadable.
inline double residentMB(qint64 pid = 0)
{
    return statusMB(pid, "VmRSS:");
}

} // namespace ostrel::bench
