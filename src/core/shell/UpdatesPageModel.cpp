/*
 * Builds the texts and switches of the updates settings page, for this computer's app and for the
 * connected server. Signals from the environments and the updater lead to refresh, which has
 * gather copy the live state into plain inputs, describe turn those into texts, and then announces
 * a difference. The choose and set methods go the other way, writing to the updater or to the
 * server's settings. A check of the server's feed runs as a coroutine, with m_checking keeping it
 * to one at a time.
 */
#include "shell/UpdatesPageModel.h"

#include <QCoreApplication>

#include "api/OstrelClient.h"
#include "environments/Environments.h"
#include "services/LocalServerControl.h"
#include "model/ThisComputer.h"
#include "model/TimeTexts.h"
#include "platform/Scheduler.h"
#include "settings/ViewServices.h"
#include "settingspages/SettingsChanges.h"
#include "store/OstrelStore.h"
#include "store/ServerDataOperations.h"
#include "updates/AppUpdater.h"
#include "window/AppUI.h"
#include "store/StoreServer.h"

namespace ostrel {

namespace {

// The server picker's order: chooseServerChannel reads its index as a place in this array, while
// describe reports the selection as int(channel). The enum's values must therefore follow the same
// order from 0.
constexpr UpdateChannel kAllChannels[] = {UpdateChannel::stable, UpdateChannel::beta, UpdateChannel::dev};

// Starts with a space because it is appended to a channel description.
const QString kPrereleaseNote =
    QStringLiteral(" You will stay on this prerelease until a newer stable release is published.");

// A hyphen anywhere in the version counts: "1.5.0-beta.1" is a prerelease, "1.5.0" is not.
bool isPrerelease(const QString& version)
{
    return version.contains(u'-');
}

} // namespace

UpdatesPageModel::UpdatesPageModel(QObject* parent) : ServerSettingsPage(parent) {}

// Stores the services without a refresh, so the texts are made by whatever refresh comes next.
UpdatesPageModel::UpdatesPageModel(ViewServices& services, QObject* parent) : ServerSettingsPage(parent)
{
    m_services = &services;
}

void UpdatesPageModel::setServices(ViewServices* services)
{
    if (m_services == services)
        return;
    m_services = services;
    // This computer's name may differ.
    refresh();
}

QString UpdatesPageModel::channelTitle(UpdateChannel channel)
{
    // Stable leaves the switch for the last return, which also serves a value outside the enum.
    switch (channel) {
    case UpdateChannel::stable:
        break;
    case UpdateChannel::beta:
        return QStringLiteral("Beta");
    case UpdateChannel::dev:
        return QStringLiteral("Dev");
    }
    return QStringLiteral("Stable");
}

QString UpdatesPageModel::channelDescription(UpdateChannel channel)
{
    switch (channel) {
    case UpdateChannel::stable:
        break;
    case UpdateChannel::beta:
        return QStringLiteral("Pre-releases before public rollout, plus stable updates.");
    case UpdateChannel::dev:
        return QStringLiteral("Early development builds, plus beta and stable updates.");
    }
    return QStringLiteral("Tested public releases.");
}

QString UpdatesPageModel::channelSuffix(std::optional<UpdateChannel> channel)
{
    // An unknown channel and stable both add nothing, so only beta and dev are named, as in
    // "v1.5.0-beta.1 (Beta)".
    if (!channel || *channel == UpdateChannel::stable)
        return {};
    return QStringLiteral(" (") + channelTitle(*channel) + u')';
}

QList<UpdateChannel> UpdatesPageModel::appChoices(bool devFeed)
{
    // Dev comes last so that the shorter list is a prefix of the longer one, and stable and beta
    // keep indexes 0 and 1 with or without a dev feed.
    if (devFeed)
        return {UpdateChannel::stable, UpdateChannel::beta, UpdateChannel::dev};
    return {UpdateChannel::stable, UpdateChannel::beta};
}

QStringList UpdatesPageModel::serverChannels()
{
    QStringList out;
    for (UpdateChannel channel : kAllChannels)
        out.append(channelTitle(channel));
    return out;
}

QUrl UpdatesPageModel::linkTo(const std::optional<QString>& address)
{
    if (!address)
        return {};
    const QUrl url(*address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != u"https" && scheme != u"http")
        return {};
    return url;
}

bool UpdatesPageModel::appChannelReachesServer(bool thisComputersServer, bool ready, UpdateChannel serverChannel,
                                               UpdateChannel chosen)
{
    // Tells whether a channel picked for the app must also be written to the server: only for this
    // computer's own server, once its store is ready, and when its channel really differs.
    return thisComputersServer && ready && serverChannel != chosen;
}

// Works from its inputs alone. The app's part is always filled; the server's part only with an
// active environment.
UpdatesPageTexts UpdatesPageModel::describe(const UpdatesPageInputs& in)
{
    UpdatesPageTexts out;
    // Loopback is judged from the address alone, while thisComputersServer means the address
    // equals localURL. A loopback address can thus read "this computer" without being treated as
    // this computer's own server.
    const bool loopback = OstrelClient::isLoopback(in.address);
    const QString serverName = in.serverMachine.value_or(in.environmentName);
    const QString where = loopback ? QStringLiteral("this computer") : serverName;

    // This computer's app.
    out.appHeader = QStringLiteral("This Computer app (") + in.computerName + u')';
    out.appVersion = u'v' + in.appVersion + QStringLiteral(" (") + QString::number(in.appBuild) + u')';
    out.configured = in.configured;
    const QList<UpdateChannel> choices = appChoices(in.devFeed);
    for (UpdateChannel channel : choices)
        out.appChannels.append(channelTitle(channel));
    // Gives -1 when the channel is not among the choices, as for dev without a dev feed.
    out.appChannelIndex = int(choices.indexOf(in.appChannel));
    // Choosing the app's channel can also write this computer's server settings, so the picker is
    // locked while those settings are being saved. With a server elsewhere, or none, it stays
    // open.
    out.appChannelEnabled = !(in.active && in.thisComputersServer && !in.savingIdle);
    if (in.availableVersion) {
        QString note;
        // The app's update carries the server along only when that server is this computer's and
        // runs as a service. For another active server the note says that it is not updated.
        if (in.active && in.thisComputersServer && in.serverIsService)
            note = QStringLiteral("Installing it also updates this computer's server.");
        else if (in.active)
            note = QStringLiteral("It does not update the server on ") + where + u'.';
        out.appNotice = QStringLiteral("Ostrel v") + *in.availableVersion + channelSuffix(in.availableChannel)
            + QStringLiteral(" is available for the app on this computer. ") + note;
    }
    out.canCheck = in.canCheck;
    out.lastChecked = in.lastChecked;
    if (in.configured) {
        out.appFooter = channelDescription(in.appChannel);
        if (in.appChannel == UpdateChannel::stable && isPrerelease(in.appVersion))
            out.appFooter += kPrereleaseNote;
    }

    // Everything below describes a server, so without one those fields keep their defaults.
    if (!in.active)
        return out;

    // The connected server.
    out.serverShown = true;
    out.serverHeader = QStringLiteral("Connected server (") + where + u')';
    out.environmentName = in.environmentName;
    out.serverVersion = in.serverVersion ? in.serverVersionText : QString();
    // True when one channel covers both app and server. The server's footer is then left empty
    // below, as the app's footer already describes that channel.
    out.follows = in.thisComputersServer && in.configured && in.serverChannel == in.appChannel;
    out.serverChannelTitle = channelTitle(in.serverChannel);
    out.serverChannelIndex = int(in.serverChannel);
    // A change needs a ready store and no save under way.
    out.serverChannelEnabled = in.savingIdle && in.ready;
    out.restartShown = in.thisComputersServer && in.needsRestart;
    // The source case comes first, so a server run from source gets neither an update notice nor
    // links, even when its feed has a newer release; that release is only named.
    if (in.fromSource) {
        out.sourceNote = QStringLiteral("Release updates don't apply to a server run from source. Pull the latest code "
                                        "and restart it to update it.");
        if (in.update && in.update->latest)
            out.newestRelease = u'v' + *in.update->latest + channelSuffix(in.update->latestChannel);
    } else if (in.update && in.update->latest && in.update->available) {
        out.serverNotice = QStringLiteral("Ostrel v") + *in.update->latest + channelSuffix(in.update->latestChannel)
            + QStringLiteral(" is available for this server.");
        out.notesLink = linkTo(in.update->notesUrl);
        out.downloadLink = linkTo(in.update->downloadUrl);
    } else if (in.update && in.update->checkedAt && !in.update->checkedAt->isEmpty() && !in.checking) {
        // Reached only when a check time is known and no check is running, so a server that was
        // never checked is not called up to date.
        out.upToDate = in.serverChannel == UpdateChannel::stable
            ? QStringLiteral("Server is up to date.")
            : QStringLiteral("Server is up to date on the ") + channelTitle(in.serverChannel) + QStringLiteral(" channel.");
    }
    // A remote server is updated through the app on its own machine. On loopback the hint appears
    // only for this computer's service; another loopback server gets none.
    if (!in.fromSource) {
        if (!loopback)
            out.whereToUpdate = QStringLiteral("To update this server, update the Ostrel app on ") + serverName + u'.';
        else if (in.thisComputersServer && in.serverIsService)
            out.whereToUpdate = QStringLiteral("Updating the Ostrel app on this computer updates this server.");
    }
    out.checkButton = in.checking ? QStringLiteral("Checking…") : QStringLiteral("Check Server Feed");
    out.checkEnabled = !in.checking && in.ready;
    if (!in.checkedAgo.isEmpty())
        out.checked = QStringLiteral("Checked ") + in.checkedAgo;
    // When the server doesn't follow the app it needs its own channel description.
    if (!out.follows) {
        out.serverFooter = channelDescription(in.serverChannel);
        const bool prerelease = (in.serverVersion && isPrerelease(*in.serverVersion)) || isPrerelease(in.appVersion);
        if (in.serverChannel == UpdateChannel::stable && prerelease)
            out.serverFooter += kPrereleaseNote;
    }
    return out;
}

Environments* UpdatesPageModel::environments() const
{
    return m_environments;
}

AppUpdater* UpdatesPageModel::updater() const
{
    return m_updater;
}

void UpdatesPageModel::setEnvironments(Environments* environments)
{
    if (environments == m_environments)
        return;
    m_environments = environments;
    // The connections are made by hand here because one of the signals comes from the local server
    // object inside the environments, not from the environments themselves.
    follow(m_environmentsConnections, environments, [this](Environments* followed) {
        Connections made;
        made.append(connect(followed, &Environments::selectionChanged, this, &UpdatesPageModel::refresh));
        made.append(connect(followed, &Environments::listChanged, this, &UpdatesPageModel::refresh));
        made.append(connect(&followed->localServer(), &LocalServerControl::changed, this, &UpdatesPageModel::refresh));
        return made;
    });
    emit sourcesChanged();
    refresh();
}

void UpdatesPageModel::setUpdater(AppUpdater* updater)
{
    if (updater == m_updater)
        return;
    m_updater = updater;
    follow(m_updaterConnections, updater, this, &UpdatesPageModel::refresh, &AppUpdater::canCheckForUpdatesChanged,
           &AppUpdater::availableChanged, &AppUpdater::lastCheckDateChanged, &AppUpdater::channelChanged,
           &AppUpdater::devFeedChanged, &AppUpdater::automaticallyChecksForUpdatesChanged,
           &AppUpdater::automaticallyDownloadsUpdatesChanged);
    emit sourcesChanged();
    refresh();
}

bool UpdatesPageModel::isThisComputersServer() const
{
    if (!m_environments)
        return false;
    const auto active = m_environments->activeEnvironment();
    // The whole address must match; another spelling of the same place doesn't count.
    return active && active->url == Environments::localURL();
}

// Copies the live state into plain values in two stages. The app's values need neither an
// environment nor a store; the server's values need both.
UpdatesPageInputs UpdatesPageModel::gather() const
{
    UpdatesPageInputs in;
    const CalendarSettings calendar = CalendarSettings::current();
    const ThisComputer* computer = m_services ? m_services->parts().thisComputer : nullptr;
    // Without services a temporary ThisComputer supplies the name.
    in.computerName = computer ? computer->name() : ThisComputer().name();
    in.appVersion = QCoreApplication::applicationVersion();
    if (m_updater) {
        in.appBuild = m_updater->appBuild();
        in.configured = m_updater->isConfigured();
        in.canCheck = m_updater->canCheckForUpdates();
        in.availableVersion = m_updater->availableVersion();
        in.availableChannel = m_updater->availableChannel();
        // Converted to the calendar's time zone before it is formatted in the calendar's locale.
        if (const auto& last = m_updater->lastCheckDate())
            in.lastChecked = calendar.locale.toString(last->toTimeZone(calendar.timeZone), QLocale::ShortFormat);
        in.devFeed = m_updater->devFeed().has_value();
        in.appChannel = m_updater->effectiveChannel();
    }
    const auto active = m_environments ? m_environments->activeEnvironment() : std::nullopt;
    OstrelStore* s = store();
    // Past this point the store and m_environments are both set, so the lines below use them
    // without further tests.
    if (!active || !s)
        return in;
    in.active = true;
    in.environmentName = active->name;
    in.address = active->url;
    in.thisComputersServer = isThisComputersServer();
    in.ready = s->status() == OstrelStore::Status::ready;
    in.savingIdle = s->server()->settingsSaving().isIdle();
    in.serverChannel = s->server()->settings().updateChannel;
    in.serverVersion = s->server()->version();
    if (in.serverVersion)
        in.serverVersionText = s->server()->formatVersion(*in.serverVersion);
    // A server that reports a version but no build counts as run from source. One whose version is
    // still unknown does not.
    in.fromSource = s->server()->version() && !s->server()->build();
    in.serverMachine = s->server()->machine();
    in.serverIsService = s->server()->isService();
    in.update = s->server()->update();
    // The age is measured at the moment of gathering, so the text is as fresh as the last refresh.
    if (in.update && in.update->checkedAt)
        in.checkedAgo = relativeTimeText(*in.update->checkedAt, QDateTime::currentDateTimeUtc(), calendar);
    in.needsRestart = m_environments->localServer().needsRestart();
    in.checking = m_checking;
    return in;
}

void UpdatesPageModel::refresh()
{
    // Rebuilds all the texts and compares them as a whole, so signals that alter nothing visible
    // stay silent. State outside the texts, such as m_error, needs its own changed signal from the
    // method that sets it.
    const UpdatesPageTexts texts = describe(gather());
    if (texts == m_texts)
        return;
    m_texts = texts;
    emit changed();
}

bool UpdatesPageModel::automaticChecks() const
{
    return m_updater && m_updater->automaticallyChecksForUpdates();
}

bool UpdatesPageModel::automaticDownloads() const
{
    return m_updater && m_updater->automaticallyDownloadsUpdates();
}

void UpdatesPageModel::chooseAppChannel(int index)
{
    if (!m_updater)
        return;
    // The index is looked up in the same list that describe showed, so index 2 is dev with a dev
    // feed and is refused without one.
    const QList<UpdateChannel> choices = appChoices(m_updater->devFeed().has_value());
    if (index < 0 || index >= choices.size())
        return;
    const UpdateChannel chosen = choices.at(index);
    // The app's channel is set first and does not depend on the server. If this computer's ready
    // server is on stable and beta is chosen, the server is then asked for beta too; if it is on
    // beta already, nothing is sent.
    m_updater->setChannel(chosen);
    OstrelStore* s = store();
    const bool hasActive = m_environments && m_environments->activeEnvironment();
    if (hasActive && s
        && appChannelReachesServer(isThisComputersServer(), s->status() == OstrelStore::Status::ready,
                                   s->server()->settings().updateChannel, chosen)) {
        // A refusal leaves the server's channel as it is; the app's stays changed.
        SettingsChanges(s).setUpdateChannel(chosen);
    }
    // Sent even when the texts are the same, so bound views read the values again after a choice
    // that had no effect.
    emit changed();
}

void UpdatesPageModel::chooseServerChannel(int index)
{
    OstrelStore* s = store();
    // Rejects a negative index, such as a picker's -1 for no selection, and anything past the
    // array's end before it is used.
    if (!s || index < 0 || index >= int(std::size(kAllChannels)))
        return;
    // Picking the current channel again sends no settings change.
    if (kAllChannels[index] != s->server()->settings().updateChannel)
        SettingsChanges(s).setUpdateChannel(kAllChannels[index]);
    emit changed();
}

void UpdatesPageModel::checkForUpdates()
{
    // Asks the updater again, since its answer may have changed after the view last read canCheck.
    if (m_updater && m_updater->canCheckForUpdates())
        m_updater->checkNow();
}

void UpdatesPageModel::setAutomaticChecks(bool on)
{
    if (m_updater)
        m_updater->setAutomaticallyChecksForUpdates(on);
    // Sent without an updater too: automaticChecks then still reads false, and a bound switch can
    // return to it.
    emit changed();
}

void UpdatesPageModel::setAutomaticDownloads(bool on)
{
    if (m_updater)
        m_updater->setAutomaticallyDownloadsUpdates(on);
    emit changed();
}

void UpdatesPageModel::checkServerFeed()
{
    OstrelStore* s = store();
    // A second press during a check is ignored, as m_checking stays set until runCheck has its
    // answer.
    if (!s || m_checking)
        return;
    m_checking = true;
    m_error.clear();
    // With m_checking set, this turns the button's text to "Checking…" and disables it. The signal
    // after it also covers the cleared error, which is not part of the texts.
    refresh();
    emit changed();
    // Not awaited: the coroutine starts here and finishes later, so it gets guarded pointers
    // instead of relying on the page to stay alive.
    runCheck(QPointer<UpdatesPageModel>(this), QPointer<OstrelStore>(s));
    // The local server's watch tells whether it needs a restart.
    if (m_environments && isThisComputersServer())
        m_environments->localServer().startChecking(Environments::localURL());
}

void UpdatesPageModel::takeScrollRequest(AppUI* ui)
{
    // Any requested section counts; its value is not looked at. Without a request there is nothing
    // to scroll to.
    if (!ui || !ui->sheets()->settingsSection())
        return;
    QPointer<AppUI> window(ui);
    Scheduler* scheduler = m_services ? m_services->parts().scheduler : nullptr;
    // The request is left in place here, because it is cleared only after the scroll signal.
    if (!scheduler)
        return;
    // The window may close during the delay, hence the guarded pointer. The request is cleared
    // after the signal so that the next call does not scroll again.
    scheduler->after(scrollDelay, this, [this, window] {
        emit scrollToServer();
        if (window && window->sheets()->settingsSection())
            window->sheets()->setSettingsSection(std::nullopt);
    });
}

QCoro::Task<> UpdatesPageModel::runCheck(QPointer<UpdatesPageModel> self, QPointer<OstrelStore> store)
{
    // The caller has just tested the store, and the coroutine runs at once up to this await, so
    // the pointer is still set here. It is not used after the await.
    auto result = co_await store->serverData()->checkServerUpdate();
    // The page may have been closed while the server answered; then there is nothing to update.
    if (!self)
        co_return;
    // Cleared on success and failure alike, before the refresh, so the button can be used again
    // and the texts no longer read as checking.
    self->m_checking = false;
    if (!result.ok())
        self->m_error = result.error().message;
    self->refresh();
    // Needed beside refresh because a new error message alone does not alter the texts.
    emit self->changed();
}

} // namespace ostrel
