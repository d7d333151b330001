/*
 * Keeps the list of network mount points for a short while under a mutex and tests cleaned paths
 * against it by prefix.
 */
#include "files/NetworkMounts.h"

#include <QDir>
#include <QFile>


namespace ostrel {

QStringList NetworkMounts::points()
{
    QMutexLocker lock(&m_mutex);
    if (m_age.isValid() && m_age.elapsed() < kFreshMs)
        return m_points;
    // The timer starts whether or not the table opens, so an empty list from a failed read is kept
    // equally long.
    m_age.start();
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    // The kernel's table is small.
    m_points = mounts.open(QIODevice::ReadOnly) ? filelinks::networkMountPoints(mounts.read(1 << 20)) : QStringList();
    return m_points;
}

bool NetworkMounts::contains(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    for (const QString& point : points()) {
        // The added slash keeps "/mnt/nas2" from matching the mount "/mnt/nas".
        if (clean == point || clean.startsWith(point == u"/" ? point : point + u'/'))
            return true;
    }
    return false;
}

} // namespace ostrel
