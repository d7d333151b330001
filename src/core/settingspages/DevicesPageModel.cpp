/*
 * Turns the state of a PairingHost, the local server and the environments into the page's texts,
 * rows and flags, and passes the page's actions on to the host. Almost nothing is cached: the
 * getters read the host anew, and changed() tells the view to ask again. Work starts in appear(),
 * which makes a host if none was given, asks it for the devices and starts the re-checks;
 * disappear() ends both the re-checks and the invitation. In between, hostChanged() reacts to each
 * new step, drives the one-second countdown and takes back a copied code.
 */
#include "settingspages/DevicesPageModel.h"

#include "environments/Environments.h"
#include "pairing/DeviceBroker.h"
#include "pairing/DevicePairingFlow.h"
#include "pairing/PairDeviceScreen.h"
#include "services/LocalServerControl.h"
#include "window/Clipboard.h"

namespace ostrel {

namespace {

// The broker of a launch that has none: it never answers.
class SilentBroker final : public BrokerLink {
public:
    QCoro::Task<Result<QJsonValue, QString>> call(QJsonObject) override
    {
        QString failure = unanswered().message;
        co_return failure;
    }
    QCoro::Task<Result<QJsonValue, BrokerCallFailure>> send(QJsonObject) override
    {
        BrokerCallFailure failure = unanswered();
        co_return failure;
    }
    QCoro::Task<Result<BrokerDone, BrokerCallFailure>> authorize(QMap<QString, QString>) override
    {
        BrokerCallFailure failure = unanswered();
        co_return failure;
    }

private:
    // The single failure behind all three calls; call() passes on only its message.
    static BrokerCallFailure unanswered()
    {
        return BrokerCallFailure{QStringLiteral("Ostrel’s server on this computer did not answer."), true, false};
    }
};

// A host's broker over a link it may have to keep alive itself.
class OwnedLinkDevices final : public DeviceBroker {
public:
    explicit OwnedLinkDevices(std::unique_ptr<BrokerLink> link) : m_link(std::move(link)), m_devices(*m_link) {}
    Answer<QList<PairedDevice>> listDevices() override { return m_devices.listDevices(); }
    Answer<HostInvitation> startPairing() override { return m_devices.startPairing(); }
    Answer<PairingStatus> pairingStatus() override { return m_devices.pairingStatus(); }
    Answer<BrokerDone> cancelPairing(QString invitation) override { return m_devices.cancelPairing(invitation); }
    Answer<BrokerDone> approvePairing(QString claim, QString code) override
    {
        return m_devices.approvePairing(claim, code);
    }
    Answer<BrokerDone> revokeDevice(QString device) override { return m_devices.revokeDevice(device); }

private:
    // Must stay declared before m_devices, which is built from *m_link: members are initialised in
    // this order and destroyed in reverse, so the link outlives its user.
    std::unique_ptr<BrokerLink> m_link;
    BrokerDevices m_devices;
};

QString devicesQuoted(const QString& label)
{
    return QStringLiteral("“") + label + QStringLiteral("”");
}

} // namespace

DevicesPageModel::DevicesPageModel(QObject* parent) : QObject(parent)
{
    // Only the interval is set here; hostChanged() starts and stops the timer with the shown code.
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &DevicesPageModel::tick);
}

DevicesPageModel::~DevicesPageModel()
{
    // Covers a page destroyed without a disappear() of its own; after one, m_shown is false and
    // this does nothing.
    disappear();
}

void DevicesPageModel::setHost(PairingHost* host)
{
    if (m_host == host)
        return;
    // The earlier host is only disconnected, not deleted.
    if (m_host)
        disconnect(m_host, nullptr, this, nullptr);
    m_host = host;
    if (host) {
        // Taking over the step the host is already in keeps the first hostChanged() from treating
        // it as a change.
        m_lastStep = host->step();
        connect(host, &PairingHost::changed, this, &DevicesPageModel::hostChanged);
    }
    emit changed();
}

void DevicesPageModel::setServer(LocalServerControl* server)
{
    if (m_server == server)
        return;
    m_server = server;
    // Starts from the present count, so that only later changes set off a re-check in
    // serverChanged().
    m_lastChanges = server ? server->changes() : 0;
    follow(m_serverConnections, server, this, &DevicesPageModel::serverChanged, &LocalServerControl::changed);
    emit changed();
}

void DevicesPageModel::setEnvironments(Environments* environments)
{
    if (m_environments == environments)
        return;
    m_environments = environments;
    follow(m_environmentConnections, environments, this, &DevicesPageModel::changed, &Environments::selectionChanged,
           &Environments::listChanged);
    // Fills an empty place only: a server set earlier is kept.
    if (environments && !m_server)
        setServer(&environments->localServer());
    emit environmentsChanged();
    emit changed();
}

void DevicesPageModel::ensureHost()
{
    if (m_host)
        return;
    std::shared_ptr<DeviceBroker> broker;
    // Without a broker from the environments the host still gets one, whose calls all fail, so the
    // rest of the page needs no special case. That link has no other owner, hence
    // OwnedLinkDevices.
    if (m_environments && m_environments->broker())
        broker = std::make_shared<BrokerDevices>(*m_environments->broker());
    else
        broker = std::make_shared<OwnedLinkDevices>(std::make_unique<SilentBroker>());
    // The page is the host's parent, so this host is deleted with it, after the destructor has
    // called disappear().
    setHost(new PairingHost(std::move(broker), {}, this));
}

bool DevicesPageModel::local() const
{
    if (!m_environments)
        return false;
    // No active environment counts as elsewhere, as does an address that differs from localURL()
    // in any part. appear() does nothing then.
    const std::optional<SavedEnvironment> active = m_environments->activeEnvironment();
    return active && active->url == Environments::localURL();
}

QDateTime DevicesPageModel::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTimeUtc();
}

// ---- rules --------------------------------------------------------------------

QString DevicesPageModel::symbolName(const QString& platform)
{
    if (platform == QLatin1StringView("iPad"))
        return QStringLiteral("ipad");
    // The platform other devices report, as the server passes it on; never
    // shown. This app reports itself as "Linux": a computer, not a phone.
    if (platform == QLatin1StringView("Mac") || platform == QLatin1StringView("Linux"))
        return QStringLiteral("desktopcomputer");
    // Any other platform, unknown ones included, gets the phone.
    return QStringLiteral("iphone");
}

DevicesUnreachableTexts DevicesPageModel::unreachableTexts(bool restarting, bool mayReplace, bool on)
{
    DevicesUnreachableTexts texts;
    // A restart under way outranks the other two explanations. With all three arguments true the
    // text is restartingText, the restart button stays shown and "check again" is disabled.
    if (restarting)
        texts.explanation = restartingText;
    else if (mayReplace && on)
        texts.explanation = mustRestartText;
    else
        texts.explanation = startedByAppText;
    texts.restartShown = mayReplace && on;
    texts.checkAgainEnabled = !restarting;
    return texts;
}

bool DevicesPageModel::recentlyRemoved(const PairedDevice& device, const QDateTime& now)
{
    if (!device.revokedAt)
        return false;
    const std::optional<QDateTime> removed = parseISODate(*device.revokedAt);
    if (!removed)
        return false;
    // The difference is negative for a past removal. 29 days ago gives -2505600000 ms, above the
    // limit of -2592000000, so the device is listed; exactly 30 days ago equals the limit and is
    // not. A date ahead of this clock gives a positive difference and counts as recent.
    return now.msecsTo(*removed) > -removedWindowSeconds * 1000;
}

QString DevicesPageModel::lastUsedText(const std::optional<QString>& lastUsedAt, const QDateTime& now,
                                       const CalendarSettings& calendar)
{
    if (lastUsedAt) {
        QString relative = relativeTimeText(*lastUsedAt, now, calendar);
        // The text continues a sentence, so its first letter is lowered: "Yesterday" would become
        // "Last used yesterday". The check for an empty text must come first, as there is no
        // character 0 to change; such a date reads as "Not used yet".
        if (!relative.isEmpty()) {
            relative[0] = relative[0].toLower();
            return QStringLiteral("Last used ") + relative;
        }
    }
    return QStringLiteral("Not used yet");
}

QString DevicesPageModel::detail(const PairedDevice& device, const QDateTime& now, const CalendarSettings& calendar)
{
    if (device.revokedAt)
        return device.platform + QStringLiteral(" · Removed ") + abbreviatedDateText(*device.revokedAt, calendar);
    return device.platform + QStringLiteral(" · Paired ") + abbreviatedDateText(device.enrolledAt, calendar)
        + QStringLiteral(" · ") + lastUsedText(device.lastUsedAt, now, calendar);
}

// ---- what is shown ------------------------------------------------------------

bool DevicesPageModel::unreachable() const
{
    return m_host && m_host->unreachable();
}

DevicesUnreachableTexts DevicesPageModel::unreachableTexts() const
{
    if (!m_server)
        return unreachableTexts(false, false, false);
    // Every phase but none counts as restarting. With no server at all, the call above gives
    // startedByAppText without a restart button.
    return unreachableTexts(m_server->phase() != LocalServerControl::Phase::none, m_server->mayReplace(),
                            m_server->state() == LocalServerControl::State::on);
}

QString DevicesPageModel::serverProblem() const
{
    return m_server ? m_server->problem() : QString();
}

int DevicesPageModel::step() const
{
    // The kind is carried over by number, so Step and PairingHostStep::Kind must keep the same
    // order. Without a host the page is idle.
    return m_host ? int(m_host->step().kind) : int(Idle);
}

QString DevicesPageModel::claimText() const
{
    if (!m_host)
        return QString();
    const PairingHostStep& step = m_host->step();
    if (step.kind == PairingHostStep::Kind::comparing)
        return devicesQuoted(step.claim.label) + QStringLiteral(" (") + step.claim.platform
            + QStringLiteral(") is asking to pair. Check that it shows the same number.");
    if (step.kind == PairingHostStep::Kind::confirming)
        return QStringLiteral("Confirm with your password to pair ") + devicesQuoted(step.claim.label) + QStringLiteral(".");
    return QString();
}

QString DevicesPageModel::numberText() const
{
    // Does not look at the step, unlike claimText(): it formats whatever code the current claim
    // holds.
    return m_host ? PairDeviceScreen::groupedNumber(m_host->step().claim.code) : QString();
}

QString DevicesPageModel::numberSpoken() const
{
    return m_host ? PairDeviceScreen::spokenNumber(m_host->step().claim.code) : QString();
}

QString DevicesPageModel::pairedText() const
{
    if (!m_host || m_host->step().kind != PairingHostStep::Kind::paired)
        return QString();
    return m_host->step().text + QStringLiteral(" is paired.");
}

QString DevicesPageModel::endedText() const
{
    if (!m_host || m_host->step().kind != PairingHostStep::Kind::ended)
        return QString();
    return m_host->step().text;
}

QString DevicesPageModel::problem() const
{
    return m_host ? m_host->problem().value_or(QString()) : QString();
}

QString DevicesPageModel::note() const
{
    return m_host ? m_host->note().value_or(QString()) : QString();
}

QString DevicesPageModel::code() const
{
    // Empty in every step but showing, which copyCode() relies on to copy nothing then.
    if (!m_host || m_host->step().kind != PairingHostStep::Kind::showing)
        return QString();
    return m_host->step().invitation.text;
}

QString DevicesPageModel::copyTitle() const
{
    return m_copied ? QStringLiteral("Copied") : QStringLiteral("Copy code");
}

bool DevicesPageModel::devicesShown() const
{
    // A list the host still holds is hidden while the broker is unreachable. pairedRows() and
    // removedRows() dereference devices() only after this check.
    return m_host && m_host->devices() && !m_host->unreachable();
}

QVariantMap DevicesPageModel::row(const PairedDevice& device) const
{
    const bool removed = device.revokedAt.has_value();
    // An empty removing() equals no id. While device b is being removed, its own row is not
    // removable, and the row of a paired device a stays removable but has removeEnabled false, so
    // one removal runs at a time.
    const bool removing = m_host && m_host->removing() == device.id;
    return QVariantMap{
        {QStringLiteral("id"), device.id},
        {QStringLiteral("label"), device.label},
        {QStringLiteral("symbol"), symbolName(device.platform)},
        {QStringLiteral("detail"), detail(device, now(), m_calendar)},
        {QStringLiteral("removing"), removing},
        {QStringLiteral("removable"), !removed && !removing},
        {QStringLiteral("removeEnabled"), !(m_host && m_host->removing())},
        {QStringLiteral("removeName"), QStringLiteral("Remove ") + device.label},
    };
}

QVariantList DevicesPageModel::pairedRows() const
{
    QVariantList rows;
    if (!devicesShown())
        return rows;
    for (const PairedDevice& device : *m_host->devices())
        if (!device.revokedAt)
            rows.append(row(device));
    return rows;
}

QVariantList DevicesPageModel::removedRows() const
{
    QVariantList rows;
    if (!devicesShown())
        return rows;
    // One moment for the whole loop, so that every device is measured against the same limit.
    const QDateTime moment = now();
    for (const PairedDevice& device : *m_host->devices())
        if (recentlyRemoved(device, moment))
            rows.append(row(device));
    return rows;
}

QString DevicesPageModel::confirmTitle() const
{
    return QStringLiteral("Remove ") + (m_removing ? m_removing->label : QStringLiteral("this device"))
        + QStringLiteral("?");
}

// ---- following the host and the server ----------------------------------------

void DevicesPageModel::hostChanged()
{
    const PairingHostStep step = m_host->step();
    // The host also signals changes that leave the step as it was; those must not touch the
    // clipboard.
    if (!(step == m_lastStep)) {
        m_lastStep = step;
        if (step.kind != PairingHostStep::Kind::showing) {
            // Only our own copy is taken back: anything copied since stays.
            if (m_copied && Clipboard::changeCount() == *m_copied)
                Clipboard::clear();
            // Forgotten even if the clipboard has moved on, so that copyTitle() offers "Copy code"
            // again.
            m_copied.reset();
        }
    }
    if (step.kind == PairingHostStep::Kind::showing) {
        // Starting a running timer would begin its second anew, and frequent host changes could
        // then hold the countdown still.
        if (!m_ticker.isActive())
            m_ticker.start();
    } else {
        m_ticker.stop();
    }
    // Fills in the countdown without waiting a second, and empties it once the step is no longer
    // showing.
    tick();
    emit changed();
}

void DevicesPageModel::tick()
{
    QString text;
    if (m_host && m_host->step().kind == PairingHostStep::Kind::showing) {
        const QDateTime moment = now();
        // An unreadable expiry counts as this very moment, which leaves 0 seconds. An expiry 90
        // seconds ahead gives 90000 ms, passed on as 90.0.
        const QDateTime until = parseISODate(m_host->step().invitation.expiresAt).value_or(moment);
        text = PairDeviceScreen::countdownText(double(moment.msecsTo(until)) / 1000.0);
    }
    if (text == m_countdown)
        return;
    m_countdown = text;
    emit countdownChanged();
}

void DevicesPageModel::serverChanged()
{
    emit changed();
    if (!m_server || m_server->changes() == m_lastChanges)
        return;
    // Noted even while the page is hidden; appear() starts a re-check of its own.
    m_lastChanges = m_server->changes();
    if (m_shown)
        recheck();
}

void DevicesPageModel::recheck()
{
    // The new number makes an earlier run stop at its next check, so two runs do not go on side by
    // side.
    recheckRun(QPointer<DevicesPageModel>(this), ++m_recheckRun);
}

QCoro::Task<> DevicesPageModel::recheckRun(QPointer<DevicesPageModel> self, int run)
{
    // The page can be destroyed, lose its host or start a newer run during any co_await, so this
    // is asked again before the page is used. The pointer is tested first, as the other two
    // conditions read through it.
    auto goesOn = [&self, run] { return self && self->m_recheckRun == run && self->m_host; };
    for (int pass = 0; pass < recheckPasses; ++pass) {
        if (!goesOn())
            co_return;
        // A pass with nothing to do goes straight to the next without a pause. Nothing is asked of
        // the broker until the server has counted at least one change.
        if (!self->m_host->unreachable() || !self->m_server || self->m_server->changes() <= 0)
            continue;
        co_await self->m_host->refreshDevices();
        if (!goesOn() || !self->m_host->unreachable())
            co_return;
        // A local copy, so that the function outlives a page destroyed during the pause.
        Pause pause = self->m_pause ? self->m_pause : Pause(&DevicePairingFlow::timerPause);
        co_await pause(recheckInterval);
    }
}

// ---- actions ------------------------------------------------------------------

void DevicesPageModel::appear()
{
    if (m_shown || !local())
        return;
    m_shown = true;
    // Has to come before the two calls below, since the host may not exist until now.
    ensureHost();
    m_host->refreshDevices();
    recheck();
}

void DevicesPageModel::disappear()
{
    if (!m_shown)
        return;
    m_shown = false;
    // Ends a running re-check at its next goesOn().
    ++m_recheckRun;
    if (m_host)
        m_host->cancelInvitation();
}

void DevicesPageModel::startPairing()
{
    if (m_host)
        m_host->startPairing();
}

void DevicesPageModel::cancel()
{
    if (m_host)
        m_host->cancelInvitation();
}

void DevicesPageModel::approve()
{
    if (m_host)
        m_host->approve();
}

void DevicesPageModel::done()
{
    if (!m_host)
        return;
    // Clears what the host shows; unlike cancel(), it does not call cancelInvitation().
    m_host->setStep(PairingHostStep::idle());
    m_host->setProblem(std::nullopt);
    m_host->setNote(std::nullopt);
}

void DevicesPageModel::copyCode()
{
    const QString text = code();
    if (text.isEmpty())
        return;
    // Keeps the clipboard's change count for this copy, which hostChanged() later compares with
    // the current one.
    m_copied = Clipboard::copyConcealed(text);
    emit changed();
}

void DevicesPageModel::checkAgain()
{
    if (m_host)
        m_host->refreshDevices();
}

void DevicesPageModel::askRemove(const QString& id)
{
    if (!m_host || !m_host->devices() || m_host->removing())
        return;
    for (const PairedDevice& device : *m_host->devices()) {
        if (device.id == id && !device.revokedAt) {
            // A copy of the device, so the question keeps its label if the host's list changes
            // meanwhile. An unknown or already removed id asks nothing.
            m_removing = device;
            emit changed();
            return;
        }
    }
}

void DevicesPageModel::dismissRemove()
{
    if (!m_removing)
        return;
    m_removing.reset();
    emit changed();
}

void DevicesPageModel::confirmRemove()
{
    if (!m_removing || !m_host)
        return;
    // Taken before the reset, which destroys the device it comes from.
    const QString id = m_removing->id;
    m_removing.reset();
    emit changed();
    m_host->revoke(id);
}

} // namespace ostrel
