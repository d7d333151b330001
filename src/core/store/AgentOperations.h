#pragma once
// AgentOperations: what a view asks of one store's agents: the agent editor's
// requests, look access, reordering the rail with its delayed save, stop,
// lead, clearing a chat and new sessions. Owned by its OstrelStore
// (`store.agentOps`), lives on the main thread and never outlives the store.
//
// Operations that relay one request fail with "Ostrel is not connected."
// when the store has no client and leave the store as it was; the server's
// events, not the replies, change agents and chats. Operations a view starts
// without awaiting them (stop, make lead, clear) report their failure as the
// agent's chat error instead.

#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "api/OstrelClient.h"
#include "model/AgentDraft.h"
#include "model/AgentRuntime.h"
#include "model/ServerSettings.h"
#include "platform/BrokerLink.h"

namespace ostrel {

class OstrelStore;

class AgentOperations : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A store makes its own agent operations.")

public:
    explicit AgentOperations(OstrelStore& store);

    // Agents, for the agent editor.
    ApiTask<CheckResult> loadAgentModels(QString agentId);
    ApiTask<NewAgent> makeAgent(AgentDraft draft);
    ApiTask<Agent> saveAgent(QString agentId, AgentDraft draft);
    ApiTask<Ignored> deleteAgent(QString agentId);
    // Makes the agent the lead and gives the failure to the caller.
    ApiTask<Ignored> makeLeadAwaited(QString agentId);
    ApiTask<std::optional<RuntimeVersion>> loadRuntimeVersion(QString agentId, bool refresh);
    ApiTask<RuntimeUpdate> updateRuntime(QString agentId);
    // For a server on this machine the owner confirms the change through the
    // broker (or the store's replacement confirmation), which has the server
    // make it; never the HTTP request then.
    ApiTask<Ignored> setLookAccess(QString agentId, LookAccess access);
    QCoro::Task<Result<BrokerDone, BrokerCallFailure>> confirmLookAccess(QString agentId, LookAccess access);

    // Puts the moved agent at the target's place and saves the order once
    // the moves have paused.
    Q_INVOKABLE void moveAgent(const QString& movedId, const QString& targetId);

    // Fire and forget: a failure becomes the agent's chat error.
    Q_INVOKABLE void stopAgent(const QString& agentId);
    Q_INVOKABLE void makeLead(const QString& agentId);
    Q_INVOKABLE void clearChat(const QString& agentId);
    // The session sheet's forms, which show the error themselves.
    ApiTask<Ignored> clearChatAwaited(QString agentId);
    ApiTask<Ignored> startNewSession(QString agentId, bool notes);

signals:
    // A fire-and-forget request (stop, make lead, clear) has its answer; a
    // failure's sentence is the agent's chat error by then.
    void chatRequestEnded(const QString& agentId);

private:
    struct OrderSave {
        bool cancelled = false;
    };

    OstrelClient* client() const;
    // The fire-and-forget form of a request: clears the chat error, then
    // puts a failure's sentence there.
    void relayForChat(const QString& agentId, ApiTask<Ignored> (OstrelClient::*request)(QString) const);
    static QCoro::Task<> reportToChat(QPointer<AgentOperations> self, QString agentId, ApiTask<Ignored> request);
    static QCoro::Task<> sendAgentOrder(QPointer<AgentOperations> self, QList<QString> ids,
                                        std::shared_ptr<OrderSave> save);

    OstrelStore& m_store;
    std::shared_ptr<OrderSave> m_orderSave;
};

} // namespace ostrel
