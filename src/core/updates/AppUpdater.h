#pragma once
// AppUpdater: the app's one update controller, made by main and kept for
// the life of the process. It keeps the release channel the user chose
// ("ostrel.updateChannel") and the dev feed (in the secret store), and, when
// this build and launch allow automatic updates, drives the UpdateEngine and
// mirrors its state into observable properties.
//
// Automatic updates stay off under a test runner, in a launch other than
// normal, without a public signing key built in, or when the feed address in
// force (the "ostrel.updateFeedURL" launch argument, else the build's own)
// is not https or http to this computer.
//
// A dev feed counts only when its address passes the same rule; its token
// goes to its own origin alone.
//
// Once a package went to the package installer and the installed program
// changed on disk, UpdateRelaunch starts the new program and quits.
//
// Main thread only; the preferences, secret store, network, scheduler,
// installer, close actions, sheet host, launcher and computer outlive it.

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "model/DevFeed.h"
#include "model/ServerSettings.h"
#include "platform/SecretStore.h"
#include "settings/LaunchGuard.h"
#include "updates/UpdateFeed.h"
#include "updates/UpdateProgress.h"

class QNetworkAccessManager;
class QQmlEngine;
class QJSEngine;

namespace ostrel {

class Defaults;
class CloseActions;
class PackageInstaller;
class ProgramLauncher;
class Scheduler;
class SheetHost;
class ThisComputer;
class UpdateEngine;
class UpdateRelaunch;

class AppUpdater : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isConfigured READ isConfigured CONSTANT)
    Q_PROPERTY(QString feedURL READ feedURL CONSTANT)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(QString availableVersion READ availableVersionText NOTIFY availableChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
    Q_PROPERTY(bool automaticallyDownloadsUpdates READ automaticallyDownloadsUpdates WRITE
                   setAutomaticallyDownloadsUpdates NOTIFY automaticallyDownloadsUpdatesChanged)
    // What the window shows while a check the user asked for runs (see
    // UpdateProgress); a failure stays until dismissed or the next check.
    Q_PROPERTY(bool progressShown READ progressShown NOTIFY progressChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY progressChanged)
    Q_PROPERTY(bool progressFailed READ progressFailed NOTIFY progressChanged)
    Q_PROPERTY(QString progressVersions READ progressVersions NOTIFY progressChanged)

public:
    static constexpr auto channelKey = "ostrel.updateChannel";
    static constexpr auto feedOverrideKey = "ostrel.updateFeedURL";

    struct Inputs {
        Defaults* defaults = nullptr; // required
        std::shared_ptr<SecretStore> secrets;
        Scheduler* scheduler = nullptr;
        QNetworkAccessManager* network = nullptr;
        PackageInstaller* installer = nullptr;
        bool underTestRunner = false;
        LaunchGuard::Mode::Kind launchMode = LaunchGuard::Mode::Kind::normal;
        QString buildFeedURL;   // the build's own feed; may be empty
        QString buildPublicKey; // base64 of the raw Ed25519 key; empty: none
        QString appVersion; // the running app's display version
        qint64 appBuild = 0;
        QString downloadFolder;
        // The relaunch into an installed update; without a launcher the
        // app stays as it is until the user starts it again.
        QString program; // the installed program this process started from
        const CloseActions* closeActions = nullptr;
        SheetHost* sheets = nullptr;
        ProgramLauncher* launcher = nullptr;
        std::function<void()> quit;
        const ThisComputer* computer = nullptr; // its name; none: the host name
    };

    explicit AppUpdater(Inputs inputs, QObject* parent = nullptr);
    ~AppUpdater() override;

    // What QML sees: the updater of the engine's services.
    static AppUpdater* create(QQmlEngine* engine, QJSEngine*);

    bool isConfigured() const { return m_engine != nullptr; }
    const QString& feedURL() const { return m_feedURL; }
    bool canCheckForUpdates() const { return m_canCheck; }
    const std::optional<QString>& availableVersion() const { return m_availableVersion; }
    const std::optional<UpdateChannel>& availableChannel() const { return m_availableChannel; }
    const std::optional<QUrl>& availableNotesURL() const { return m_availableNotesURL; }
    const std::optional<QDateTime>& lastCheckDate() const { return m_lastCheckDate; }
    UpdateEngine* engine() const { return m_engine.get(); }
    // The build number of the running app.
    qint64 appBuild() const { return m_inputs.appBuild; }

    UpdateChannel channel() const { return m_channel; }
    void setChannel(UpdateChannel channel);
    // The channel in force: dev without a usable dev feed counts as beta.
    UpdateChannel effectiveChannel() const;
    const std::optional<DevFeed>& devFeed() const { return m_devFeed; }
    void setDevFeed(std::optional<DevFeed> feed);
    // The stored dev feed has been read (or found missing).
    bool devFeedLoaded() const { return m_devFeedLoaded; }

    bool automaticallyChecksForUpdates() const { return m_automaticallyChecks; }
    void setAutomaticallyChecksForUpdates(bool on);
    bool automaticallyDownloadsUpdates() const { return m_automaticallyDownloads; }
    void setAutomaticallyDownloadsUpdates(bool on);

    // A check the user asked for; does nothing unless one may start now.
    Q_INVOKABLE void checkNow();

    const UpdateProgress& progress() const { return m_progress; }
    bool progressShown() const { return m_progress.shown; }
    const QString& progressText() const { return m_progress.text; }
    double progressFraction() const { return m_progress.fraction; }
    bool progressFailed() const { return m_progress.failed; }
    const QString& progressVersions() const { return m_progress.versions; }
    // Hides a failure the user has read.
    Q_INVOKABLE void dismissProgress();

    // What the engine asks and reports.
    QUrl feedAddress() const;
    QSet<QString> allowedChannels() const;
    void sync();
    void noteFoundUpdate(const UpdateItem& item);
    void noteNoUpdate();

signals:
    void canCheckForUpdatesChanged();
    void availableChanged();
    void lastCheckDateChanged();
    void channelChanged();
    void devFeedChanged();
    void devFeedLoadedChanged();
    void automaticallyChecksForUpdatesChanged();
    void automaticallyDownloadsUpdatesChanged();
    void progressChanged();

private:
    QString availableVersionText() const { return m_availableVersion.value_or(QString()); }
    void loadDevFeed();
    void refreshProgress();
    void applyChannel();
    void applyDevFeed();
    void setAvailable(std::optional<QString> version, std::optional<UpdateChannel> channel,
                      std::optional<QUrl> notes);

    Inputs m_inputs;
    QString m_feedURL;
    std::optional<QString> m_override;
    std::unique_ptr<UpdateEngine> m_engine;
    std::unique_ptr<UpdateRelaunch> m_relaunch;
    // The line of the update found last, for the progress card.
    QString m_foundVersions;
    bool m_canCheck = false;
    std::optional<QString> m_availableVersion;
    std::optional<UpdateChannel> m_availableChannel;
    std::optional<QUrl> m_availableNotesURL;
    std::optional<QDateTime> m_lastCheckDate;
    UpdateChannel m_channel = UpdateChannel::stable;
    std::optional<DevFeed> m_devFeed;
    bool m_devFeedLoaded = false;
    bool m_devFeedTouched = false;
    bool m_automaticallyChecks = true;
    bool m_automaticallyDownloads = false;
    bool m_syncing = false;
    UpdateProgress m_progress;
    bool m_failureDismissed = false;
};

} // namespace ostrel
