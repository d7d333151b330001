#pragma once
// What the benchmarks read of a process from /proc: its resident memory.

#include <QFile>
#include <QString>

namespace ostrel::bench {

// The resident memory of the process `pid` (this one when 0) in MB; 0 when
// unreadable.
inline double residentMB(qint64 pid = 0)
{
    QFile status(pid == 0 ? QStringLiteral("/proc/self/status") : QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

} // namespace ostrel::bench
