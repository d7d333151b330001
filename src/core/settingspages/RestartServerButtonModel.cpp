/*
 * Drives a restart button that asks before it forces anything. press() starts look(), which tries
 * an unforced restart, and a false result raises the question. confirm() then starts force(),
 * while dismiss() drops the question. The flags m_looking, m_asking and m_restarting record the
 * stage, and both coroutines hold the button and the server weakly because either may go while
 * they wait.
 */
#include "settingspages/RestartServerButtonModel.h"

#include "environments/Environments.h"

namespace ostrel {

RestartServerButtonModel::RestartServerButtonModel(QObject* parent) : QObject(parent) {}

QString RestartServerButtonModel::questionText(LocalServerControl::RestartQuestion question)
{
    switch (question) {
    case LocalServerControl::RestartQuestion::busy:
        return QStringLiteral("An agent is working. Restart Ostrel’s server now?");
    case LocalServerControl::RestartQuestion::idle:
        return QStringLiteral("Restart Ostrel’s server now?");
    case LocalServerControl::RestartQuestion::portInUse:
        return QStringLiteral("Something is still using Ostrel’s port. Restart anyway?");
    case LocalServerControl::RestartQuestion::noAnswer:
        // Leaves the switch for the text below, which also serves as the result for any value not
        // listed.
        break;
    }
    return QStringLiteral("Ostrel’s server does not answer. Restart anyway?");
}

QString RestartServerButtonModel::actionText(LocalServerControl::RestartQuestion question)
{
    return question == LocalServerControl::RestartQuestion::busy || question == LocalServerControl::RestartQuestion::idle ? QStringLiteral("Restart now")
                                                                    : QStringLiteral("Restart anyway");
}

void RestartServerButtonModel::setServer(LocalServerControl* server)
{
    if (server == m_server)
        return;
    m_server = server;
    follow(m_serverConnections, server, this, &RestartServerButtonModel::changed, &LocalServerControl::changed);
    emit changed();
}

QString RestartServerButtonModel::title() const
{
    return m_restarting ? QStringLiteral("Restarting…") : QStringLiteral("Restart now");
}

bool RestartServerButtonModel::enabled() const
{
    // The two flags cover this button's own calls; the phase covers work the server object itself
    // reports, whoever began it.
    return m_server && !m_looking && !m_restarting && m_server->phase() == LocalServerControl::Phase::none;
}

QString RestartServerButtonModel::question() const
{
    // Without a server the busy wording is used. action() falls back to the same case, so question
    // and button text agree.
    return questionText(m_server ? m_server->restartQuestion() : LocalServerControl::RestartQuestion::busy);
}

QString RestartServerButtonModel::action() const
{
    return actionText(m_server ? m_server->restartQuestion() : LocalServerControl::RestartQuestion::busy);
}

void RestartServerButtonModel::press()
{
    if (!enabled())
        return;
    // Set before look() starts, because the coroutine runs at once up to its first wait and clears
    // the flag itself when it ends.
    m_looking = true;
    emit changed();
    look(QPointer(this), m_server);
}

void RestartServerButtonModel::confirm()
{
    if (!m_asking)
        return;
    // Both flags change before the one signal, so a view never sees the question gone and the
    // restart not yet begun.
    m_asking = false;
    m_restarting = true;
    emit changed();
    force(QPointer(this), m_server);
}

void RestartServerButtonModel::dismiss()
{
    if (!m_asking)
        return;
    m_asking = false;
    emit changed();
}

QCoro::Task<> RestartServerButtonModel::look(QPointer<RestartServerButtonModel> self,
                                             QPointer<LocalServerControl> server)
{
    const bool done = co_await server->restart(false, Environments::localURL());
    if (!self)
        co_return;
    // False from the unforced restart means the user must decide, so the question opens as the
    // looking stage ends.
    self->m_asking = !done;
    self->m_looking = false;
    emit self->changed();
}

QCoro::Task<> RestartServerButtonModel::force(QPointer<RestartServerButtonModel> self,
                                              QPointer<LocalServerControl> server)
{
    // The server may have gone while the question was open. The call is then skipped, but the flag
    // below is still cleared, so the title does not stay at "Restarting…".
    if (server)
        co_await server->restart(true, Environments::localURL());
    if (!self)
        co_return;
    self->m_restarting = false;
    emit self->changed();
}

} // namespace ostrel
