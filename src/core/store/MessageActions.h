#pragma once
// MessageActions: what the user does to one message of a chat: take a queued
// message back (with the question to ask first), resend, retry, send now,
// cancel, edit a queued message in the composer, and answer a prompt. Owned
// by its OstrelStore (`store.messageActions`), lives on the main thread and
// never outlives the store or its composer, whose state the take-back and
// the chat error line are written into.
//
// Operations that act for the user without answering do nothing without a
// client, clear the agent's chat error before they start and put a
// failure's sentence there. Their tasks are not kept: each holds this object
// weakly and finds the composer's state again after every wait. Replies do
// not change threads; the server's events do (the answered prompt is the one
// exception, put into its message through the context).

#include <optional>

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "api/OstrelError.h"
#include "model/Agent.h"
#include "model/Message.h"
#include "model/PromptAnswers.h"
#include "store/StoreContext.h"

namespace ostrel {

class ChatComposer;

class MessageActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A store makes its own message actions.")

public:
    // What the actions see of their store.
    class Context : public StoreContext {
    public:
        virtual std::optional<Agent> findAgent(const std::optional<QString>& agentId) const = 0;
        // The part the server returned for an answered prompt of a message.
        virtual void applyAnsweredPart(const QString& agentId, const QString& messageId, const QString& promptId,
                                       const PlacedPart& returned) = 0;

    protected:
        ~Context() override = default;
    };

    MessageActions(Context& context, ChatComposer& composer, QObject* parent);

    // The question to ask before a queued message is taken back; empty when
    // none is needed.
    Q_INVOKABLE QString removalQuestion(const ostrel::Message& message) const;
    // Takes a queued message off the server's queue: the user's own into the
    // composer while that is empty, any other cancelled outright.
    Q_INVOKABLE void takeBackQueued(const ostrel::Message& message);
    Q_INVOKABLE void resendMessage(const ostrel::Message& message);
    Q_INVOKABLE void retryMessage(const ostrel::Message& message);
    Q_INVOKABLE void sendNow(const ostrel::Message& message);
    Q_INVOKABLE void cancelQueued(const ostrel::Message& message);
    // The server cancels the message for editing; its text, quote and files
    // come back into the composer at once, picture previews after.
    Q_INVOKABLE void editQueued(const ostrel::Message& message);

    // Answers a prompt of a message, or dismisses it with none, and puts the
    // answered prompt into the message. Gives the failure, if any.
    QCoro::Task<std::optional<OstrelError>> answerPrompt(Message message, QString promptId,
                                                         std::optional<PromptAnswers> answers);

private:
    // The four requests on one message whose answer is not used.
    enum class Request { resend, retry, sendNow, cancel };
    void startRequest(const Message& message, Request request);
    static QCoro::Task<> runRequest(QPointer<MessageActions> self, QPointer<OstrelClient> client, QString messageId,
                                    QString agentId, Request request);
    static QCoro::Task<> runEditQueued(QPointer<MessageActions> self, QPointer<OstrelClient> client,
                                       Message message);

    Context& m_context;
    ChatComposer& m_composer;
};

} // namespace ostrel
