#pragma once
// What tests drive of a store's dispatcher: the calls its event loop makes
// (a stream opening, the snapshot, each event) and the replies it keeps,
// which the store does not offer to anyone else. Tests that can, push real
// events through FakeServer instead.

#include <optional>

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include "store/OstrelStore.h"

namespace ostrel::test {

class StoreProbe {
public:
    explicit StoreProbe(OstrelStore& store) : m_store(store) {}

    qint64 handleStreamOpen() { return m_store.handleStreamOpen(); }
    void goUnpaired() { m_store.goUnpaired(); }
    QCoro::Task<> refreshAfterOpen(std::optional<qint64> connection = std::nullopt)
    {
        return m_store.refreshAfterOpen(connection);
    }
    void applyState(const AppInfo& info, std::optional<qint64> read) { m_store.applyState(info, read); }
    void handleEvent(const ServerEvent& event) { m_store.handleEvent(event); }
    bool acceptEvent(std::optional<qint64> eventId, const QString& agentId)
    {
        return m_store.acceptEvent(eventId, agentId);
    }
    void applyAgentOrder(const QList<QString>& ids) { m_store.applyAgentOrder(ids); }
    void applyUsage(const UsageReport& report) { m_store.applyUsage(report); }
    void showUpdate(const UpdateInfo& update) { m_store.showUpdate(update); }
    void showSettings(const ServerSettings& settings) { m_store.showSettings(settings); }
    void mergePage(const QString& agentId, const MessagePage& page, std::optional<qint64> since,
                   const RecordedChanges& changes)
    {
        m_store.mergePage(agentId, page, since, changes);
    }

private:
    OstrelStore& m_store;
};

inline StoreProbe dispatcher(OstrelStore& store)
{
    return StoreProbe(store);
}

} // namespace ostrel::test
