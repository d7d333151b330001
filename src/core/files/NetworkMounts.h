#pragma once
// NetworkMounts: where network file systems are mounted, read from the
// kernel's mount table ("/proc/self/mounts") on first use and again once the
// last reading is a few seconds old. Its owner is whoever looks up paths: the
// file-link resolver keeps one for all its lookups; a single lookup makes its
// own. Any thread; one object may be shared by several.

#include <optional>

#include <QElapsedTimer>
#include <QMutex>
#include <QString>
#include <QStringList>

#include "files/FileLinks.h"

namespace ostrel {

class NetworkMounts {
public:
    static constexpr qint64 kFreshMs = 5000;

    // Whether `path` lies on a network file system.
    bool contains(const QString& path);
    // The mount points, read again when the last reading is too old.
    QStringList points();

private:
    QMutex m_mutex;
    QStringList m_points;
    QElapsedTimer m_age;
};

namespace filelinks {

// `lookUp`, knowing the network mounts from `mounts` (the plain `lookUp`
// reads the mount table afresh).
std::optional<Resolved> lookUp(const QString& text, const std::optional<QString>& workspaceRoot, const QString& home,
                               NetworkMounts& mounts);

} // namespace filelinks

} // namespace ostrel
