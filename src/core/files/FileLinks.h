#pragma once
// Which texts in a message name files, where those files are on this
// computer, and the link form the renderer writes for them.
//
// `candidate` and `looksLikePath` are string tests; `lookUp` asks the file
// system and must run off the GUI thread (FileLinkResolver does that and
// caches the answers). A relative path is looked up only inside the
// Workspace folder: ".." and symbolic links may not lead out of it. Paths on
// network mounts are never touched, so text naming one cannot stall a lookup.
//
// Pure functions apart from the file-system reads of `lookUp`; any thread.

#include <optional>

#include <QString>
#include <QStringList>
#include <QUrl>

namespace ostrel::filelinks {

inline constexpr qsizetype kMaxTargetLength = 2000;
inline constexpr qsizetype kMaxCodeLength = 500;

struct Resolved {
    QString path; // absolute and cleaned
    bool exists = false;
    bool isDirectory = false;
    bool operator==(const Resolved&) const = default;
};

// Number of user-perceived characters.
qsizetype characterCount(const QString& text);

// The file path a markdown link target names, or none.
std::optional<QString> candidate(const QString& text);
// Whether inline code looks like a file path (a gate before any lookup).
bool looksLikePath(const QString& text);
// Finds the path on this computer, against the Workspace folder for a
// relative path and `home` for "~". Reads the file system.
std::optional<Resolved> lookUp(const QString& text, const std::optional<QString>& workspaceRoot, const QString& home);

// Whether `path` lies on a network file system (by the mount table).
bool onNetworkMount(const QString& path);
// The mount points of network file systems in a mount table ("/proc/self/mounts").
QStringList networkMountPoints(const QByteArray& table);

// "ostrel-file://open?path=…" and back.
QUrl makeOpenURL(const QString& path);
std::optional<QString> pathFromOpenURL(const QUrl& url);

} // namespace ostrel::filelinks
