#include "files/FileLinkResolver.h"

#include <QDateTime>
#include <QDir>
#include <QPointer>

#include "files/NetworkMounts.h"
#include "platform/OffThread.h"

namespace ostrel {

FileLinkResolver::FileLinkResolver(LookUp lookUp, Clock clock, QString home, QObject* parent)
    : QObject(parent)
    , m_lookUp(std::move(lookUp))
    , m_now(std::move(clock))
    , m_home(std::move(home))
{
}

std::unique_ptr<FileLinkResolver> FileLinkResolver::makeLive()
{
    // The lookups share one reading of the mount table; a lookup still on the
    // worker pool keeps it after the resolver goes.
    auto mounts = std::make_shared<NetworkMounts>();
    return std::make_unique<FileLinkResolver>(
        [mounts](QString text, std::optional<QString> root, QString home) {
            return filelinks::lookUp(text, root, home, *mounts);
        },
        [] { return QDateTime::currentMSecsSinceEpoch(); }, QDir::homePath());
}

std::optional<filelinks::Resolved> FileLinkResolver::resolve(const QString& text,
                                                             const std::optional<QString>& workspaceRoot)
{
    if (!filelinks::looksLikePath(text))
        return std::nullopt;
    const Key key{text, workspaceRoot};
    const auto it = m_cache.constFind(key);
    if (it != m_cache.cend() && it->expires > m_now())
        return it->resolved;
    // Until the lookup lands, the last answer (or none) stands. Taken before
    // the lookup starts: a lookup that finishes at once changes the cache.
    const std::optional<filelinks::Resolved> last = it != m_cache.cend() ? it->resolved : std::nullopt;
    if (!m_inFlight.contains(key)) {
        m_inFlight.insert(key);
        lookUpLater(key);
    }
    return last;
}

QCoro::Task<> FileLinkResolver::lookUpLater(Key key)
{
    QPointer<FileLinkResolver> self(this);
    auto work = [lookUp = m_lookUp, key, home = m_home] { return lookUp(key.candidate, key.root, home); };
    auto found = co_await offMainThread(std::move(work));
    if (!self)
        co_return;
    self->m_inFlight.remove(key);
    if (found && !found->exists)
        found.reset();
    const auto before = self->m_cache.constFind(key);
    const bool changed = before == self->m_cache.cend() || before->resolved != found;
    if (before == self->m_cache.cend() && self->m_cache.size() >= kMaxEntries)
        self->m_cache.erase(self->m_cache.begin());
    self->m_cache.insert(key, Entry{found, self->m_now() + (found ? kFoundMs : kMissMs)});
    // Never from inside `resolve`: a view that asks while it lays out its
    // text would miss a redraw it is in the middle of.
    if (changed)
        QMetaObject::invokeMethod(self.data(), &FileLinkResolver::answered, Qt::QueuedConnection);
}

} // namespace ostrel
