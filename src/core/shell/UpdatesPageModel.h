#pragma once
// UpdatesPageModel: the Updates page: this computer's app (its version, its
// release channel, its update checks) and the connected server (its
// version, its channel, whether a newer release exists, a restart this
// computer's server needs, and a check of its release feed). The server
// follows the app's channel when it is this computer's server on the app's
// channel; otherwise it has a picker of its own. Made by its view, which
// hands it the views' services (this computer's name, the scheduler of the
// scroll to the server's section); main thread. A feed check still running
// when the page goes writes nothing.

#include <chrono>
#include <optional>

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include "model/ServerSettings.h"
#include "model/ServerState.h"
#include "settingspages/StorePageModel.h"

namespace ostrel {

class AppUI;
class AppUpdater;
class Environments;
class ViewServices;

struct UpdatesPageInputs {
    // This computer's app.
    QString computerName;
    QString appVersion;
    qint64 appBuild = 0;
    bool configured = false;
    bool canCheck = false;
    std::optional<QString> availableVersion;
    std::optional<UpdateChannel> availableChannel;
    QString lastChecked; // as shown; empty: never
    bool devFeed = false;
    UpdateChannel appChannel = UpdateChannel::stable; // the one in force
    // The selected environment and its server.
    bool active = false;
    QString environmentName;
    QUrl address;
    bool thisComputersServer = false; // the address is the local server's
    bool ready = false;
    bool savingIdle = true;
    UpdateChannel serverChannel = UpdateChannel::stable;
    std::optional<QString> serverVersion;
    QString serverVersionText; // as shown
    bool fromSource = false;
    std::optional<QString> serverMachine;
    bool serverIsService = false;
    std::optional<UpdateInfo> update;
    QString checkedAgo; // the last feed check, relative; empty: none
    bool needsRestart = false;
    bool checking = false;
};

struct UpdatesPageTexts {
    QString appHeader;
    QString appVersion;
    bool configured = false;
    QStringList appChannels;
    int appChannelIndex = 0;
    bool appChannelEnabled = true;
    QString appNotice; // empty: none
    bool canCheck = false;
    QString lastChecked;
    QString appFooter;

    bool serverShown = false;
    QString serverHeader;
    QString environmentName;
    QString serverVersion;
    bool follows = false;
    QString serverChannelTitle;
    int serverChannelIndex = 0;
    bool serverChannelEnabled = false;
    bool restartShown = false;
    QString sourceNote;
    QString newestRelease;
    QString serverNotice;
    QUrl notesLink;
    QUrl downloadLink;
    QString upToDate;
    QString whereToUpdate;
    QString checkButton;
    bool checkEnabled = false;
    QString checked;
    QString serverFooter;
    bool operator==(const UpdatesPageTexts&) const = default;
};

class UpdatesPageModel : public ServerSettingsPage {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("environments/Environments.h")
    Q_MOC_INCLUDE("updates/AppUpdater.h")
    Q_MOC_INCLUDE("window/AppUI.h")
    Q_MOC_INCLUDE("settings/ViewServices.h")
    Q_PROPERTY(ostrel::ViewServices* services READ services WRITE setServices REQUIRED)
    Q_PROPERTY(ostrel::Environments* environments READ environments WRITE setEnvironments NOTIFY sourcesChanged)
    Q_PROPERTY(ostrel::AppUpdater* updater READ updater WRITE setUpdater NOTIFY sourcesChanged)
    Q_PROPERTY(QString appHeader READ appHeader NOTIFY changed)
    Q_PROPERTY(QString appVersion READ appVersion NOTIFY changed)
    Q_PROPERTY(bool configured READ configured NOTIFY changed)
    Q_PROPERTY(QStringList appChannels READ appChannels NOTIFY changed)
    Q_PROPERTY(int appChannelIndex READ appChannelIndex NOTIFY changed)
    Q_PROPERTY(bool appChannelEnabled READ appChannelEnabled NOTIFY changed)
    Q_PROPERTY(QString appNotice READ appNotice NOTIFY changed)
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY changed)
    Q_PROPERTY(QString lastChecked READ lastChecked NOTIFY changed)
    Q_PROPERTY(QString appFooter READ appFooter NOTIFY changed)
    Q_PROPERTY(bool automaticChecks READ automaticChecks NOTIFY changed)
    Q_PROPERTY(bool automaticDownloads READ automaticDownloads NOTIFY changed)
    Q_PROPERTY(bool serverShown READ serverShown NOTIFY changed)
    Q_PROPERTY(QString serverHeader READ serverHeader NOTIFY changed)
    Q_PROPERTY(QString environmentName READ environmentName NOTIFY changed)
    Q_PROPERTY(QString serverVersion READ serverVersion NOTIFY changed)
    Q_PROPERTY(bool follows READ follows NOTIFY changed)
    Q_PROPERTY(QString serverChannelTitle READ serverChannelTitle NOTIFY changed)
    Q_PROPERTY(QStringList serverChannels READ serverChannels CONSTANT)
    Q_PROPERTY(int serverChannelIndex READ serverChannelIndex NOTIFY changed)
    Q_PROPERTY(bool serverChannelEnabled READ serverChannelEnabled NOTIFY changed)
    Q_PROPERTY(bool restartShown READ restartShown NOTIFY changed)
    Q_PROPERTY(QString sourceNote READ sourceNote NOTIFY changed)
    Q_PROPERTY(QString newestRelease READ newestRelease NOTIFY changed)
    Q_PROPERTY(QString serverNotice READ serverNotice NOTIFY changed)
    Q_PROPERTY(QUrl notesLink READ notesLink NOTIFY changed)
    Q_PROPERTY(QUrl downloadLink READ downloadLink NOTIFY changed)
    Q_PROPERTY(QString upToDate READ upToDate NOTIFY changed)
    Q_PROPERTY(QString whereToUpdate READ whereToUpdate NOTIFY changed)
    Q_PROPERTY(QString checkButton READ checkButton NOTIFY changed)
    Q_PROPERTY(bool checkEnabled READ checkEnabled NOTIFY changed)
    Q_PROPERTY(QString checked READ checkedText NOTIFY changed)
    Q_PROPERTY(QString checkError READ checkError NOTIFY changed)
    Q_PROPERTY(QString serverFooter READ serverFooter NOTIFY changed)

public:
    explicit UpdatesPageModel(QObject* parent = nullptr);
    explicit UpdatesPageModel(ViewServices& services, QObject* parent = nullptr);

    ViewServices* services() const { return m_services; }
    void setServices(ViewServices* services);

    static UpdatesPageTexts describe(const UpdatesPageInputs& in);
    static QString channelTitle(UpdateChannel channel);
    static QString channelDescription(UpdateChannel channel);
    // " (Beta)", " (Dev)", or nothing.
    static QString channelSuffix(std::optional<UpdateChannel> channel);
    // The app's channels: stable and beta, and dev with a dev feed.
    static QList<UpdateChannel> appChoices(bool devFeed);
    // A link only to an http or https address.
    static QUrl linkTo(const std::optional<QString>& address);
    // The change of the app's channel reaches the server only when this
    // computer's server is selected, ready, and on another channel.
    static bool appChannelReachesServer(bool thisComputersServer, bool ready, UpdateChannel serverChannel,
                                        UpdateChannel chosen);

    Environments* environments() const;
    void setEnvironments(Environments* environments);
    AppUpdater* updater() const;
    void setUpdater(AppUpdater* updater);

    QString appHeader() const { return m_texts.appHeader; }
    QString appVersion() const { return m_texts.appVersion; }
    bool configured() const { return m_texts.configured; }
    QStringList appChannels() const { return m_texts.appChannels; }
    int appChannelIndex() const { return m_texts.appChannelIndex; }
    bool appChannelEnabled() const { return m_texts.appChannelEnabled; }
    QString appNotice() const { return m_texts.appNotice; }
    bool canCheck() const { return m_texts.canCheck; }
    QString lastChecked() const { return m_texts.lastChecked; }
    QString appFooter() const { return m_texts.appFooter; }
    bool automaticChecks() const;
    bool automaticDownloads() const;
    bool serverShown() const { return m_texts.serverShown; }
    QString serverHeader() const { return m_texts.serverHeader; }
    QString environmentName() const { return m_texts.environmentName; }
    QString serverVersion() const { return m_texts.serverVersion; }
    bool follows() const { return m_texts.follows; }
    QString serverChannelTitle() const { return m_texts.serverChannelTitle; }
    static QStringList serverChannels();
    int serverChannelIndex() const { return m_texts.serverChannelIndex; }
    bool serverChannelEnabled() const { return m_texts.serverChannelEnabled; }
    bool restartShown() const { return m_texts.restartShown; }
    QString sourceNote() const { return m_texts.sourceNote; }
    QString newestRelease() const { return m_texts.newestRelease; }
    QString serverNotice() const { return m_texts.serverNotice; }
    QUrl notesLink() const { return m_texts.notesLink; }
    QUrl downloadLink() const { return m_texts.downloadLink; }
    QString upToDate() const { return m_texts.upToDate; }
    QString whereToUpdate() const { return m_texts.whereToUpdate; }
    QString checkButton() const { return m_texts.checkButton; }
    bool checkEnabled() const { return m_texts.checkEnabled; }
    QString checkedText() const { return m_texts.checked; }
    QString checkError() const { return m_error; }
    QString serverFooter() const { return m_texts.serverFooter; }

    Q_INVOKABLE void chooseAppChannel(int index);
    Q_INVOKABLE void chooseServerChannel(int index);
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void setAutomaticChecks(bool on);
    Q_INVOKABLE void setAutomaticDownloads(bool on);
    Q_INVOKABLE void checkServerFeed();
    // A request of the window to show the server's section: consumed once,
    // 0.05 s after the page is shown, then `scrollToServer` is emitted.
    Q_INVOKABLE void takeScrollRequest(ostrel::AppUI* ui);

    static constexpr std::chrono::milliseconds scrollDelay{50};

signals:
    void sourcesChanged();
    void scrollToServer();

protected:
    void refresh() override;

private:
    UpdatesPageInputs gather() const;
    bool isThisComputersServer() const;
    static QCoro::Task<> runCheck(QPointer<UpdatesPageModel> self, QPointer<OstrelStore> store);

    ViewServices* m_services = nullptr;
    QPointer<Environments> m_environments;
    QPointer<AppUpdater> m_updater;
    Connections m_environmentsConnections;
    Connections m_updaterConnections;
    UpdatesPageTexts m_texts;
    bool m_checking = false;
    QString m_error;
};

} // namespace ostrel
