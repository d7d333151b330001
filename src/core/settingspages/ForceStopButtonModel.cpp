/*
 * Runs a two-step confirmation: press only raises the asking flag, and confirm lowers it and calls
 * forceStop, so a confirm without a press before it does nothing. The title and enabled state are
 * read from the server at each call, and the server's changed signal is passed on as the model's
 * own.
 */
#include "settingspages/ForceStopButtonModel.h"

namespace ostrel {

ForceStopButtonModel::ForceStopButtonModel(QObject* parent) : QObject(parent) {}

void ForceStopButtonModel::setServer(LocalServerControl* server)
{
    if (server == m_server)
        return;
    m_server = server;
    follow(m_serverConnections, server, this, &ForceStopButtonModel::changed, &LocalServerControl::changed);
    emit changed();
}

QString ForceStopButtonModel::title() const
{
    return m_server && m_server->forcing() ? QStringLiteral("Stopping…") : QStringLiteral("Force Stop…");
}

void ForceStopButtonModel::press()
{
    if (!enabled() || m_asking)
        return;
    m_asking = true;
    emit changed();
}

void ForceStopButtonModel::confirm()
{
    if (!m_asking)
        return;
    // Lowered before forceStop is called, so a repeated confirm stops at the check above.
    m_asking = false;
    emit changed();
    // The server ignores a second call while one runs, and keeps a failure as its problem.
    if (m_server)
        m_server->forceStop();
}

void ForceStopButtonModel::dismiss()
{
    if (!m_asking)
        return;
    m_asking = false;
    emit changed();
}

} // namespace ostrel
