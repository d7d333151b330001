/*
 * Runs the update cycle: read the feed, choose an item, download its package, verify the signature
 * and hand the file to the installer. Checks start from a timer or from the user, and one
 * coroutine, runCheck, carries either kind through, asking the owner's hooks for the feed and
 * channels and reporting back to them. A generation number ties a run to the cycle it began in, so
 * after a reset an older run stops at its next check of that number. A second counter does the
 * same for timers. Code that resumes after a wait must first make sure the engine still exists.
 */
#include "updates/UpdateEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>

#include <openssl/crypto.h>

#include "api/HttpExchange.h"
#include "api/Origin.h"
#include "platform/OffThread.h"
#include "platform/PackageInstaller.h"
#include "platform/Scheduler.h"
#include "updates/PackageSignature.h"

namespace ostrel {

namespace {

constexpr std::chrono::milliseconds transferTimeout{60'000};

// The package keeps its type's ending so the installer recognises it.
QString packageFileName(const UpdateItem& item)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    QString suffix = QFileInfo(item.packageURL.path()).suffix();
    // The suffix comes from the feed's address, so only a short plain one enters the file name.
    // Build 141 at ".../app.rpm" gives "ostrel-141.rpm"; with no suffix it gives "ostrel-141.deb".
    if (!plain.match(suffix).hasMatch())
        suffix = QStringLiteral("deb");
    return QStringLiteral("ostrel-%1.%2").arg(item.build).arg(suffix);
}

} // namespace

UpdateEngine::UpdateEngine(Inputs inputs, QObject* parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
{
}

// Until this runs, canCheck is false and no timer is set; the setters only store their values. A
// second call does nothing.
void UpdateEngine::start()
{
    if (m_started)
        return;
    m_started = true;
    if (m_automaticallyChecks)
        scheduleCheck(firstCheckDelay);
    emit changed();
}

bool UpdateEngine::canCheck() const
{
    return m_started && !m_running;
}

void UpdateEngine::setAutomaticallyChecks(bool on)
{
    if (m_automaticallyChecks == on)
        return;
    m_automaticallyChecks = on;
    // Raising the turn makes the timer already waiting stale, which is how switching off cancels
    // it. A check already under way goes on.
    if (m_started) {
        if (on)
            scheduleCheck(firstCheckDelay);
        else
            ++m_scheduleTurn;
    }
    emit changed();
}

void UpdateEngine::setAutomaticallyDownloads(bool on)
{
    if (m_automaticallyDownloads == on)
        return;
    m_automaticallyDownloads = on;
    emit changed();
}

// The token and its origin change together, and the origin is dropped when there is no token.
// Requests read them when they are built, so one already sent keeps its old header.
void UpdateEngine::setBearer(std::optional<QString> token, QUrl origin)
{
    m_token = std::move(token);
    m_tokenOrigin = m_token ? std::move(origin) : QUrl();
}

// Abandons the current cycle without waiting for it: the raised generation makes the old run leave
// quietly, so m_running has to be cleared here. The kept package goes too, since it belongs to the
// cycle being dropped.
void UpdateEngine::resetUpdateCycle()
{
    ++m_generation;
    m_running = false;
    m_ready.reset();
    setStage(Stage::idle);
    if (m_started && m_automaticallyChecks)
        scheduleCheck(resetDelay);
    emit changed();
}

void UpdateEngine::checkNow()
{
    if (!canCheck())
        return;
    runCheck(true, m_generation);
}

// Each call replaces the timer before it, so one chain of checks exists at a time. With turn 3
// waiting, a new call makes it 4, and the callback holding 3 returns without doing anything.
void UpdateEngine::scheduleCheck(std::chrono::milliseconds delay)
{
    if (!m_inputs.scheduler)
        return;
    const quint64 turn = ++m_scheduleTurn;
    m_inputs.scheduler->after(delay, this, [this, turn] {
        if (turn != m_scheduleTurn || !m_automaticallyChecks)
            return;
        // A check in progress is not doubled; this turn is skipped and the next one is still set
        // below.
        if (!m_running)
            runCheck(false, m_generation);
        scheduleCheck(checkInterval);
    });
}

// Emits only on a real change, so callers that alter other state as well emit changed themselves.
void UpdateEngine::setStage(Stage stage, QString failure)
{
    if (m_stage == stage && m_failure == failure)
        return;
    m_stage = stage;
    m_failure = std::move(failure);
    emit changed();
}

// Reads a whole reply into memory, at most `limit` bytes, and gives the body or a text for the
// user. After the wait it uses only locals and parameters, so it can finish even if the engine is
// gone.
QCoro::Task<Result<QByteArray, QString>> UpdateEngine::fetch(QUrl url, qint64 limit, std::optional<qint64> exact)
{
    const QString unreachable = QStringLiteral("Ostrel could not reach the update server.");
    if (!m_inputs.network)
        co_return unreachable;
    detail::Outgoing out{url, "GET", {}, {}, transferTimeout};
    out.replyLimit = limit;
    // The token goes to its own origin only, and a redirect may not carry it
    // anywhere else.
    const bool withToken = m_token && sameOrigin(m_tokenOrigin, url);
    if (withToken)
        out.setHeader("Authorization", "Bearer " + m_token->toUtf8());
    // The exchange resumes this coroutine from the event loop, never from
    // inside a reply's signal, and lets go of the reply later: a reply cut
    // short here is never deleted under Qt's feet.
    auto exchange = co_await detail::sendExchange(
        m_inputs.network, std::move(out), detail::ReadMode::whole,
        withToken ? detail::RedirectRule::sameOrigin : detail::RedirectRule::platform, QPointer<QObject>(this));
    if (!exchange) {
        if (exchange.error() != detail::tooLarge())
            co_return unreachable;
        co_return exact ? QStringLiteral("The downloaded update has the wrong length.")
                        : QStringLiteral("The update feed is too large.");
    }
    const detail::Exchange& done = **exchange;
    if (done.status() < 200 || done.status() > 299 || !done.reply())
        co_return unreachable;
    QByteArray body = done.reply()->readAll();
    if (exact && body.size() != *exact)
        co_return QStringLiteral("The downloaded update has the wrong length.");
    co_return body;
}

// Gives the path of a verified package or the reason there is none. The address and the stated
// length are checked before anything is requested, and each failure after the transfer removes the
// partial file.
QCoro::Task<Result<UpdateEngine::Kept, QString>> UpdateEngine::download(UpdateItem item, quint64 generation)
{
    if (!updatefeed::isAllowedAddress(item.packageURL))
        co_return QStringLiteral("The update’s download address is not allowed.");
    if (item.length > updatefeed::maxPackageBytes)
        co_return QStringLiteral("The update is too large.");
    const QString cannotKeep = QStringLiteral("Ostrel could not keep the downloaded update.");
    const QString folder = m_inputs.downloadFolder;
    // The folder is closed to other users on every download, including when it already existed.
    if (folder.isEmpty() || !QDir().mkpath(folder)
        || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        co_return cannotKeep;
    const QString path = QDir(folder).filePath(packageFileName(item));
    // The bytes go to a file of their own until they are checked, so that
    // nothing unchecked ever stands under the package's name.
    const QString part = path + QStringLiteral(".part");
    QPointer<UpdateEngine> self(this);
    const std::optional<QString> failed = co_await fetchInto(item.packageURL, item.length, part);
    // The empty text is never shown: runCheck finds the engine gone before it looks at the result.
    if (!self) {
        QFile::remove(part);
        co_return QString();
    }
    if (failed) {
        QFile::remove(part);
        co_return *failed;
    }
    // After a reset the stage belongs to a newer cycle, so an old run leaves it alone.
    if (generation == m_generation)
        setStage(Stage::verifying);
    // Named first: a capturing lambda written inside the co_await expression
    // is destroyed twice by g++ 12.
    auto verifying = [key = m_inputs.publicKey, part, signature = item.signature] {
        QFile file(part);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // Mapped rather than read: the package is never copied into memory.
        const qint64 size = file.size();
        const uchar* bytes = size > 0 ? file.map(0, size) : nullptr;
        // An empty file cannot be mapped and so counts as unverified.
        if (!bytes)
            return false;
        // fromRawData does not copy, so the mapping must last through this call; it ends when
        // `file` goes out of scope.
        const bool verified = verifyPackageSignature(
            key, QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), size), signature);
        // The pool's thread keeps none of OpenSSL's per-thread state after the
        // check: nothing of it is left behind when the thread outlives its use.
        OPENSSL_thread_stop();
        return verified;
    };
    // The work holds copies of the key, path and signature and touches no member, so the engine
    // may be destroyed while it runs.
    const bool verified = co_await offMainThread(std::move(verifying));
    if (!verified || !self) {
        QFile::remove(part);
        if (!self)
            co_return QString();
        co_return QStringLiteral("The update’s signature does not match. Nothing was installed.");
    }
    // QFile::rename refuses to replace an existing file, so a package left from an earlier
    // download of the same build has to go first.
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        co_return cannotKeep;
    }
    co_return Kept{path};
}

// Streams the package to disk piece by piece, updating the progress counters. No value means
// success; otherwise the text says why. The partial file is left for the caller to remove.
QCoro::Task<std::optional<QString>> UpdateEngine::fetchInto(QUrl url, qint64 length, QString path)
{
    const QString unreachable = QStringLiteral("Ostrel could not reach the update server.");
    const QString wrongLength = QStringLiteral("The downloaded update has the wrong length.");
    const QString cannotKeep = QStringLiteral("Ostrel could not keep the downloaded update.");
    if (!m_inputs.network)
        co_return unreachable;
    QFile file(path);
    // Truncating drops the remains of an interrupted download, and the permissions are narrowed
    // before the first byte is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
        || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        co_return cannotKeep;

    detail::Outgoing out{url, "GET", {}, {}, transferTimeout};
    const bool withToken = m_token && sameOrigin(m_tokenOrigin, url);
    if (withToken)
        out.setHeader("Authorization", "Bearer " + m_token->toUtf8());
    QPointer<UpdateEngine> self(this);
    auto exchange = co_await detail::sendExchange(
        m_inputs.network, std::move(out), detail::ReadMode::stream,
        withToken ? detail::RedirectRule::sameOrigin : detail::RedirectRule::platform, QPointer<QObject>(this));
    if (!self)
        co_return QString();
    if (!exchange)
        co_return unreachable;
    std::unique_ptr<detail::Exchange> held = std::move(*exchange);
    if (held->status() < 200 || held->status() > 299 || !held->reply())
        co_return unreachable;
    m_downloaded = 0;
    m_downloadLength = length;
    emit changed();
    QPointer<QNetworkReply> reply(held->reply());
    for (;;) {
        if (!reply)
            co_return unreachable;
        const qint64 available = reply->bytesAvailable();
        if (available > 0) {
            // One byte past the length is enough to know it is too long.
            const QByteArray piece = reply->read(std::min(available, length - m_downloaded + 1));
            // With length 100 and 90 bytes kept, at most 11 are read; 90 + 11 is over 100, so the
            // transfer ends without writing that piece.
            if (m_downloaded + piece.size() > length)
                co_return wrongLength;
            if (file.write(piece) != piece.size())
                co_return cannotKeep;
            m_downloaded += piece.size();
            emit changed();
            continue;
        }
        // Asked only once the buffer is empty, because a finished reply can still hold unread
        // bytes and leaving earlier would lose the end of the package.
        if (reply->isFinished())
            break;
        co_await detail::ReplyNews(reply.data());
        if (!self)
            co_return QString();
    }
    if (held->transportFailure())
        co_return unreachable;
    // Too many bytes were caught in the loop; this catches a transfer that ended early.
    if (m_downloaded != length)
        co_return wrongLength;
    if (!file.flush())
        co_return cannotKeep;
    file.close();
    co_return std::nullopt;
}

// One full check. A user's check goes on to install; a timer's stops at reporting the update or,
// with automatic downloads on, at keeping the verified package. The generation is passed in so the
// run can tell after each wait whether it is still wanted.
QCoro::Task<> UpdateEngine::runCheck(bool byUser, quint64 generation)
{
    QPointer<UpdateEngine> self(this);
    auto current = [&] { return self && generation == self->m_generation; };
    m_running = true;
    m_byUser = byUser;
    setStage(Stage::checking);
    emit changed();

    // Uses members directly, so it may be called only while current() holds. m_running is cleared
    // before the hook, so the owner already sees that a new check may start.
    auto finish = [&](Stage stage, QString failure = {}) {
        m_running = false;
        setStage(stage, std::move(failure));
        if (m_inputs.hooks.cycleFinished)
            m_inputs.hooks.cycleFinished();
        emit changed();
    };
    // Ends a run that found nothing to offer. An empty text means the app is up to date and ends
    // idle; any other text ends as failed.
    auto nothing = [&](QString failure) {
        if (m_inputs.hooks.noUpdate)
            m_inputs.hooks.noUpdate();
        // Decided before the call: the argument that takes `failure` may be
        // built first and leave it empty.
        const Stage stage = failure.isEmpty() ? Stage::idle : Stage::failed;
        finish(stage, std::move(failure));
    };

    const QUrl feed = m_inputs.hooks.feedAddress ? m_inputs.hooks.feedAddress() : QUrl();
    if (!updatefeed::isAllowedAddress(feed)) {
        nothing(QStringLiteral("The update feed’s address is not allowed."));
        co_return;
    }
    auto document = co_await fetch(feed, updatefeed::maxFeedBytes, std::nullopt);
    if (!current())
        co_return;
    // Set once the fetch has ended, even if it failed; a refused feed address leaves the old date.
    m_lastCheck = QDateTime::currentDateTimeUtc();
    if (!document) {
        nothing(document.error());
        co_return;
    }
    auto items = updatefeed::parse(*document);
    if (!items) {
        nothing(items.error());
        co_return;
    }
    // Asked after the feed has arrived, so the choice uses the channels allowed at this moment.
    const QSet<QString> channels = m_inputs.hooks.allowedChannels ? m_inputs.hooks.allowedChannels() : QSet<QString>{};
    const std::optional<UpdateItem> item = updatefeed::choose(*items, channels, m_inputs.currentBuild);
    if (!item) {
        nothing({});
        co_return;
    }
    // Reported before deciding on a download, so a timer's check announces the update even when it
    // fetches nothing.
    if (m_inputs.hooks.found)
        m_inputs.hooks.found(*item);
    if (!byUser && !m_automaticallyDownloads) {
        finish(Stage::idle);
        co_return;
    }

    QString path;
    // If a timer's check kept build 141 and the feed still offers 141, its file is used again; if
    // the feed now offers 142, or the file has been deleted, a download follows.
    if (m_ready && m_ready->first == item->build && QFileInfo::exists(m_ready->second)) {
        path = m_ready->second;
    } else {
        // Nothing of an earlier download counts towards this one.
        m_downloaded = 0;
        m_downloadLength = 0;
        setStage(Stage::downloading);
        auto downloaded = co_await download(*item, generation);
        if (!current())
            co_return;
        if (!downloaded) {
            finish(Stage::failed, downloaded.error());
            co_return;
        }
        path = downloaded->path;
    }
    // Kept for a later check by the user; a timer's check never reaches the installer.
    if (!byUser) {
        m_ready = std::pair{item->build, path};
        finish(Stage::idle);
        co_return;
    }
    if (!m_inputs.installer) {
        finish(Stage::failed, QStringLiteral("No package installer is available on this computer."));
        co_return;
    }
    setStage(Stage::installing);
    const std::optional<QString> refused = co_await m_inputs.installer->handOff(path);
    // A reset while the installer was working means its answer no longer belongs to the stage on
    // show, so it is dropped.
    if (!current())
        co_return;
    if (refused)
        finish(Stage::failed, *refused);
    else
        finish(Stage::handedOff);
}

} // namespace ostrel
