// OstrelStore: the operations on one message of a chat: resend, retry, send
// a queued message now, cancel it or take it back for editing, answer a
// prompt, and move a note into the composer.

#include "api/ApiPath.h"
#include "api/OstrelClient.h"
#include "model/MediaTypes.h"
#include "store/ComposerRules.h"
#include "store/OstrelStore.h"

namespace ostrel {

void OstrelStore::resendMessage(const Message& message)
{
    startMessageAction(message, MessageAction::resend);
}

void OstrelStore::retryMessage(const Message& message)
{
    startMessageAction(message, MessageAction::retry);
}

void OstrelStore::sendNow(const Message& message)
{
    startMessageAction(message, MessageAction::sendNow);
}

void OstrelStore::cancelQueued(const Message& message)
{
    startMessageAction(message, MessageAction::cancel);
}

void OstrelStore::startMessageAction(const Message& message, MessageAction action)
{
    if (!m_client)
        return;
    setChatError(message.agentId, std::nullopt);
    runMessageAction(QPointer<OstrelStore>(this), QPointer<OstrelClient>(m_client.get()), message.id,
                     message.agentId, action);
}

QCoro::Task<> OstrelStore::runMessageAction(QPointer<OstrelStore> self, QPointer<OstrelClient> client,
                                            QString messageId, QString agentId, MessageAction action)
{
    if (!client)
        co_return;
    // The answers are not used: the server's events change the thread.
    std::optional<OstrelError> failure;
    switch (action) {
    case MessageAction::resend: {
        auto done = co_await client->resendMessage(messageId);
        if (!done)
            failure = done.error();
        break;
    }
    case MessageAction::retry: {
        auto done = co_await client->retryMessage(messageId);
        if (!done)
            failure = done.error();
        break;
    }
    case MessageAction::sendNow: {
        auto done = co_await client->sendMessageNow(messageId);
        if (!done)
            failure = done.error();
        break;
    }
    case MessageAction::cancel: {
        auto done = co_await client->cancelMessage(messageId, false);
        if (!done)
            failure = done.error();
        break;
    }
    }
    if (self && failure)
        self->setChatError(agentId, failure->message);
}

void OstrelStore::editQueued(const Message& message)
{
    if (!m_client)
        return;
    setChatError(message.agentId, std::nullopt);
    runEditQueued(QPointer<OstrelStore>(this), QPointer<OstrelClient>(m_client.get()), message);
}

QCoro::Task<> OstrelStore::runEditQueued(QPointer<OstrelStore> self, QPointer<OstrelClient> client, Message message)
{
    if (!client)
        co_return;
    const QString agentId = message.agentId;
    auto cancelled = co_await client->cancelMessage(message.id, true);
    if (!self)
        co_return;
    if (!cancelled) {
        self->setChatError(agentId, cancelled.error().message);
        co_return;
    }
    // The server no longer holds the message: from here on the composer is
    // its only home, so everything that came back goes there at once, and
    // whatever did not is named. Previews are extras, loaded afterwards.
    // No connection check: dropping this answer would lose the message.
    const Message taken = std::move(cancelled).value();
    TakeBackShortfall shortfall;

    self->setDraftEntry(agentId, draftAfterTakeBack(taken.text, self->m_drafts.value(agentId)));
    if (taken.quote) {
        auto held = self->m_quotes.constFind(agentId);
        if (held == self->m_quotes.constEnd())
            self->setQuoteEntry(agentId, taken.quote);
        else if (*held != *taken.quote)
            shortfall.quoteNotRestored = true;
    }

    QList<PendingFile> restored;
    for (const FileAttachment& attachment : taken.attachments) {
        if (attachment.removed.value_or(false)) {
            shortfall.removedFiles.append(attachment.name);
            continue;
        }
        PendingFile file;
        file.id = QUuid::createUuid();
        file.name = attachment.name;
        file.size = attachment.size;
        file.attachment = attachment;
        restored.append(std::move(file));
    }
    if (!restored.isEmpty())
        self->setPendingEntry(agentId, restored + self->m_pending.value(agentId));
    const std::optional<QString> notice = shortfall.notice();
    if (notice)
        self->setChatError(agentId, notice);

    // One picture at a time, each put into its file only while that file is
    // still in the composer.
    auto stillPending = [&](const QUuid& id) {
        const QList<PendingFile> files = self->m_pending.value(agentId);
        return std::any_of(files.begin(), files.end(), [&](const PendingFile& f) { return f.id == id; });
    };
    for (const PendingFile& file : std::as_const(restored)) {
        if (!imageMimeTypes().contains(file.attachment->type))
            continue;
        std::optional<QByteArray> bytes;
        auto path = apiPath(u"/attachments/%1", {file.attachment->id});
        if (path && client) {
            auto response = co_await client->performAuthorized(ApiRequest::get(*path));
            if (!self)
                co_return;
            if (response && response->status == 200)
                bytes = response->body;
        }
        if (!stillPending(file.id))
            continue;
        if (!bytes) {
            shortfall.unloadedPreviews.append(file.name);
            continue;
        }
        QList<PendingFile> files = self->m_pending.value(agentId);
        for (PendingFile& held : files) {
            if (held.id == file.id)
                held.preview = std::move(*bytes);
        }
        self->setPendingEntry(agentId, std::move(files));
    }

    // A sentence that arrived meanwhile (a send, an attach) is newer than
    // this one and stays.
    if (!shortfall.unloadedPreviews.isEmpty()) {
        const auto shown = self->m_chatErrors.constFind(agentId);
        const bool untouched = notice ? (shown != self->m_chatErrors.constEnd() && *shown == *notice)
                                      : shown == self->m_chatErrors.constEnd();
        if (untouched)
            self->setChatError(agentId, shortfall.notice());
    }
}

QCoro::Task<std::optional<OstrelError>> OstrelStore::answerPrompt(Message message, QString promptId,
                                                                  std::optional<PromptAnswers> answers)
{
    if (!m_client)
        co_return OstrelError::notConnected();
    QPointer<OstrelStore> self(this);
    const qint64 connection = m_connection;
    auto placed = co_await m_client->answerPrompt(message.id, promptId, std::move(answers));
    if (!placed)
        co_return placed.error();
    if (!self || self->m_connection != connection)
        co_return std::nullopt; // the chat is read again after a reconnect
    const PromptPart* prompt = placed->part.as<PromptPart>();
    if (prompt && prompt->id == promptId)
        self->applyAnsweredPart(message.agentId, message.id, promptId, *placed);
    co_return std::nullopt;
}

bool OstrelStore::quoteMessage(const QString& text, const QString& agentId)
{
    // Even a single space counts as the user's own text.
    if (!m_drafts.value(agentId).isEmpty() || !composerIsEmpty(agentId) || m_quotes.contains(agentId))
        return false;
    setDraftEntry(agentId, text);
    return true;
}

} // namespace ostrel
