/*
 * Derives a section's switch, status and notices from the local server control and the store at
 * each getter call, and passes on signals from either as changed. Its own state is just the open
 * stop question and the last error. When the switch is off, toggle starts the server at once; when
 * it is on, toggle only opens the question, and confirmStop does the stopping. Both actions run as
 * coroutines that write their outcome through setError if the model still exists.
 */
#include "settingspages/LocalServerSectionModel.h"

#include "environments/Environments.h"
#include "store/StoreServer.h"

namespace ostrel {

LocalServerSectionModel::LocalServerSectionModel(QObject* parent) : QObject(parent) {}

// The order of the checks decides which text wins. An old server still stopping hides even a
// connected store, and a connected store hides the starting phase and the login item's state: with
// state missing but ready true, and no service, the text is "Running, started outside this app".
QString LocalServerSectionModel::statusText(const LocalServerInputs& in)
{
    if (in.stillStopping)
        return QStringLiteral("Still stopping…");
    if (in.phase == LocalServerControl::Phase::stopping)
        return QStringLiteral("Stopping…");
    if (in.ready)
        return in.serverIsService ? QStringLiteral("Running") : QStringLiteral("Running, started outside this app");
    if (in.phase == LocalServerControl::Phase::starting)
        return QStringLiteral("Starting…");
    switch (in.state) {
    case LocalServerControl::State::off:
    case LocalServerControl::State::needsApproval:
        return QStringLiteral("Not running");
    case LocalServerControl::State::on:
        // Reached only when the store is not connected. State on with phase none reads "Starting…"
        // until stuck turns true, then "Not answering".
        return in.stuck ? QStringLiteral("Not answering") : QStringLiteral("Starting…");
    // Leaves the switch for the text below. There is no default case, so a compiler can warn when
    // a state is added without a text.
    case LocalServerControl::State::missing:
        break;
    }
    return QStringLiteral("This copy of the app has no server inside it");
}

void LocalServerSectionModel::setServer(LocalServerControl* server)
{
    if (server == m_server)
        return;
    m_server = server;
    follow(m_serverConnections, server, this, &LocalServerSectionModel::changed, &LocalServerControl::changed);
    emit inputsChanged();
    emit changed();
}

void LocalServerSectionModel::setStore(OstrelStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    follow(m_storeConnections, store, this, &LocalServerSectionModel::changed, &OstrelStore::statusChanged,
           &StoreServer::isServiceChanged);
    emit inputsChanged();
    emit changed();
}

// A missing server or store leaves its fields at their defaults, which read as off and not
// connected.
LocalServerInputs LocalServerSectionModel::gather() const
{
    LocalServerInputs in;
    if (m_server) {
        in.state = m_server->state();
        in.phase = m_server->phase();
        in.stillStopping = m_server->stillStopping();
        in.stuck = m_server->stuck();
        in.busy = m_server->isBusy();
    }
    if (m_store) {
        in.ready = m_store->status() == OstrelStore::Status::ready;
        in.serverIsService = m_store->server()->isService();
    }
    return in;
}

bool LocalServerSectionModel::switchOn() const
{
    return m_server && m_server->state() == LocalServerControl::State::on;
}

bool LocalServerSectionModel::switchEnabled() const
{
    return m_server && m_server->state() != LocalServerControl::State::missing && !m_server->isBusy();
}

QString LocalServerSectionModel::status() const
{
    // Without a server control the state is set to missing by hand, since the default is off and
    // would read "Not running". The store is left out, so even a connected one does not change
    // this text.
    if (!m_server)
        return statusText(LocalServerInputs{LocalServerControl::State::missing});
    return statusText(gather());
}

QString LocalServerSectionModel::stillStoppingText() const
{
    return m_server && m_server->stillStopping() ? m_server->describeStillStopping() : QString();
}

bool LocalServerSectionModel::showsStuck() const
{
    // A connected store overrules stuck, so the notice does not contradict a status of "Running".
    return m_server && m_server->stuck() && !(m_store && m_store->status() == OstrelStore::Status::ready);
}

QString LocalServerSectionModel::notice() const
{
    // An error from this section hides the server's own problem until a later turn-on or stop
    // succeeds and clears it.
    if (!m_error.isEmpty())
        return m_error;
    return m_server ? m_server->problem() : QString();
}

void LocalServerSectionModel::setError(const QString& error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit changed();
}

void LocalServerSectionModel::appear()
{
    if (m_server)
        m_server->refreshState();
}

void LocalServerSectionModel::toggle()
{
    // Also makes sure that m_server is set, which runTurnOn needs. A login item that needs
    // approval counts as off here, so a click tries to turn it on.
    if (!switchEnabled())
        return;
    if (switchOn()) {
        // Nothing stops before the user confirms.
        m_stopping = true;
        emit changed();
        return;
    }
    runTurnOn(QPointer(this), m_server);
}

void LocalServerSectionModel::confirmStop()
{
    if (!m_stopping)
        return;
    // Cleared before the stop begins, so a second confirm cannot start another one.
    m_stopping = false;
    emit changed();
    if (m_server)
        runTurnOff(QPointer(this), m_server);
}

void LocalServerSectionModel::dismissStop()
{
    if (!m_stopping)
        return;
    m_stopping = false;
    emit changed();
}

void LocalServerSectionModel::showLog()
{
    if (m_server)
        m_server->showLog();
}

// Static, with guarded pointers passed by value, so that nothing after the wait depends on a model
// that may be gone.
QCoro::Task<> LocalServerSectionModel::runTurnOn(QPointer<LocalServerSectionModel> self,
                                                 QPointer<LocalServerControl> server)
{
    // The server is not checked here because the caller has done so, and the task runs straight
    // into this call without waiting first.
    const std::optional<OstrelError> failure = co_await server->turnOn(Environments::localURL());
    // Success writes an empty error, which removes the notice of an earlier failure.
    if (self)
        self->setError(failure ? failure->message : QString());
}

QCoro::Task<> LocalServerSectionModel::runTurnOff(QPointer<LocalServerSectionModel> self,
                                                  QPointer<LocalServerControl> server)
{
    // As with turning on, confirmStop has already checked the server.
    const std::optional<OstrelError> failure = co_await server->turnOff();
    if (self)
        self->setError(failure ? failure->message : QString());
}

} // namespace ostrel
