// OstrelStore: paging back through an agent's chat.

#include "api/OstrelClient.h"
#include "store/OstrelStore.h"

namespace ostrel {

// ---- paging back and searching -----------------------------------------------------

QCoro::Task<std::optional<OstrelError>> OstrelStore::loadEarlier(QString agentId)
{
    const QList<Message> loaded = threadMessages(agentId);
    if (loaded.isEmpty())
        co_return std::nullopt;
    co_return co_await applyPageBefore(agentId, loaded.first().seq, std::nullopt);
}

QCoro::Task<std::optional<OstrelError>> OstrelStore::loadMessagesBefore(QString agentId, qint64 seq)
{
    co_return co_await applyPageBefore(agentId, std::nullopt, seq);
}

QCoro::Task<std::optional<OstrelError>> OstrelStore::applyPageBefore(QString agentId, std::optional<qint64> before,
                                                                      std::optional<qint64> since)
{
    const qint64 connection = m_connection;
    if (!m_client)
        co_return OstrelError::notConnected();
    QPointer<OstrelStore> self(this);
    auto page = co_await m_client->fetchMessages(agentId, before, since);
    if (!page)
        co_return page.error();
    // A page read on an older connection may miss what its events changed.
    if (self && self->m_connection == connection)
        self->applyEarlierPage(*page, agentId);
    co_return std::nullopt;
}

} // namespace ostrel
