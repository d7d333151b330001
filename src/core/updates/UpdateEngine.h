#pragma once
// UpdateEngine: checks the release feed, downloads a newer package, checks
// it and hands it to the desktop's package installer. A package goes into
// its private file piece by piece as it arrives (it is never held whole in
// memory) and is checked from that file on the worker pool. Owned by the
// AppUpdater, which answers its questions (the feed address, the channels
// it may offer) and hears what it found; main thread only.
//
// Nothing is handed off unless the package has exactly the length the feed
// gives and its Ed25519 signature matches the key built into the app, and its
// build is newer than the running one. Downloads are bounded by that length.
// A bearer token, when set, goes only to requests of its own origin, and
// redirects of those requests may not leave it.
//
// Background checks run on the scheduler while automatic checks are on; a
// background find is only reported (and, with automatic downloads, fetched
// and checked); only a check the user starts hands a package off.

#include <chrono>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include "common/Result.h"
#include "updates/UpdateFeed.h"

class QNetworkAccessManager;

namespace ostrel {

class PackageInstaller;
class Scheduler;

class UpdateEngine : public QObject {
    Q_OBJECT

public:
    // `verifying`: the package came whole and its signature is being checked;
    // `installing`: it is being handed to the package installer.
    enum class Stage { idle, checking, downloading, verifying, installing, handedOff, failed };
    Q_ENUM(Stage)

    static constexpr std::chrono::seconds firstCheckDelay{60};
    static constexpr std::chrono::hours checkInterval{24};
    static constexpr std::chrono::seconds resetDelay{5};

    struct Hooks {
        std::function<QUrl()> feedAddress;
        std::function<QSet<QString>()> allowedChannels;
        std::function<void(const UpdateItem&)> found;
        std::function<void()> noUpdate;
        std::function<void()> cycleFinished;
    };

    struct Inputs {
        QNetworkAccessManager* network = nullptr;
        Scheduler* scheduler = nullptr;
        PackageInstaller* installer = nullptr;
        QByteArray publicKey; // raw 32 bytes
        qint64 currentBuild = 0;
        QString downloadFolder; // made private to the user
        Hooks hooks;
    };

    explicit UpdateEngine(Inputs inputs, QObject* parent = nullptr);

    // Starts the background schedule.
    void start();

    bool canCheck() const;
    bool automaticallyChecks() const { return m_automaticallyChecks; }
    void setAutomaticallyChecks(bool on);
    bool automaticallyDownloads() const { return m_automaticallyDownloads; }
    void setAutomaticallyDownloads(bool on);
    const std::optional<QDateTime>& lastCheck() const { return m_lastCheck; }
    Stage stage() const { return m_stage; }
    // The sentence of the last failure; empty unless the stage is failed.
    const QString& failure() const { return m_failure; }
    // The running (or last) cycle is a check the user asked for.
    bool byUser() const { return m_byUser; }
    // While downloading: the bytes in so far and the length expected.
    qint64 downloadedBytes() const { return m_downloaded; }
    qint64 downloadLength() const { return m_downloadLength; }

    // "Authorization: Bearer <token>" on requests to `origin` only; none
    // sends no header.
    void setBearer(std::optional<QString> token, QUrl origin);
    // Drops the running check and starts the cycle again shortly.
    void resetUpdateCycle();
    // A check the user asked for: finds, downloads, checks and hands off.
    void checkNow();

signals:
    void changed();

private:
    struct Kept {
        QString path; // the checked package, private to the user
    };

    QCoro::Task<> runCheck(bool byUser, quint64 generation);
    QCoro::Task<Result<QByteArray, QString>> fetch(QUrl url, qint64 limit, std::optional<qint64> exact);
    QCoro::Task<Result<Kept, QString>> download(UpdateItem item, quint64 generation);
    // Streams the body at `url` into `path`, which must come to exactly
    // `length` bytes; gives the failure's sentence, if any.
    QCoro::Task<std::optional<QString>> fetchInto(QUrl url, qint64 length, QString path);
    void scheduleCheck(std::chrono::milliseconds delay);
    void setStage(Stage stage, QString failure = {});

    Inputs m_inputs;
    bool m_started = false;
    bool m_automaticallyChecks = true;
    bool m_automaticallyDownloads = false;
    std::optional<QDateTime> m_lastCheck;
    Stage m_stage = Stage::idle;
    QString m_failure;
    qint64 m_downloaded = 0;
    qint64 m_downloadLength = 0;
    bool m_running = false;
    bool m_byUser = false;
    quint64 m_generation = 0;
    quint64 m_scheduleTurn = 0;
    std::optional<QString> m_token;
    QUrl m_tokenOrigin;
    // A package fetched and checked in the background, ready to hand off.
    std::optional<std::pair<qint64, QString>> m_ready;
};

} // namespace ostrel
