/*
 * Turns the state of a pairing flow into texts and enabled states, and passes the sheet's actions
 * on to it. start() makes the flow, or setFlow() takes one, and follow() then connects it. From
 * there a step or label change emits changed(), which tells the sheet to read the getters again.
 * The getters compute their answer from the flow on each call; the pasted text and the countdown
 * are kept here.
 */
#include "pairing/PairDeviceScreen.h"

#include <cmath>

#include "environments/Environments.h"
#include "model/ThisComputer.h"
#include "settings/ViewServices.h"
#include "platform/SchedulerPause.h"

namespace ostrel {

namespace {

using Step = DevicePairingFlow::Step;

// A free coroutine with parameters by value: they are copied into its frame, while the captures of
// a coroutine lambda would go with the lambda. The QPointer turns null if the environments are
// destroyed before this runs.
QCoro::Task<std::optional<OstrelError>> checkWith(QPointer<Environments> environments, QUrl url)
{
    if (!environments)
        co_return OstrelError{QStringLiteral("Ostrel closed before the server was checked."), std::nullopt, std::nullopt};
    co_return co_await environments->checkInvitation(std::move(url));
}

} // namespace

PairDeviceScreen::PairDeviceScreen(QObject* parent) : QObject(parent), m_now(PairingClient::systemClock())
{
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &PairDeviceScreen::tick);
}

PairDeviceScreen::~PairDeviceScreen()
{
    // Child objects are deleted by the QObject base after this body, so a flow made by start()
    // still exists here and can be left.
    close();
}

void PairDeviceScreen::setEnvironments(Environments* environments)
{
    if (m_environments == environments)
        return;
    m_environments = environments;
    emit environmentsChanged();
    emit changed();
}

void PairDeviceScreen::setFlow(DevicePairingFlow* flow)
{
    // The first flow stays, since follow() connects without ever disconnecting an earlier one.
    if (m_flow || !flow)
        return;
    m_flow = flow;
    follow();
}

void PairDeviceScreen::setPasted(const QString& pasted)
{
    if (m_pasted == pasted)
        return;
    m_pasted = pasted;
    emit pastedChanged();
    emit changed();
}

void PairDeviceScreen::setClock(Clock now)
{
    m_now = std::move(now);
    tick();
}

void PairDeviceScreen::start()
{
    // Without environments nothing is made, and the call can be repeated once they are set.
    if (m_flow || !m_environments)
        return;
    QPointer<Environments> environments = m_environments;
    DevicePairingFlow::Services services;
    services.allow = [environments](QUrl url) { return checkWith(environments, std::move(url)); };
    // Runs when the flow hands over its finished pairing. An empty result means it was kept; an
    // error tells the flow that it was not.
    services.paired = [environments](const DevicePairing& pairing) -> std::optional<OstrelError> {
        if (!environments)
            return OstrelError{QStringLiteral("Ostrel closed before the pairing was kept."), std::nullopt, std::nullopt};
        auto kept = environments->addPaired(pairing);
        if (!kept)
            return kept.error();
        return std::nullopt;
    };
    services.keys = &m_environments->keys();
    // The flow waits on the environments' clock, which tests drive.
    Scheduler* scheduler = &m_environments->scheduler();
    services.pause = [scheduler](std::chrono::milliseconds delay) { return pauseOn(scheduler, delay); };
    m_flow = new DevicePairingFlow(std::move(services), thisComputerName(), this);
    follow();
}

void PairDeviceScreen::follow()
{
    // The label counts too, because canContinue() depends on it in the naming step.
    for (auto signal : {&DevicePairingFlow::stepChanged, &DevicePairingFlow::labelChanged})
        connect(m_flow, signal, this, &PairDeviceScreen::changed);
    connect(m_flow, &DevicePairingFlow::stepChanged, this, &PairDeviceScreen::tick);
    emit flowChanged();
    emit changed();
    tick();
}

// Brings the timer and the countdown text in line with the step. It runs each second while
// comparing, and also on a step change or a new clock, so the text appears at once and is emptied
// when comparing ends.
void PairDeviceScreen::tick()
{
    const bool comparing = m_flow && m_flow->step() == Step::Comparing;
    // Starting an active QTimer would begin its interval anew, so a running one is left alone.
    if (comparing && !m_ticker.isActive())
        m_ticker.start();
    else if (!comparing)
        m_ticker.stop();
    const QString text = comparing ? countdownText(m_flow->until() - m_now()) : QString();
    if (text == m_countdown)
        return;
    m_countdown = text;
    emit countdownChanged();
}

QString PairDeviceScreen::closeTitle() const
{
    return m_flow && m_flow->step() == Step::Done ? QStringLiteral("Done") : QStringLiteral("Cancel");
}

QString PairDeviceScreen::footer() const
{
    if (!m_flow)
        return {};
    switch (m_flow->step()) {
    case Step::Reading:
        return QStringLiteral("On the computer Ostrel runs on, open Settings, choose Devices and press “Pair device”. Then "
                              "press “Copy code”, and paste it here.");
    case Step::Naming:
        return QStringLiteral("The other computer lists this computer under this name.");
    case Step::Comparing:
        return QStringLiteral("If the numbers differ, press “Cancel” on both.");
    case Step::Claiming:
    case Step::Finishing:
    case Step::Failed:
    case Step::Done:
        break;
    }
    return {};
}

bool PairDeviceScreen::canContinue() const
{
    if (!m_flow)
        return false;
    switch (m_flow->step()) {
    case Step::Reading:
        return !m_pasted.trimmed().isEmpty();
    case Step::Naming:
        return !m_flow->label().trimmed().isEmpty();
    default:
        return false;
    }
}

QString PairDeviceScreen::serverName() const
{
    if (!m_flow || !m_flow->invitation())
        return {};
    const PairingInvitation& invitation = *m_flow->invitation();
    // The fully encoded form shows an international host name in its ASCII form, so letters that
    // look like others stay visible. The origin stands in when the URL has no host.
    const QString host = invitation.url.host(QUrl::FullyEncoded);
    return host.isEmpty() ? invitation.origin : host;
}

QString PairDeviceScreen::progressText() const
{
    if (m_flow && m_flow->step() == Step::Claiming)
        return QStringLiteral("Connecting…");
    if (m_flow && m_flow->step() == Step::Finishing)
        return QStringLiteral("Pairing…");
    return {};
}

QString PairDeviceScreen::numberCaption() const
{
    return QStringLiteral("Check that the other computer shows the same number, then press “Pair device” there.");
}

QString PairDeviceScreen::numberText() const
{
    return m_flow ? groupedNumber(m_flow->code()) : QString();
}

QString PairDeviceScreen::numberSpoken() const
{
    return m_flow ? spokenNumber(m_flow->code()) : QString();
}

QString PairDeviceScreen::failedButtonTitle() const
{
    // An unfinished pairing still holds its client and key, so the sign-in can be repeated;
    // otherwise only a new code leads on.
    return m_flow && m_flow->hasUnfinished() ? QStringLiteral("Try again") : QStringLiteral("Enter a new code");
}

QString PairDeviceScreen::doneText() const
{
    QString name = QStringLiteral("Ostrel");
    if (m_environments) {
        if (auto active = m_environments->activeEnvironment())
            name = active->name;
    }
    return QStringLiteral("This computer is paired with %1.").arg(name);
}

QString PairDeviceScreen::countdownText(double secondsLeft)
{
    // Halves round away from zero.
    const double rounded = std::isfinite(secondsLeft) ? std::round(secondsLeft) : 0;
    if (rounded <= 0)
        return QStringLiteral("Expired");
    // The cap keeps the value within qint64, since converting a larger double would be undefined.
    const auto left = static_cast<qint64>(std::min(rounded, 1e12));
    return QStringLiteral("Expires in %1:%2").arg(left / 60).arg(left % 60, 2, 10, QLatin1Char('0'));
}

QString PairDeviceScreen::groupedNumber(const QString& code)
{
    if (code.isEmpty())
        return {};
    return code.left(3) + QLatin1Char(' ') + code.mid(3);
}

QString PairDeviceScreen::spokenNumber(const QString& code)
{
    QStringList digits;
    for (QChar c : code)
        digits.append(QString(c));
    return digits.join(QLatin1Char(' '));
}

QString PairDeviceScreen::thisComputerName() const
{
    // Falls back to a temporary ThisComputer when there are no services or they carry none.
    if (ThisComputer* computer = m_services ? m_services->parts().thisComputer : nullptr)
        return computer->name();
    return ThisComputer().name();
}

void PairDeviceScreen::submitCode()
{
    // Uses the same clock as the countdown, so setClock() governs both.
    if (m_flow)
        m_flow->read(m_pasted, m_now());
}

void PairDeviceScreen::submitName()
{
    if (m_flow)
        m_flow->claim();
}

void PairDeviceScreen::retryFinishing()
{
    if (m_flow)
        m_flow->retryFinishing();
}

void PairDeviceScreen::enterNewCode()
{
    // The field is emptied even when there is no flow yet.
    setPasted(QString());
    if (m_flow)
        m_flow->startOver();
}

// May run twice, from the sheet and again from the destructor. The flow is left but not forgotten,
// so a later start() makes no new one.
void PairDeviceScreen::close()
{
    m_ticker.stop();
    if (m_flow)
        m_flow->leave();
}

} // namespace ostrel
