#pragma once
// FileLinkResolver: the cached answer to "does this inline code name a file
// on this computer?" for the renderer, which asks for every code span it
// draws. A miss never touches the disk on the calling thread: the lookup runs
// on the worker pool and `answered` tells the views to draw again. Found
// files are kept 60 seconds, misses 10; at most 1000 entries.
//
// One for the app, owned by its services; main thread only.

#include <functional>
#include <memory>
#include <optional>

#include <QHash>
#include <QObject>
#include <QSet>
#include <qcoro/qcorotask.h>

#include "files/FileLinks.h"

namespace ostrel {

class FileLinkResolver : public QObject {
    Q_OBJECT

public:
    using LookUp = std::function<std::optional<filelinks::Resolved>(QString, std::optional<QString>, QString)>;
    using Clock = std::function<qint64()>; // milliseconds

    static constexpr qsizetype kMaxEntries = 1000;
    static constexpr qint64 kFoundMs = 60'000;
    static constexpr qint64 kMissMs = 10'000;

    // `lookUp` runs on a worker thread and must not touch objects of this one.
    FileLinkResolver(LookUp lookUp, Clock clock, QString home, QObject* parent = nullptr);
    // One that reads this computer's disk, relative to the home folder.
    static std::unique_ptr<FileLinkResolver> makeLive();

    // The existing file or folder `text` names, as far as is known now.
    std::optional<filelinks::Resolved> resolve(const QString& text, const std::optional<QString>& workspaceRoot);
    qsizetype size() const { return m_cache.size(); }

signals:
    // A lookup finished and its answer differs from what was given before.
    void answered();

private:
    struct Key {
        QString candidate;
        std::optional<QString> root;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed)
    {
        return qHashMulti(seed, key.candidate, key.root.has_value(), key.root.value_or(QString()));
    }
    struct Entry {
        std::optional<filelinks::Resolved> resolved;
        qint64 expires = 0;
    };

    QCoro::Task<> lookUpLater(Key key);

    LookUp m_lookUp;
    Clock m_now;
    QString m_home;
    QHash<Key, Entry> m_cache;
    QSet<Key> m_inFlight;
};

} // namespace ostrel
