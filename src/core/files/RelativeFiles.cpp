/*
 * Looks up relative paths through four server callbacks and caches the answers for one connection
 * number. A view asks for a kind without waiting; missing and aged entries go into a waiting set,
 * which a single coroutine drains in batches, signalling as kinds are stored so that views can ask
 * again. Picture answers have a cache of their own, filled by loadPictures and read by pictureURL.
 * Each coroutine that caches an answer first compares the permit's moment with the one it asked
 * under, then adopts the connection, then stores.
 */
#include "files/RelativeFiles.h"

#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <qcoro/qcorotimer.h>

#include "files/FileLinks.h"
#include "store/OstrelStore.h"
#include "store/ServerDataOperations.h"

namespace ostrel {

namespace {

QString pictureKey(const QString& message, const QString& path)
{
    // The separator keeps pairs apart that would otherwise join to the same text, such as "a" with
    // "bc" and "ab" with "c". Candidate paths hold no NUL themselves.
    return message + QChar(0) + path;
}

bool isLineBreak(char32_t cp)
{
    return (cp >= 0x0A && cp <= 0x0D) || cp == 0x85 || cp == 0x2028 || cp == 0x2029;
}

// Resumes on a later turn of the event loop, after the current work.
QCoro::Task<> nextTurn()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

} // namespace

RelativeFiles::RelativeFiles(Server server, Clock clock, PermitSource permit, QObject* parent)
    : QObject(parent)
    , m_server(std::move(server))
    , m_now(std::move(clock))
    , m_permit(std::move(permit))
{
}

RelativeFiles* RelativeFiles::of(OstrelStore* store)
{
    if (!store)
        return nullptr;
    // The parent link serves as the registry: the object made below gets the store as its parent,
    // so the next call finds it here and it goes when the store goes.
    if (auto* existing = store->findChild<RelativeFiles*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    // The operations are the store's child: they go with it.
    const ServerDataOperations::Weak weak(store->serverData());
    Server server{
        [weak](QList<QString> paths) { return ServerDataOperations::checkRelativeFiles(weak, std::move(paths)); },
        [weak](QString message, QList<QString> paths) {
            return ServerDataOperations::loadPreviewableFiles(weak, std::move(message), std::move(paths));
        },
        [weak](Action action, QString path) {
            return ServerDataOperations::actOnRelativeFile(weak, action, std::move(path));
        },
        [weak](QString message, QString path) {
            return ServerDataOperations::relativeFileImageURL(weak, message, path);
        },
    };
    return new RelativeFiles(
        std::move(server), [] { return QDateTime::currentDateTimeUtc(); },
        [weak] { return ServerDataOperations::relativeFilesPermit(weak); }, store);
}

QString RelativeFiles::movedText()
{
    return QStringLiteral("Ostrel moved on before that was done. Nothing was opened.");
}

bool RelativeFiles::isMoved(const OstrelError& error)
{
    // The text itself marks the error, so both sides must take it from movedText().
    return !error.code && error.message == movedText();
}

std::optional<QString> RelativeFiles::refusal(const QString& path)
{
    const QString t = path.trimmed();
    // Only a leading scheme matches: "mailto:x" and "C:/x" are refused, while "a/b:c" passes
    // because a slash cannot be part of a scheme.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (scheme.match(t).hasMatch())
        return QStringLiteral("That is an address, not a path in the Workspace, so Ostrel didn’t ask the server about it.");
    // Normalising first judges where the path ends up: "a/../b" becomes "b" and passes,
    // "a/../../b" becomes "../b" and is refused. A name such as "..notes" passes.
    const QString clean = QDir::cleanPath(t);
    if (clean == u".." || clean.startsWith(u"../"))
        return QStringLiteral("That path leads out of the Workspace, so Ostrel didn’t ask the server about it.");
    return std::nullopt;
}

bool RelativeFiles::isCandidate(const QString& path)
{
    const QString t = path.trimmed();
    if (t.isEmpty() || filelinks::characterCount(t) > filelinks::kMaxTargetLength)
        return false;
    // Line breaks and NUL are all in the basic plane: a UTF-16 unit test suffices.
    for (QChar c : t) {
        if (c.unicode() == 0 || isLineBreak(c.unicode()))
            return false;
    }
    if (t.startsWith(u'/') || t == u"~" || t.startsWith(u"~/"))
        return false;
    if (t.startsWith(u"file://", Qt::CaseInsensitive))
        return false;
    return !refusal(t).has_value();
}

std::optional<RelativeFiles::Kind> RelativeFiles::kind(const QString& path)
{
    const auto permit = m_permit();
    if (!permit || !isCandidate(path))
        return std::nullopt;
    // Entries of another connection are not returned. They stay in the cache until the first
    // answer under the new number clears them.
    if (!m_connection || *m_connection != permit->moment.connection) {
        schedule(path);
        return std::nullopt;
    }
    const auto it = m_kinds.constFind(path);
    if (it == m_kinds.cend()) {
        schedule(path);
        return std::nullopt;
    }
    // A known kind is fresh for 60 seconds, an unknown one for 10: after 15 seconds only the
    // unknown path is queued again. The old value is still returned, so a view keeps what it
    // showed until the new answer arrives.
    const qint64 ageMs = it->at.msecsTo(m_now());
    if ((!it->value && ageMs > kUnknownSeconds * 1000) || (it->value && ageMs > kKnownSeconds * 1000))
        schedule(path);
    return it->value;
}

void RelativeFiles::schedule(const QString& path)
{
    // Paths beyond the limit are dropped, not kept elsewhere; a later call to kind() can queue
    // them.
    if (m_waiting.size() >= kMaxEntries)
        return;
    const bool added = !m_waiting.contains(path);
    m_waiting.insert(path);
    if (added && !m_asking) {
        // Set before the coroutine starts, so paths added while it is suspended only join the set
        // and no second run begins.
        m_asking = true;
        runChecks();
    }
}

QCoro::Task<> RelativeFiles::runChecks()
{
    // The object can be deleted during any await, so the guard is tested after each one before a
    // member is touched.
    QPointer<RelativeFiles> self(this);
    // Paths asked for during the rest of this turn (a whole redraw) join the first request.
    co_await nextTurn();
    if (!self)
        co_return;
    while (!self->m_waiting.isEmpty()) {
        const auto permit = self->m_permit();
        if (!permit) {
            // Without a permit nothing may be asked. The paths are forgotten, and the next kind()
            // call under a permit queues them again.
            self->m_waiting.clear();
            break;
        }
        const EnvironmentMoment moment = permit->moment;
        QList<QString> batch;
        // Paths leave the set before the request goes out, so the set can grow during the await.
        // With 250 paths waiting, the requests carry 100, 100 and 50.
        for (auto it = self->m_waiting.begin(); it != self->m_waiting.end() && batch.size() < kBatch;) {
            batch.append(*it);
            it = self->m_waiting.erase(it);
        }
        auto answer = co_await self->m_server.check(batch);
        if (!self)
            co_return;
        // A failed request counts as an empty answer: the whole batch is stored as unknown, which
        // holds off the next question for 10 seconds instead of repeating it on every redraw.
        const QMap<QString, Kind> kinds = answer ? *answer : QMap<QString, Kind>();
        const auto now = self->m_permit();
        if (!now || now->moment != moment)
            continue;
        // Must come before storing, because a new connection number clears the cache.
        self->adoptConnection(moment);
        for (const QString& path : batch) {
            const auto it = kinds.constFind(path);
            self->storeKind(path, it == kinds.cend() ? std::nullopt : std::optional<Kind>(*it));
        }
    }
    // No await lies between the empty test and this line, so no path can be left waiting without a
    // run. The flag falls before the signal, so a slot that asks for a kind can start a new run.
    self->m_asking = false;
    emit self->checksIdle();
}

void RelativeFiles::adoptConnection(const EnvironmentMoment& moment)
{
    if (m_connection && *m_connection == moment.connection)
        return;
    m_connection = moment.connection;
    emit connectionChanged();
    m_kinds.clear();
    emit kindsChanged();
    m_pictures.clear();
    emit picturesChanged();
}

void RelativeFiles::storeKind(const QString& path, std::optional<Kind> kind)
{
    // A new path that finds the cache full empties it whole; refreshing a path already there
    // removes nothing.
    if (m_kinds.size() >= kMaxEntries && !m_kinds.contains(path))
        m_kinds.clear();
    m_kinds.insert(path, Known<std::optional<Kind>>{kind, m_now()});
    emit kindsChanged();
}

// Bypasses the waiting set and the age limits. An empty optional means the server answered without
// naming the path; a failed request is returned as its error and, unlike in runChecks, not cached
// as unknown.
QCoro::Task<Result<std::optional<RelativeFiles::Kind>, OstrelError>> RelativeFiles::checkNow(QString path,
                                                                                               EnvironmentMoment moment)
{
    if (const auto refused = refusal(path))
        co_return OstrelError::plain(*refused);
    // Catches what refusal() has no sentence for, such as an empty path, one that starts with a
    // slash or one with a line break.
    if (!isCandidate(path))
        co_return OstrelError::plain(movedText());
    const auto before = m_permit();
    if (!before || before->moment != moment)
        co_return OstrelError::plain(movedText());
    QPointer<RelativeFiles> self(this);
    QList<QString> one;
    one.append(path);
    auto answer = co_await m_server.check(std::move(one));
    if (!self)
        co_return OstrelError::plain(movedText());
    if (!answer)
        co_return answer.error();
    const auto after = self->m_permit();
    if (!after || after->moment != moment)
        co_return OstrelError::plain(movedText());
    self->adoptConnection(moment);
    const auto it = answer->constFind(path);
    const std::optional<Kind> kind = it == answer->cend() ? std::nullopt : std::optional<Kind>(*it);
    self->storeKind(path, kind);
    co_return kind;
}

QCoro::Task<Result<Ignored, OstrelError>> RelativeFiles::perform(Action action, QString path, EnvironmentMoment moment)
{
    if (const auto refused = refusal(path))
        co_return OstrelError::plain(*refused);
    if (!isCandidate(path))
        co_return OstrelError::plain(movedText());
    const auto permit = m_permit();
    if (!permit || permit->moment != moment)
        co_return OstrelError::plain(movedText());
    // The moment is compared only before the request. The answer is passed on as it comes, since
    // nothing here caches it.
    co_return co_await m_server.act(action, path);
}

QCoro::Task<std::optional<QSet<QString>>> RelativeFiles::loadPictures(QList<QString> paths, QString messageId,
                                                                      Permit given)
{
    const auto current = m_permit();
    if (!current || current->moment != given.moment)
        co_return std::nullopt;
    // An empty set says that no picture is served, while no value says that the environment moved
    // on.
    if (!current->pictures)
        co_return QSet<QString>();
    QList<QString> unique;
    QSet<QString> seen;
    for (const QString& path : paths) {
        // The set finds duplicates and the list keeps the caller's order, which decides the
        // chunks.
        if (isCandidate(path) && !seen.contains(path)) {
            seen.insert(path);
            unique.append(path);
        }
    }
    QSet<QString> result;
    QPointer<RelativeFiles> self(this);
    // Chunks go one after another: 230 paths make requests of 100, 100 and 30. If the moment
    // changes midway, the caller gets no value.
    for (qsizetype start = 0; start < unique.size(); start += kBatch) {
        const QList<QString> chunk = unique.mid(start, kBatch);
        auto answer = co_await m_server.previewable(messageId, chunk);
        if (!self)
            co_return std::nullopt;
        // A failed chunk caches nothing and adds nothing to the result; the loop goes on with the
        // next one.
        const Previewable previewable = answer ? *answer : Previewable{};
        const auto now = self->m_permit();
        if (!now || now->moment != given.moment)
            co_return std::nullopt;
        self->adoptConnection(given.moment);
        const QSet<QString> inChunk(chunk.cbegin(), chunk.cend());
        const QSet<QString> yes(previewable.previewable.cbegin(), previewable.previewable.cend());
        bool changed = false;
        // Only paths the server reports as checked are recorded, so one it left out stays unknown
        // instead of being stored as not served.
        for (const QString& path : previewable.checked) {
            if (!inChunk.contains(path))
                continue;
            if (self->m_pictures.size() >= kMaxEntries)
                self->m_pictures.clear();
            const bool serves = yes.contains(path);
            self->m_pictures.insert(pictureKey(messageId, path), Known<bool>{serves, self->m_now()});
            changed = true;
            if (serves)
                result.insert(path);
        }
        if (changed)
            emit self->picturesChanged();
    }
    co_return result;
}

std::optional<QUrl> RelativeFiles::pictureURL(const QString& path, const QString& messageId) const
{
    const auto permit = m_permit();
    if (!permit || !permit->pictures)
        return std::nullopt;
    if (!m_connection || *m_connection != permit->moment.connection)
        return std::nullopt;
    // Age plays no part here, unlike in kind(): an entry counts until the cache is cleared or the
    // entry is replaced.
    const auto it = m_pictures.constFind(pictureKey(messageId, path));
    if (it == m_pictures.cend() || !it->value)
        return std::nullopt;
    return m_server.picture(messageId, path);
}

} // namespace ostrel
