/*
 * Joins the user's update choices, the dev feed and the `UpdateEngine` into properties that views
 * bind. The constructor decides whether there is an engine at all; without one the choices are
 * still kept, but nothing is checked. Choices go down to the engine through the setters and
 * `applyChannel`, while its state comes back through hooks and its `changed` signal into `sync`
 * and `refreshProgress`. The feed address, bearer and allowed channels follow `effectiveChannel`,
 * which can differ from the channel the user chose.
 */
#include "updates/AppUpdater.h"

#include <QJSEngine>
#include <QPointer>

#include "common/Json.h"
#include "model/ThisComputer.h"
#include "settings/Defaults.h"
#include "settings/ViewServices.h"
#include "settings/DevFeedStorage.h"
#include "updates/ThisComputerVersionDisplay.h"
#include "updates/UpdateEngine.h"
#include "updates/UpdateRelaunch.h"

namespace ostrel {

namespace {

// Exact texts only: "Beta" is no channel.
UpdateChannel readChannel(const QJsonValue& value)
{
    // A value that is not a string reads as empty text and so ends up as stable.
    const QString text = value.toString();
    if (text == u"beta")
        return UpdateChannel::beta;
    if (text == u"dev")
        return UpdateChannel::dev;
    return UpdateChannel::stable;
}

std::optional<QString> readOverride(const Defaults& defaults)
{
    const QJsonValue value = defaults.argumentValue(QString::fromLatin1(AppUpdater::feedOverrideKey));
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    // Blank text counts as no override, which leaves the build's own feed address in use.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

AppUpdater::AppUpdater(Inputs inputs, QObject* parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
{
    // Needed in each setup, even without an engine: the channel and the override are read from it
    // right below.
    Q_ASSERT(m_inputs.defaults);
    m_channel = readChannel(m_inputs.defaults->value(QString::fromLatin1(channelKey)));
    m_override = readOverride(*m_inputs.defaults);
    m_feedURL = m_override.value_or(m_inputs.buildFeedURL.trimmed());

    // With this flag a malformed key decodes to an empty array instead of having its bad
    // characters skipped, so the size check below refuses it.
    const QByteArray key = QByteArray::fromBase64(m_inputs.buildPublicKey.trimmed().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    // If one of these conditions fails, `m_engine` stays null, which is why the methods below test
    // it before use.
    const bool configured = !m_inputs.underTestRunner && m_inputs.launchMode == LaunchGuard::Mode::Kind::normal
        && updatefeed::isAllowedAddress(m_feedURL) && key.size() == 32;
    if (configured) {
        UpdateEngine::Inputs engine;
        engine.network = m_inputs.network;
        engine.scheduler = m_inputs.scheduler;
        engine.installer = m_inputs.installer;
        engine.publicKey = key;
        engine.currentBuild = m_inputs.appBuild;
        engine.downloadFolder = m_inputs.downloadFolder;
        // The engine lives inside this object, so the hooks never outlive it.
        engine.hooks.feedAddress = [this] { return feedAddress(); };
        // The hooks are asked at the time of use, so they give the present channel without the
        // engine being told of each change.
        engine.hooks.allowedChannels = [this] { return allowedChannels(); };
        engine.hooks.found = [this](const UpdateItem& item) { noteFoundUpdate(item); };
        engine.hooks.noUpdate = [this] { noteNoUpdate(); };
        engine.hooks.cycleFinished = [this] { sync(); };
        m_engine = std::make_unique<UpdateEngine>(std::move(engine));
        // Qt calls slots in the order they were connected, so the mirrored values are up to date
        // before the progress is worked out.
        connect(m_engine.get(), &UpdateEngine::changed, this, &AppUpdater::sync);
        connect(m_engine.get(), &UpdateEngine::changed, this, &AppUpdater::refreshProgress);
        if (m_inputs.launcher && !m_inputs.program.isEmpty()) {
            UpdateRelaunch::Inputs relaunch;
            relaunch.program = m_inputs.program;
            relaunch.scheduler = m_inputs.scheduler;
            relaunch.closeActions = m_inputs.closeActions;
            relaunch.sheets = m_inputs.sheets;
            relaunch.launcher = m_inputs.launcher;
            relaunch.quit = m_inputs.quit;
            m_relaunch = std::make_unique<UpdateRelaunch>(std::move(relaunch));
            // Once the installer has the package, the new program is looked for.
            connect(m_engine.get(), &UpdateEngine::changed, this, [this] {
                if (m_engine->stage() == UpdateEngine::Stage::handedOff)
                    m_relaunch->watch();
            });
        }
        // The stored dev feed is not loaded yet, so a chosen dev channel counts as beta here.
        // `loadDevFeed` applies the feed once it arrives.
        applyDevFeed();
        m_engine->start();
        // Takes over the engine's starting values for the views.
        sync();
    }
    // Runs without an engine too, so `m_devFeedLoaded` still becomes true for the views.
    loadDevFeed();
}

AppUpdater::~AppUpdater() = default;

AppUpdater* AppUpdater::create(QQmlEngine* engine, QJSEngine*)
{
    // The engine's own services, not a search through parents.
    ViewServices* services = ViewServices::of(engine);
    if (AppUpdater* updater = services ? services->updater() : nullptr) {
        // Without this the QML engine would take ownership of the singleton and delete an object
        // that belongs to the app.
        QJSEngine::setObjectOwnership(updater, QJSEngine::CppOwnership);
        return updater;
    }
    if (!services)
        return nullptr;
    // Views loaded without the app (view tests) get an updater that never
    // starts; the engine owns it.
    Inputs inert;
    inert.defaults = &services->defaults();
    // This alone keeps the constructor from making an engine.
    inert.underTestRunner = true;
    return new AppUpdater(std::move(inert));
}

void AppUpdater::loadDevFeed()
{
    // The lambda captures nothing and takes its values as parameters: those are copied into the
    // coroutine's frame, while captures would die with the lambda object at the first suspension.
    auto task = [](QPointer<AppUpdater> self, Defaults* defaults,
                   std::shared_ptr<SecretStore> secrets) -> QCoro::Task<> {
        std::optional<DevFeed> feed = co_await ostrel::loadDevFeed(defaults, std::move(secrets));
        // The updater may have been destroyed while the feed was being loaded.
        if (!self)
            co_return;
        // A feed the user set meanwhile wins over the stored one.
        if (!self->m_devFeedTouched && feed != self->m_devFeed) {
            self->m_devFeed = std::move(feed);
            emit self->devFeedChanged();
            self->applyDevFeed();
        }
        // Set even when no feed was found or the stored one was passed over: it says that loading
        // has ended, not that there is a feed.
        self->m_devFeedLoaded = true;
        emit self->devFeedLoadedChanged();
    };
    task(QPointer<AppUpdater>(this), m_inputs.defaults, m_inputs.secrets);
}

// Dev needs a feed with an allowed address; without one a dev choice acts as beta, while
// `m_channel` still says dev. A result of dev therefore proves that `m_devFeed` is set, and
// `applyDevFeed` and `feedAddress` rely on that when they dereference it.
UpdateChannel AppUpdater::effectiveChannel() const
{
    if (m_channel != UpdateChannel::dev)
        return m_channel;
    const bool usable = m_devFeed && updatefeed::isAllowedAddress(m_devFeed->url);
    return usable ? UpdateChannel::dev : UpdateChannel::beta;
}

void AppUpdater::setChannel(UpdateChannel channel)
{
    if (m_channel == channel)
        return;
    m_channel = channel;
    emit channelChanged();
    applyChannel();
}

void AppUpdater::applyChannel()
{
    m_inputs.defaults->setValue(QString::fromLatin1(channelKey), json::enumText(m_channel));
    // The update on show was found under the old channel and may not be offered on the new one.
    setAvailable(std::nullopt, std::nullopt, std::nullopt);
    // Comes before the cycle is reset, so that the engine already holds the bearer that fits the
    // new channel.
    applyDevFeed();
    if (m_engine)
        m_engine->resetUpdateCycle();
}

void AppUpdater::setDevFeed(std::optional<DevFeed> feed)
{
    // Set before the comparison: even a call that changes nothing, such as clearing a feed before
    // loading has ended, keeps the stored feed from coming back.
    m_devFeedTouched = true;
    if (feed == m_devFeed)
        return;
    m_devFeed = std::move(feed);
    emit devFeedChanged();
    // The outcome is not waited for: a feed that cannot be kept still
    // serves this launch.
    saveDevFeed(m_devFeed, m_inputs.secrets);
    // Dev cannot stay chosen without a feed, so the choice itself moves to beta and is stored.
    if (!m_devFeed && m_channel == UpdateChannel::dev)
        setChannel(UpdateChannel::beta);
    // Covers the cases where the channel stays the same, such as a new token for the current dev
    // feed.
    applyDevFeed();
}

void AppUpdater::applyDevFeed()
{
    if (!m_engine)
        return;
    // The token is handed over together with the address of its feed, and is taken back from the
    // engine as soon as dev is no longer in effect.
    if (effectiveChannel() == UpdateChannel::dev)
        m_engine->setBearer(m_devFeed->token, QUrl(m_devFeed->url));
    else
        m_engine->setBearer(std::nullopt, {});
}

QUrl AppUpdater::feedAddress() const
{
    // Strict parsing turns a malformed address into an invalid URL instead of repairing it.
    if (effectiveChannel() == UpdateChannel::dev)
        return QUrl(m_devFeed->url, QUrl::StrictMode);
    return QUrl(m_feedURL, QUrl::StrictMode);
}

QSet<QString> AppUpdater::allowedChannels() const
{
    // Each step includes the one before: stable names no extra channel, beta names one, and dev
    // names both.
    switch (effectiveChannel()) {
    case UpdateChannel::stable:
        return {};
    case UpdateChannel::beta:
        return {QStringLiteral("beta")};
    case UpdateChannel::dev:
        return {QStringLiteral("beta"), QStringLiteral("dev")};
    }
    return {};
}

void AppUpdater::checkNow()
{
    // `m_canCheck` is the value from the last `sync`; a request made while it is false is dropped,
    // not queued.
    if (m_canCheck && m_engine)
        m_engine->checkNow();
}

void AppUpdater::refreshProgress()
{
    if (!m_engine)
        return;
    const UpdateEngine& engine = *m_engine;
    // A dismissal holds for one failure. Leaving the failed stage ends it, so if a later check
    // fails too, that failure is shown.
    if (engine.stage() != UpdateEngine::Stage::failed)
        m_failureDismissed = false;
    UpdateProgress next = UpdateProgress::of(engine.stage(), engine.byUser(), engine.downloadedBytes(),
                                             engine.downloadLength(), engine.failure(), m_foundVersions);
    // The engine can report changes while still in the failed stage; a dismissed failure stays
    // hidden through those.
    if (next.failed && m_failureDismissed)
        next = {};
    if (next != m_progress) {
        m_progress = std::move(next);
        emit progressChanged();
    }
}

void AppUpdater::dismissProgress()
{
    if (!m_progress.failed)
        return;
    // The flag must be set first: the engine is still in its failed stage, so `refreshProgress`
    // would otherwise show the same failure again.
    m_failureDismissed = true;
    refreshProgress();
}

void AppUpdater::sync()
{
    if (!m_engine)
        return;
    // Tells the two setters below that the value comes from the engine. Without it they would
    // write it straight back.
    m_syncing = true;
    if (m_canCheck != m_engine->canCheck()) {
        m_canCheck = m_engine->canCheck();
        emit canCheckForUpdatesChanged();
    }
    setAutomaticallyChecksForUpdates(m_engine->automaticallyChecks());
    setAutomaticallyDownloadsUpdates(m_engine->automaticallyDownloads());
    if (m_lastCheckDate != m_engine->lastCheck()) {
        m_lastCheckDate = m_engine->lastCheck();
        emit lastCheckDateChanged();
    }
    m_syncing = false;
}

void AppUpdater::setAutomaticallyChecksForUpdates(bool on)
{
    if (m_automaticallyChecks != on) {
        m_automaticallyChecks = on;
        emit automaticallyChecksForUpdatesChanged();
    }
    // Passed on even when the value here did not change, so the engine gets the user's choice in
    // each case outside `sync`.
    if (!m_syncing && m_engine)
        m_engine->setAutomaticallyChecks(on);
}

void AppUpdater::setAutomaticallyDownloadsUpdates(bool on)
{
    if (m_automaticallyDownloads != on) {
        m_automaticallyDownloads = on;
        emit automaticallyDownloadsUpdatesChanged();
    }
    if (!m_syncing && m_engine)
        m_engine->setAutomaticallyDownloads(on);
}

void AppUpdater::setAvailable(std::optional<QString> version, std::optional<UpdateChannel> channel,
                              std::optional<QUrl> notes)
{
    if (m_availableVersion == version && m_availableChannel == channel && m_availableNotesURL == notes)
        return;
    // The three values are set before the one signal, so a slot never sees the version of one
    // update with the notes of another.
    m_availableVersion = std::move(version);
    m_availableChannel = channel;
    m_availableNotesURL = std::move(notes);
    emit availableChanged();
}

void AppUpdater::noteFoundUpdate(const UpdateItem& item)
{
    // An item with no channel, or with a name not known here, is shown as stable.
    UpdateChannel channel = UpdateChannel::stable;
    if (item.channel == u"beta")
        channel = UpdateChannel::beta;
    else if (item.channel == u"dev")
        channel = UpdateChannel::dev;
    // Release notes are preferred; the item's info page stands in when there are none.
    setAvailable(item.displayVersion, channel, item.notesURL ? item.notesURL : item.infoURL);
    // Kept for `refreshProgress`, which passes this line on to the progress shown to the user.
    m_foundVersions = ThisComputerVersionDisplay::line(ThisComputerVersionDisplay::formatVersions(
        item.displayVersion, QString::number(item.build), m_inputs.appVersion, QString::number(m_inputs.appBuild),
        m_inputs.computer ? m_inputs.computer->name() : ThisComputer().name()));
    sync();
}

void AppUpdater::noteNoUpdate()
{
    // Drops the version line of an earlier find, so later progress does not carry it.
    m_foundVersions.clear();
    setAvailable(std::nullopt, std::nullopt, std::nullopt);
    sync();
}

} // namespace ostrel
