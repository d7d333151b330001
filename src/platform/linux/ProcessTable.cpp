/*
 * Builds process records from several small text files under /proc and uses them to recognise a
 * process again later. A process is identified by its id together with its start time, because the
 * kernel reuses ids. Listing, the liveness check and signalling all go through the same read, so a
 * process that vanishes or cannot be parsed meanwhile simply counts as absent. Nothing is cached
 * between calls.
 */
#include "platform/linux/ProcessTable.h"

#include <csignal>

#include <QDir>
#include <QFile>

#include <sys/types.h>
#include <unistd.h>

namespace ostrel {

namespace {

// A file that cannot be opened gives an empty array, which the parsers of numbers below turn into
// none.
QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(8192);
}

// Seconds since 1970 at which the system booted.
std::optional<quint64> bootTime()
{
    const QByteArray stat = readSmallFile(QStringLiteral("/proc/stat"));
    for (const QByteArray& line : stat.split('\n')) {
        if (line.startsWith("btime ")) {
            bool ok = false;
            const quint64 value = line.mid(6).trimmed().toULongLong(&ok);
            if (ok)
                return value;
        }
    }
    return std::nullopt;
}

struct Stat {
    char state = 0;
    qint64 parent = 0;
    quint64 startTicks = 0;
};

// /proc/<pid>/stat: the name sits in parentheses and may hold spaces or
// parentheses itself, so the fields are counted after the last ")".
std::optional<Stat> readStat(qint32 pid)
{
    const QByteArray text = readSmallFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // Skipping two characters drops the parenthesis and the space after it. For "7 (a) b) S 1 ..."
    // the list starts with "S", so field n of the file sits at index n - 3 and the start time,
    // field 22, at index 19.
    const QList<QByteArray> fields = text.mid(close + 2).trimmed().split(' ');
    // After the name: state (3), ppid (4), ... starttime (22).
    if (fields.size() < 20)
        return std::nullopt;
    Stat stat;
    stat.state = fields.at(0).isEmpty() ? 0 : fields.at(0).at(0);
    bool ok = false;
    stat.parent = fields.at(1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    stat.startTicks = fields.at(19).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return stat;
}

std::optional<uint> realUid(qint32 pid)
{
    const QByteArray status = readSmallFile(QStringLiteral("/proc/%1/status").arg(pid));
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith("Uid:")) {
            // The line lists several ids separated by tabs; simplified turns the tabs into single
            // spaces, and the first id is the real one.
            const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
            bool ok = false;
            const uint uid = ids.value(0).toUInt(&ok);
            if (ok)
                return uid;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<ProcessTable::Record> ProcessTable::read(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const std::optional<Stat> stat = readStat(pid);
    if (!stat || stat->state == 'Z' || stat->state == 'X')
        return std::nullopt;
    const std::optional<quint64> boot = bootTime();
    const std::optional<uint> uid = realUid(pid);
    if (!boot || !uid)
        return std::nullopt;
    const quint64 ticks = quint64(::sysconf(_SC_CLK_TCK));
    // Start time in microseconds since 1970. The product comes before the division to keep
    // fractions of a second: boot 1000, 250 ticks and 100 ticks a second give 1000000000 + 2500000
    // = 1002500000.
    const quint64 started = *boot * 1000000u + stat->startTicks * 1000000u / (ticks ? ticks : 100);
    Record record{{pid, started}, readSmallFile(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed(), *uid};
    return record;
}

bool ProcessTable::isAlive(const LocalServerPid& pid)
{
    const std::optional<Record> record = read(pid.id);
    // An id taken over by a newer process has another start time and so does not match.
    return record && record->pid == pid;
}

QList<LocalServerPid> ProcessTable::children(qint32 parent, const QByteArray& name)
{
    QList<qint32> ids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint32 id = entry.toInt(&ok);
        if (!ok)
            continue;
        const std::optional<Stat> stat = readStat(id);
        if (stat && stat->parent == parent && stat->state != 'Z' && stat->state != 'X')
            ids.append(id);
    }
    // Directory entries are ordered as text, where "10" comes before "9", so the ids are sorted as
    // numbers.
    std::sort(ids.begin(), ids.end());
    QList<LocalServerPid> out;
    for (const qint32 id : ids.mid(0, 256)) {
        // Each candidate is read afresh, and one that has ended since the first pass drops out.
        const std::optional<Record> record = read(id);
        if (record && record->name == name)
            out.append(record->pid);
    }
    return out;
}

bool ProcessTable::signalChecked(const LocalServerPid& pid, int signal)
{
    // To kill, 0 and negative ids mean whole groups of processes and 1 is the init process, so
    // they are refused before anything is read.
    if (pid.id <= 1 || pid.id == ::getpid())
        return false;
    const std::optional<Record> record = read(pid.id);
    if (!record || record->pid != pid || record->uid != ::getuid())
        return false;
    // The kernel cuts command names to 15 characters; both names have 13 and can be compared
    // whole.
    if (record->name != "ostrel-server" && record->name != "ostrel-broker")
        return false;
    return ::kill(pid.id, signal) == 0;
}

} // namespace ostrel
