/*
 * Sends the signals for a change of state, picks the sentence for a stop that drags on, and gives
 * the fixed answers of a copy without a server.
 */
#include "services/LocalServerControl.h"

namespace ostrel {

void LocalServerControl::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
    emit changed();
}

QString LocalServerControl::describeStillStopping() const
{
    // Force Stop wins when both flags are set; with neither, the old-server sentence is the
    // fallback.
    if (m_canForceStop)
        return forceStopText;
    if (m_onlyPort)
        return portText;
    return oldServerText;
}

NoLocalServer::NoLocalServer(QObject* parent) : LocalServerControl(parent)
{
    setState(State::missing);
}

QCoro::Task<std::optional<OstrelError>> NoLocalServer::turnOn(QUrl)
{
    co_return OstrelError{noServerText, {}, {}};
}

QCoro::Task<> NoLocalServer::refreshState()
{
    co_return;
}

QCoro::Task<bool> NoLocalServer::answers(QUrl)
{
    co_return false;
}

QCoro::Task<> NoLocalServer::forceStop()
{
    co_return;
}

QCoro::Task<std::optional<OstrelError>> NoLocalServer::turnOff()
{
    co_return std::nullopt;
}

QCoro::Task<bool> NoLocalServer::restart(bool, QUrl)
{
    co_return true;
}

} // namespace ostrel
