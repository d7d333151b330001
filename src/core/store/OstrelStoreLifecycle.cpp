// OstrelStore: how the environments drive a store's life (resuming, a new
// paired device, forgetting its preferences) and whether an agent needs the
// user.



#include "api/OstrelClient.h"
#include "settings/Defaults.h"
#include "store/OstrelStore.h"

namespace ostrel {

void OstrelStore::resumeIfNeeded()
{
    if (loopRunning() || !m_client || m_unpaired)
        return;
    start();
}

void OstrelStore::adoptDevice(std::shared_ptr<DeviceSession> device)
{
    if (!m_serverURL)
        return;
    // The running loop reads from the old client's stream: end it before
    // that client goes, so nothing of the old session is read after this.
    const bool restart = m_started;
    if (restart)
        endLoop();
    m_client = std::make_unique<OstrelClient>(*m_serverURL, std::move(device));
    assign(m_unpaired, false, &OstrelStore::unpairedChanged);
    setConnectError(std::nullopt);
    setStatus(Status::connecting);
    if (restart)
        start();
}

void OstrelStore::forgetDefaults()
{
    for (DefaultsKind kind : {DefaultsKind::selectedAgent, DefaultsKind::theme, DefaultsKind::appearance,
                              DefaultsKind::uiFont, DefaultsKind::fontSizes, DefaultsKind::dismissedServerUpdate}) {
        m_services.defaults->remove(makeDefaultsKey(kind));
    }
}

bool OstrelStore::needsAttention() const
{
    for (const Agent& agent : agents()) {
        switch (agent.state) {
        case AgentState::asking:
        case AgentState::error:
            return true;
        case AgentState::idle:
            if (m_unread.contains(agent.id))
                return true;
            break;
        case AgentState::working:
        case AgentState::waiting:
            break;
        }
    }
    return false;
}

} // namespace ostrel
