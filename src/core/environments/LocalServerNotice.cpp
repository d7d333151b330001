/*
 * Turns the server's state, the connection error and what a polling loop learns into the texts and
 * buttons of the connect screen. The choice is computed on each read: kind() is derived from the
 * server, most other getters build on it, and one shared changed signal tells bindings to read
 * them again. The loop begun by start() feeds the log and the answering flag back through the
 * setters. The server has to be set before start(), since the loop runs only while there is one.
 */
#include "environments/LocalServerNotice.h"

#include <qcoro/qcorotimer.h>

#include "common/Following.h"
#include "environments/Environments.h"

namespace ostrel {

using namespace std::chrono_literals;

LocalServerNotice::LocalServerNotice(QObject* parent)
    : QObject(parent),
      m_pause([](std::chrono::milliseconds duration) -> QCoro::Task<> { co_await QCoro::sleepFor(duration); })
{
}

void LocalServerNotice::setServer(LocalServerControl* server)
{
    if (m_server == server)
        return;
    m_server = server;
    follow(m_serverConnections, server, this, &LocalServerNotice::changed, &LocalServerControl::changed);
    emit serverChanged();
    emit changed();
}

void LocalServerNotice::setState(ScreenState* state)
{
    if (m_state == state)
        return;
    m_state = state;
    follow(m_stateConnections, state, this, &LocalServerNotice::changed, &ScreenState::connectErrorChanged);
    emit stateChanged();
    emit changed();
}

void LocalServerNotice::setAnswering(bool answering)
{
    if (m_answering == answering)
        return;
    m_answering = answering;
    emit changed();
}

void LocalServerNotice::setLog(std::optional<QString> log)
{
    if (m_log == log)
        return;
    m_log = std::move(log);
    emit changed();
}

void LocalServerNotice::setError(const QString& error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit changed();
}

bool LocalServerNotice::connectFailing() const
{
    return m_state && !m_state->connectError().isEmpty();
}

LocalServerNotice::Kind LocalServerNotice::kind() const
{
    if (!m_server)
        return Kind::Off;
    switch (m_server->state()) {
    case LocalServerControl::State::on:
        // A server that answers counts as starting even when it is stuck, so DidNotStart needs
        // both stuck and no answer.
        return m_server->stuck() && !m_answering ? Kind::DidNotStart : Kind::Starting;
    case LocalServerControl::State::missing:
        return Kind::Missing;
    case LocalServerControl::State::needsApproval:
    case LocalServerControl::State::off:
        break;
    }
    return Kind::Off;
}

QString LocalServerNotice::mainText() const
{
    switch (kind()) {
    case Kind::Starting:
        if (m_answering && connectFailing())
            return m_server->needsRestart() ? restartNeededText : unreadableText;
        return startingText;
    case Kind::DidNotStart:
        return didNotStartText;
    case Kind::Missing:
        return missingText;
    case Kind::Off:
        break;
    }
    // Only Off gets here. It covers having no server object as well as a server that is off or
    // waiting for approval, so the pointer needs its own test.
    if (!m_server)
        return notRunningText;
    if (m_server->stillStopping())
        return m_server->describeStillStopping();
    return m_server->phase() == LocalServerControl::Phase::stopping ? stoppingText : notRunningText;
}

QString LocalServerNotice::connectNotice() const
{
    if (kind() == Kind::Starting && m_answering && connectFailing())
        return m_state->connectError();
    return {};
}

QString LocalServerNotice::restartText() const
{
    // Starting is only returned with a server set, so the first condition must stay first: it is
    // what lets m_server be used without its own test.
    if (kind() != Kind::Starting || !m_server->needsRestart() || (m_answering && connectFailing()))
        return {};
    return restartNeededText;
}

bool LocalServerNotice::showsLog() const
{
    return m_log && (kind() == Kind::Starting || kind() == Kind::DidNotStart);
}

QString LocalServerNotice::logCaption() const
{
    if (kind() == Kind::Starting && !m_answering)
        return QStringLiteral("It has not answered yet. Its last lines:");
    return QStringLiteral("Its last lines:");
}

bool LocalServerNotice::showsServerLog() const
{
    return kind() == Kind::DidNotStart || (kind() == Kind::Off && m_server && m_server->stillStopping());
}

bool LocalServerNotice::showsForceStop() const
{
    return kind() == Kind::Off && m_server && m_server->stillStopping() && m_server->canForceStop();
}

bool LocalServerNotice::canStart() const
{
    return kind() == Kind::Off && m_server && m_server->phase() == LocalServerControl::Phase::none
        && !m_server->isBusy();
}

QString LocalServerNotice::bottomNotice() const
{
    if (!m_error.isEmpty())
        return m_error;
    return m_server ? m_server->problem() : QString();
}

void LocalServerNotice::start()
{
    if (m_watching)
        return;
    // The flag is set before the coroutine runs, so a second call, for example when the view is
    // shown again, does not add a second loop.
    m_watching = true;
    watch(QPointer<LocalServerNotice>(this));
}

QCoro::Task<> LocalServerNotice::watch(QPointer<LocalServerNotice> self)
{
    int elapsed = 0;
    while (self && self->m_server) {
        // The pass keeps to the server it began with, since setServer may swap it during a wait;
        // the next pass picks up the new one.
        QPointer<LocalServerControl> server = self->m_server;
        co_await server->refreshState();
        if (!self || !server)
            co_return;
        server->kickstart();
        // elapsed counts only the pauses: the passes see 0, 3 and 6, so the third is the first to
        // read the log and ask for an answer.
        if (server->state() == LocalServerControl::State::on && elapsed > 5) {
            self->setLog(server->readLogTail(6));
            const bool answered = co_await server->answers(Environments::localURL());
            if (!self)
                co_return;
            self->setAnswering(answered);
        }
        // A copy keeps the function alive while its coroutine sleeps, even if the notice is
        // destroyed or setPause replaces it.
        const Pause pause = self->m_pause;
        co_await pause(3s);
        elapsed += 3;
    }
}

void LocalServerNotice::startServer()
{
    turnOn(QPointer<LocalServerNotice>(this));
}

QCoro::Task<> LocalServerNotice::turnOn(QPointer<LocalServerNotice> self)
{
    if (!self->m_server)
        co_return;
    QPointer<LocalServerControl> server = self->m_server;
    const std::optional<OstrelError> failure = co_await server->turnOn(Environments::localURL());
    // Success writes an empty text, which clears the sentence of an earlier failed start.
    if (self)
        self->setError(failure ? failure->message : QString());
}

void LocalServerNotice::showLog()
{
    if (m_server)
        m_server->showLog();
}

void LocalServerNotice::forceStop()
{
    if (m_server)
        m_server->forceStop();
}

} // namespace ostrel

