/*
 * Turns the welcome screen's two buttons into one coroutine and keeps the enabled states and texts
 * in step. Both buttons pass through `run`, which sets the busy flag; `perform` clears it once the
 * action has answered. The work itself belongs to the actions held by the ScreenState, so the
 * state has to be set before `start` or a button can reach them. `canRun` and `canConnect` are
 * computed on demand, so `setAddress` and `setBusy` compare them before and after a change to
 * decide which signals to send.
 */
#include "environments/WelcomeScreen.h"

#include "common/Following.h"
#include "environments/EnvironmentActions.h"

namespace ostrel {

WelcomeScreen::WelcomeScreen(QObject* parent)
    : QObject(parent)
{
}

void WelcomeScreen::setState(ScreenState* state)
{
    if (m_state == state)
        return;
    m_state = state;
    const auto runMoved = [this] {
        emit canRunChanged();
        emit runFootnoteChanged();
    };
    follow(m_stateConnections, state, this, runMoved, &ScreenState::localServerMissingChanged);
    emit stateChanged();
    emit canRunChanged();
    emit runFootnoteChanged();
}

void WelcomeScreen::setAddress(const QString& address)
{
    if (m_address == address)
        return;
    // Taken before the address changes: an edit from one non-blank address to another signals
    // `addressChanged` alone.
    const bool could = canConnect();
    m_address = address;
    emit addressChanged();
    if (could != canConnect())
        emit canConnectChanged();
}

bool WelcomeScreen::canRun() const
{
    return !m_busy && !(m_state && m_state->localServerMissing());
}

bool WelcomeScreen::canConnect() const
{
    return !m_busy && !isBlankAddress(m_address);
}

QString WelcomeScreen::intro() const
{
    return QStringLiteral("Your agents, their chats and the Workspace live in a Ostrel server. "
                          "Run it on this computer, or connect to another computer that runs it.");
}

QString WelcomeScreen::runFootnote() const
{
    if (m_state && m_state->localServerMissing())
        return QStringLiteral("This copy of Ostrel has no server inside it. Start one with “bun run app” "
                              "in the Ostrel folder and this window connects by itself.");
    return QStringLiteral("Starts Ostrel’s server now and each time you log in. "
                          "It keeps running while this window is closed.");
}

QString WelcomeScreen::connectTitle() const
{
    return m_busy ? QStringLiteral("Connecting…") : QStringLiteral("Connect");
}

void WelcomeScreen::start()
{
    if (m_started)
        return;
    // Set before the lookup and not cleared again, so a repeated call cannot start a second one.
    m_started = true;
    lookForThisComputer();
}

void WelcomeScreen::runOnThisComputer()
{
    run(Action::runOnThisComputer);
}

void WelcomeScreen::connectToAddress()
{
    run(Action::connect);
}

void WelcomeScreen::run(Action action)
{
    if (m_busy)
        return;
    // Must come before `perform`: without actions that coroutine finishes inside this call and
    // clears the flag itself.
    setBusy(true);
    setError({});
    perform(action, m_address);
}

QCoro::Task<> WelcomeScreen::perform(Action action, QString address)
{
    // The object may be destroyed while the action runs, so members are touched after the wait
    // only once this pointer has been checked. The address is a copy, so typing meanwhile does not
    // alter the request.
    QPointer<WelcomeScreen> self(this);
    EnvironmentActions* actions = m_state ? m_state->actions() : nullptr;
    std::optional<QString> failure;
    if (actions) {
        if (action == Action::runOnThisComputer)
            failure = co_await actions->runOnThisComputer();
        else
            failure = co_await actions->add(address);
    }
    if (!self)
        co_return;
    if (failure)
        setError(*failure);
    setBusy(false);
}

QCoro::Task<> WelcomeScreen::lookForThisComputer()
{
    QPointer<WelcomeScreen> self(this);
    EnvironmentActions* actions = m_state ? m_state->actions() : nullptr;
    // Test and fixture launches never ask this computer's address.
    if (actions && m_state->normalLaunch())
        co_await actions->adoptRunningServer();
    // Looking starts out true and ends here even when no lookup was made, so the screen cannot
    // stay waiting.
    if (self)
        setLooking(false);
}

void WelcomeScreen::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    // With the local server missing, `canRun` is false on both sides of the change and sends no
    // signal.
    const bool couldRun = canRun();
    const bool couldConnect = canConnect();
    m_busy = busy;
    emit busyChanged();
    if (couldRun != canRun())
        emit canRunChanged();
    if (couldConnect != canConnect())
        emit canConnectChanged();
}

void WelcomeScreen::setError(const QString& error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

void WelcomeScreen::setLooking(bool looking)
{
    if (m_looking == looking)
        return;
    m_looking = looking;
    emit lookingChanged();
}

} // namespace ostrel
