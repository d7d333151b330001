// MessageActions: the operations on one message of a chat, the take-back of
// a queued message into the composer, and the answer to a prompt.

#include "store/MessageActions.h"

#include "api/ApiPath.h"
#include "api/OstrelClient.h"
#include "model/MediaTypes.h"
#include "store/ChatComposer.h"
#include "store/ComposerRules.h"

namespace ostrel {

// The context and the composer are used for as long as this object lives, so both must outlive it.
MessageActions::MessageActions(Context& context, ChatComposer& composer, QObject* parent)
    : QObject(parent), m_context(context), m_composer(composer)
{
}

QString MessageActions::removalQuestion(const Message& message) const
{
    if (message.role == MessageRole::user) {
        // An empty text means that no question is needed: takeBackQueued will put the message into
        // the empty composer, so nothing is lost.
        if (m_composer.composerIsEmpty(message.agentId))
            return {};
        return QStringLiteral("Remove this message? It won’t be sent, and with the message box in use its text "
                              "won’t go back there.");
    }
    const std::optional<Agent> from = m_context.findAgent(message.fromAgentId);
    return QStringLiteral("Remove this message from ") + (from ? from->name : QStringLiteral("another agent"))
        + QStringLiteral("? It won’t be delivered.");
}

void MessageActions::takeBackQueued(const Message& message)
{
    // The same test as in removalQuestion. The two must stay in step, or the user would be told
    // one outcome and get the other.
    if (message.role == MessageRole::user && m_composer.composerIsEmpty(message.agentId))
        editQueued(message);
    else
        cancelQueued(message);
}

void MessageActions::resendMessage(const Message& message)
{
    startRequest(message, Request::resend);
}

void MessageActions::retryMessage(const Message& message)
{
    startRequest(message, Request::retry);
}

void MessageActions::sendNow(const Message& message)
{
    startRequest(message, Request::sendNow);
}

void MessageActions::cancelQueued(const Message& message)
{
    startRequest(message, Request::cancel);
}

// Shared start of the four plain requests. The old error is cleared before the request runs, so an
// error seen afterwards is not left over from an earlier try. The task is not awaited here.
void MessageActions::startRequest(const Message& message, Request request)
{
    OstrelClient* client = m_context.client();
    if (!client)
        return;
    m_composer.setChatError(message.agentId, std::nullopt);
    runRequest(QPointer<MessageActions>(this), QPointer<OstrelClient>(client), message.id, message.agentId, request);
}

// Either object may be deleted while the request is under way, hence the QPointers. The ids are
// copies, since the caller's message need not live that long.
QCoro::Task<> MessageActions::runRequest(QPointer<MessageActions> self, QPointer<OstrelClient> client,
                                         QString messageId, QString agentId, Request request)
{
    if (!client)
        co_return;
    // The answers are not used: the server's events change the thread.
    std::optional<OstrelError> failure;
    switch (request) {
    case Request::resend: {
        auto done = co_await client->resendMessage(messageId);
        if (!done)
            failure = done.error();
        break;
    }
    case Request::retry: {
        auto done = co_await client->retryMessage(messageId);
        if (!done)
            failure = done.error();
        break;
    }
    case Request::sendNow: {
        auto done = co_await client->sendMessageNow(messageId);
        if (!done)
            failure = done.error();
        break;
    }
    case Request::cancel: {
        // The message in the answer is dropped here; runEditQueued is the path that puts it back
        // into the composer.
        auto done = co_await client->cancelMessage(messageId, false);
        if (!done)
            failure = done.error();
        break;
    }
    }
    // Success writes nothing, so an error set by something else meanwhile stays.
    if (self && failure)
        self->m_composer.setChatError(agentId, failure->message);
}

void MessageActions::editQueued(const Message& message)
{
    OstrelClient* client = m_context.client();
    if (!client)
        return;
    m_composer.setChatError(message.agentId, std::nullopt);
    // The message is passed by value, so the coroutine keeps its own copy after the caller has
    // returned.
    runEditQueued(QPointer<MessageActions>(this), QPointer<OstrelClient>(client), message);
}

QCoro::Task<> MessageActions::runEditQueued(QPointer<MessageActions> self, QPointer<OstrelClient> client,
                                            Message message)
{
    if (!client)
        co_return;
    const QString agentId = message.agentId;
    auto cancelled = co_await client->cancelMessage(message.id, true);
    if (!self)
        co_return;
    // Nothing in the composer has been touched yet, so a failed request leaves draft, quote and
    // files as they were.
    if (!cancelled) {
        self->m_composer.setChatError(agentId, cancelled.error().message);
        co_return;
    }
    // The server no longer holds the message: from here on the composer is
    // its only home, so everything that came back goes there at once, and
    // whatever did not is named. Previews are extras, loaded afterwards.
    // No connection check: dropping this answer would lose the message.
    const Message taken = std::move(cancelled).value();
    TakeBackShortfall shortfall;

    // The draft is read after the wait, so words typed while the request ran are kept behind the
    // returned text.
    self->m_composer.setDraft(agentId, draftAfterTakeBack(taken.text, self->m_composer.drafts().value(agentId)));
    if (taken.quote) {
        const QHash<QString, Quote>& quotes = self->m_composer.quotes();
        auto held = quotes.constFind(agentId);
        // An equal quote already held needs neither a write nor a notice. A different one stays,
        // and the message's quote is reported as not restored.
        if (held == quotes.constEnd())
            self->m_composer.setQuote(agentId, *taken.quote);
        else if (*held != *taken.quote)
            shortfall.quoteNotRestored = true;
    }

    QList<PendingFile> restored;
    for (const FileAttachment& attachment : taken.attachments) {
        // A missing removed flag counts as false, so the file is restored.
        if (attachment.removed.value_or(false)) {
            shortfall.removedFiles.append(attachment.name);
            continue;
        }
        PendingFile file;
        // A fresh id for this entry, by which the preview loop finds the file again after each
        // wait.
        file.id = QUuid::createUuid();
        file.name = attachment.name;
        file.size = attachment.size;
        file.attachment = attachment;
        restored.append(std::move(file));
    }
    // The message's files go in front of those already pending, matching the order of the texts in
    // the draft.
    if (!restored.isEmpty())
        self->m_composer.setPendingFiles(agentId, restored + self->m_composer.pending().value(agentId));
    const std::optional<QString> notice = shortfall.notice();
    if (notice)
        self->m_composer.setChatError(agentId, notice);

    // One picture at a time, each put into its file only while that file is
    // still in the composer.
    auto stillPending = [&](const QUuid& id) {
        // Read anew at each call, because the user can remove files during a download.
        const QList<PendingFile> files = self->m_composer.pending().value(agentId);
        return std::any_of(files.begin(), files.end(), [&](const PendingFile& f) { return f.id == id; });
    };
    for (const PendingFile& file : std::as_const(restored)) {
        // Other kinds of file get no preview, so they are not reported as lacking one.
        if (!imageMimeTypes().contains(file.attachment->type))
            continue;
        std::optional<QByteArray> bytes;
        auto path = apiPath(u"/attachments/%1", {file.attachment->id});
        // With no valid path or no client, bytes stays empty and the picture is reported like one
        // whose download failed.
        if (path && client) {
            auto response = co_await client->performAuthorized(ApiRequest::get(*path));
            // Checked before stillPending is called, since that lambda reaches the composer
            // through self.
            if (!self)
                co_return;
            if (response && response->status == 200)
                bytes = response->body;
        }
        // A file that was taken out meanwhile gets no preview and no mention in the notice.
        if (!stillPending(file.id))
            continue;
        if (!bytes) {
            shortfall.unloadedPreviews.append(file.name);
            continue;
        }
        // The current list is changed, not restored, so files added or removed during the wait are
        // not undone.
        QList<PendingFile> files = self->m_composer.pending().value(agentId);
        for (PendingFile& held : files) {
            if (held.id == file.id)
                held.preview = std::move(*bytes);
        }
        self->m_composer.setPendingFiles(agentId, std::move(files));
    }

    // A sentence that arrived meanwhile (a send, an attach) is newer than
    // this one and stays.
    if (!shortfall.unloadedPreviews.isEmpty()) {
        const QHash<QString, QString>& errors = self->m_composer.chatErrors();
        const auto shown = errors.constFind(agentId);
        // The error may be replaced only if it is still what this method left: the first notice
        // word for word, or no error when there was none. The new text then repeats the earlier
        // sentences and adds the one about previews.
        const bool untouched =
            notice ? (shown != errors.constEnd() && *shown == *notice) : shown == errors.constEnd();
        if (untouched)
            self->m_composer.setChatError(agentId, shortfall.notice());
    }
}

QCoro::Task<std::optional<OstrelError>> MessageActions::answerPrompt(Message message, QString promptId,
                                                                    std::optional<PromptAnswers> answers)
{
    OstrelClient* client = m_context.client();
    if (!client)
        co_return OstrelError::notConnected();
    QPointer<MessageActions> self(this);
    // Remembered before the wait. If it was 4 and is 5 when the answer comes, the answer belongs
    // to an earlier connection and is not applied.
    const qint64 connection = m_context.connection();
    auto placed = co_await client->answerPrompt(message.id, promptId, std::move(answers));
    // The error goes back to the caller instead of into the chat's error line, unlike in the
    // requests above.
    if (!placed)
        co_return placed.error();
    if (!self || self->m_context.connection() != connection)
        co_return std::nullopt; // the chat is read again after a reconnect
    const PromptPart* prompt = placed->part.as<PromptPart>();
    // A part of another kind, or a prompt with another id, is ignored and still counts as success.
    if (prompt && prompt->id == promptId)
        self->m_context.applyAnsweredPart(message.agentId, message.id, promptId, *placed);
    co_return std::nullopt;
}

} // namespace ostrel
