#pragma once
// AgentOperations: what a view asks of one store's agents: the agent editor's
// requests, look access, reordering the rail with its delayed save, stop,
// lead, clearing a chat and new sessions. Owned by its OstrelStore
// (`store.agentOps`), which it sees through its context; lives on the main
// thread and never outlives the store.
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
#include "store/Completion.h"
#include "store/StoreContext.h"

namespace ostrel {

class MessageListModel;

class AgentOperations : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A store makes its own agent operations.")

public:
    // What the agent operations see of their store.
    class Context : public StoreContext {
    public:
        virtual const QList<Agent>& agents() const = 0;
        virtual bool isServerOnThisMachine() const = 0;
        // This computer's own server: look access is confirmed by its owner.
        virtual bool isThisComputersServer() const = 0;
        // Shows the agents in this order at once.
        virtual void applyAgentOrder(const QList<QString>& ids) = 0;
        // Reads the server's snapshot again, on the present connection.
        virtual QCoro::Task<> refreshState() = 0;
        // The agent's chat while the store holds it, else none.
        virtual MessageListModel* heldThread(const QString& agentId) const = 0;
        // Shows a sentence in the agent's chat; none clears it.
        virtual void setChatError(const QString& agentId, std::optional<QString> sentence) = 0;

    protected:
        ~Context() override = default;
    };

    AgentOperations(Context& context, QObject* parent);
    ~AgentOperations() override;

    // Agents, for the agent editor.
    ApiTask<CheckResult> loadAgentModels(QString agentId);
    ApiTask<NewAgent> makeAgent(AgentDraft draft);
    ApiTask<Agent> saveAgent(QString agentId, AgentDraft draft);
    ApiTask<Ignored> deleteAgent(QString agentId);
    // Makes the agent the lead and gives the failure to the caller.
    ApiTask<Ignored> makeLeadAwaited(QString agentId);
    ApiTask<std::optional<RuntimeVersion>> loadRuntimeVersion(QString agentId, bool refresh);
    ApiTask<RuntimeUpdate> updateRuntime(QString agentId);
    // For this computer's own server the owner confirms the change through the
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
    // One pending save of the rail's order. Cancelling it (a newer order, or
    // the operations going away) ends its wait at once, so its coroutine
    // finishes instead of waiting for a timer that may never come.
    struct OrderSave {
        bool cancelled = false;
        std::shared_ptr<Completion> wake = std::make_shared<Completion>();
        void cancel();
    };

    OstrelClient* client() const;
    // The fire-and-forget form of a request: clears the chat error, then
    // puts a failure's sentence there.
    void relayForChat(const QString& agentId, ApiTask<Ignored> (OstrelClient::*request)(QString) const);
    static QCoro::Task<> reportToChat(QPointer<AgentOperations> self, QString agentId, ApiTask<Ignored> request);
    static QCoro::Task<> sendAgentOrder(QPointer<AgentOperations> self, QList<QString> ids,
                                        std::shared_ptr<OrderSave> save);

    Context& m_context;
    std::shared_ptr<OrderSave> m_orderSave;
};

} // namespace ostrel
