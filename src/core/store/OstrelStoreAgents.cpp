// OstrelStore: the selected agent, finding agents, and presence.

#include "api/OstrelClient.h"
#include "settings/Defaults.h"
#include "store/OstrelStore.h"

namespace ostrel {

void OstrelStore::selectAgent(std::optional<QString> agentId)
{
    // Set before the early returns, so clearing an already empty selection still counts.
    // onAgentUpsert reads it and then leaves a newly arrived agent unselected.
    m_selectionCleared = !agentId;
    if (agentId && agentId == m_selectedID) {
        // Choosing the selected agent again reloads its chat only when no thread is held or the
        // held one is marked stale.
        if (!hasThread(*agentId) || m_stale.contains(*agentId))
            loadChat(*agentId, false);
        return;
    }
    if (!agentId && !m_selectedID)
        return;
    setSelectedID(agentId);
    if (!agentId)
        return;
    removeUnread(*agentId);
    m_services.defaults->setValue(makeDefaultsKey(DefaultsKind::selectedAgent), *agentId);
    loadChat(*agentId, false);
}

void OstrelStore::reportPresence()
{
    // Sent only while the store is ready; in any other status the call does nothing.
    if (m_client && m_status == Status::ready)
        sendPresence(QPointer<OstrelClient>(m_client.get()));
}

QCoro::Task<> OstrelStore::sendPresence(QPointer<OstrelClient> client)
{
    if (!client)
        co_return;
    // Presence is a heartbeat: a lost one is simply sent again later.
    co_await client->reportPresence();
}

std::optional<Agent> OstrelStore::findAgent(const std::optional<QString>& agentId) const
{
    if (!agentId)
        return std::nullopt;
    // The match is returned as a copy, so it stays valid when the list changes later.
    for (const Agent& agent : agents()) {
        if (agent.id == *agentId)
            return agent;
    }
    return std::nullopt;
}

} // namespace ostrel
