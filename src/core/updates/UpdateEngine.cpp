#include "updates/UpdateEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <qcoro/qcoronetworkreply.h>

#include "platform/OffThread.h"
#include "platform/PackageInstaller.h"
#include "platform/Scheduler.h"
#include "updates/PackageSignature.h"

namespace ostrel {

namespace {

constexpr int transferTimeoutMs = 60'000;

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const auto port = [](const QUrl& url) { return url.port(url.scheme() == u"https" ? 443 : 80); };
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

// The package keeps its type's ending so the installer recognises it.
QString packageFileName(const UpdateItem& item)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    QString suffix = QFileInfo(item.packageURL.path()).suffix();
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

void UpdateEngine::setBearer(std::optional<QString> token, QUrl origin)
{
    m_token = std::move(token);
    m_tokenOrigin = m_token ? std::move(origin) : QUrl();
}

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

void UpdateEngine::scheduleCheck(std::chrono::milliseconds delay)
{
    if (!m_inputs.scheduler)
        return;
    const quint64 turn = ++m_scheduleTurn;
    m_inputs.scheduler->after(delay, this, [this, turn] {
        if (turn != m_scheduleTurn || !m_automaticallyChecks)
            return;
        if (!m_running)
            runCheck(false, m_generation);
        scheduleCheck(checkInterval);
    });
}

void UpdateEngine::setStage(Stage stage, QString failure)
{
    if (m_stage == stage && m_failure == failure)
        return;
    m_stage = stage;
    m_failure = std::move(failure);
    emit changed();
}

QNetworkRequest UpdateEngine::requestFor(const QUrl& url) const
{
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    if (m_token && sameOrigin(url, m_tokenOrigin)) {
        request.setRawHeader("Authorization", "Bearer " + m_token->toUtf8());
        // A redirect elsewhere would carry the token along.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    } else {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return request;
}

QCoro::Task<Result<QByteArray, QString>> UpdateEngine::fetch(QUrl url, qint64 limit, std::optional<qint64> exact)
{
    if (!m_inputs.network)
        co_return QStringLiteral("Ostrel could not reach the update server.");
    std::unique_ptr<QNetworkReply> reply(m_inputs.network->get(requestFor(url)));
    QByteArray body;
    bool tooLarge = false;
    QNetworkReply* raw = reply.get();
    auto take = [&body, &tooLarge, raw, limit] {
        body += raw->readAll();
        if (body.size() > limit && !tooLarge) {
            tooLarge = true;
            raw->abort();
        }
    };
    connect(raw, &QNetworkReply::readyRead, raw, take);
    co_await qCoro(raw).waitForFinished();
    if (!tooLarge)
        take();
    if (tooLarge)
        co_return exact ? QStringLiteral("The downloaded update has the wrong length.")
                        : QStringLiteral("The update feed is too large.");
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299)
        co_return QStringLiteral("Ostrel could not reach the update server.");
    if (exact && body.size() != *exact)
        co_return QStringLiteral("The downloaded update has the wrong length.");
    co_return body;
}

QCoro::Task<Result<UpdateEngine::Kept, QString>> UpdateEngine::download(UpdateItem item)
{
    if (!updatefeed::isAllowedAddress(item.packageURL))
        co_return QStringLiteral("The update’s download address is not allowed.");
    if (item.length > updatefeed::maxPackageBytes)
        co_return QStringLiteral("The update is too large.");
    QPointer<UpdateEngine> self(this);
    auto fetched = co_await fetch(item.packageURL, item.length, item.length);
    if (!self)
        co_return QString();
    if (!fetched)
        co_return fetched.error();
    const bool verified = co_await offMainThread(
        [key = m_inputs.publicKey, bytes = *fetched, signature = item.signature] {
            return verifyPackageSignature(key, bytes, signature);
        });
    if (!self)
        co_return QString();
    if (!verified)
        co_return QStringLiteral("The update’s signature does not match. Nothing was installed.");

    const QString folder = m_inputs.downloadFolder;
    if (folder.isEmpty() || !QDir().mkpath(folder)
        || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        co_return QStringLiteral("Ostrel could not keep the downloaded update.");
    const QString path = QDir(folder).filePath(packageFileName(item));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*fetched) != fetched->size() || !file.commit()
        || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        co_return QStringLiteral("Ostrel could not keep the downloaded update.");
    co_return Kept{path};
}

QCoro::Task<> UpdateEngine::runCheck(bool byUser, quint64 generation)
{
    QPointer<UpdateEngine> self(this);
    auto current = [&] { return self && generation == self->m_generation; };
    m_running = true;
    setStage(Stage::checking);
    emit changed();

    auto finish = [&](Stage stage, QString failure = {}) {
        m_running = false;
        setStage(stage, std::move(failure));
        if (m_inputs.hooks.cycleFinished)
            m_inputs.hooks.cycleFinished();
        emit changed();
    };
    auto nothing = [&](QString failure) {
        if (m_inputs.hooks.noUpdate)
            m_inputs.hooks.noUpdate();
        finish(failure.isEmpty() ? Stage::idle : Stage::failed, std::move(failure));
    };

    const QUrl feed = m_inputs.hooks.feedAddress ? m_inputs.hooks.feedAddress() : QUrl();
    if (!updatefeed::isAllowedAddress(feed)) {
        nothing(QStringLiteral("The update feed’s address is not allowed."));
        co_return;
    }
    auto document = co_await fetch(feed, updatefeed::maxFeedBytes, std::nullopt);
    if (!current())
        co_return;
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
    const QSet<QString> channels = m_inputs.hooks.allowedChannels ? m_inputs.hooks.allowedChannels() : QSet<QString>{};
    const std::optional<UpdateItem> item = updatefeed::choose(*items, channels, m_inputs.currentBuild);
    if (!item) {
        nothing({});
        co_return;
    }
    if (m_inputs.hooks.found)
        m_inputs.hooks.found(*item);
    if (!byUser && !m_automaticallyDownloads) {
        finish(Stage::idle);
        co_return;
    }

    QString path;
    if (m_ready && m_ready->first == item->build && QFileInfo::exists(m_ready->second)) {
        path = m_ready->second;
    } else {
        setStage(Stage::downloading);
        auto downloaded = co_await download(*item);
        if (!current())
            co_return;
        if (!downloaded) {
            finish(Stage::failed, downloaded.error());
            co_return;
        }
        path = downloaded->path;
    }
    if (!byUser) {
        m_ready = std::pair{item->build, path};
        finish(Stage::idle);
        co_return;
    }
    if (!m_inputs.installer) {
        finish(Stage::failed, QStringLiteral("No package installer is available on this computer."));
        co_return;
    }
    const std::optional<QString> refused = co_await m_inputs.installer->handOff(path);
    if (!current())
        co_return;
    if (refused)
        finish(Stage::failed, *refused);
    else
        finish(Stage::handedOff);
}

} // namespace ostrel
