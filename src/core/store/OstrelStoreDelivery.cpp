// OstrelStore: the composer's state per agent, the delivery of a finished
// message, what becomes of one the server did not take, and the upload of
// each attached file.

#include "api/OstrelClient.h"
#include "store/OstrelStore.h"

namespace ostrel {

// ---- observed composer state ---------------------------------------------------

QVariantMap OstrelStore::draftsMap() const
{
    // The hash is copied into a map of variants, so a caller holds a snapshot that later edits to
    // the drafts do not reach.
    QVariantMap out;
    for (auto it = m_drafts.cbegin(); it != m_drafts.cend(); ++it)
        out.insert(it.key(), *it);
    return out;
}

QVariantMap OstrelStore::quotesMap() const
{
    QVariantMap out;
    // A Quote has to be wrapped with fromValue, while the draft and error texts are strings that a
    // variant takes directly.
    for (auto it = m_quotes.cbegin(); it != m_quotes.cend(); ++it)
        out.insert(it.key(), QVariant::fromValue(*it));
    return out;
}

QVariantMap OstrelStore::pendingMap() const
{
    QVariantMap out;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        // Each file becomes a variant of its own inside a list, so a reader gets a plain list per
        // agent and not one opaque value. unsentMap does the same with its rows.
        QVariantList files;
        for (const PendingFile& file : *it)
            files.append(QVariant::fromValue(file));
        out.insert(it.key(), files);
    }
    return out;
}

QVariantMap OstrelStore::unsentMap() const
{
    QVariantMap out;
    for (auto it = m_unsent.cbegin(); it != m_unsent.cend(); ++it) {
        QVariantList rows;
        for (const UnsentMessage& row : *it)
            rows.append(QVariant::fromValue(row));
        out.insert(it.key(), rows);
    }
    return out;
}

QVariantMap OstrelStore::chatErrorsMap() const
{
    QVariantMap out;
    for (auto it = m_chatErrors.cbegin(); it != m_chatErrors.cend(); ++it)
        out.insert(it.key(), *it);
    return out;
}

namespace {

// Stores or removes one entry of a per-agent map; true when that changed it.
template <class T>
bool putEntry(QHash<QString, T>& map, const QString& key, std::optional<T> value)
{
    // The result decides whether the setters below emit their signal, so an unchanged value must
    // give false. No value means removal; an empty string or empty list is still a value and is
    // stored.
    auto it = map.find(key);
    if (!value) {
        if (it == map.end())
            return false;
        map.erase(it);
        return true;
    }
    if (it != map.end()) {
        // Storing "Hi" over "Hi" ends here and no signal follows, while "Hi" over "Hello" replaces
        // the text and returns true.
        if (*it == *value)
            return false;
        *it = std::move(*value);
        return true;
    }
    map.insert(key, std::move(*value));
    return true;
}

} // namespace

void OstrelStore::setDraftEntry(const QString& agentId, std::optional<QString> text)
{
    if (putEntry(m_drafts, agentId, std::move(text)))
        emit draftsChanged();
}

void OstrelStore::setQuoteEntry(const QString& agentId, std::optional<Quote> quote)
{
    if (putEntry(m_quotes, agentId, std::move(quote)))
        emit quotesChanged();
}

void OstrelStore::setPendingEntry(const QString& agentId, std::optional<QList<PendingFile>> files)
{
    if (putEntry(m_pending, agentId, std::move(files)))
        emit pendingChanged();
}

void OstrelStore::setUnsentEntry(const QString& agentId, QList<UnsentMessage> rows)
{
    // An empty list is turned into no value, so putEntry drops the agent's key instead of keeping
    // an empty list under it.
    std::optional<QList<UnsentMessage>> entry;
    if (!rows.isEmpty())
        entry = std::move(rows);
    if (putEntry(m_unsent, agentId, std::move(entry)))
        emit unsentChanged();
}

void OstrelStore::setChatError(const QString& agentId, std::optional<QString> sentence)
{
    if (putEntry(m_chatErrors, agentId, std::move(sentence)))
        emit chatErrorsChanged();
}

void OstrelStore::setDraft(const QString& agentId, const QString& text)
{
    // Empty text stays in the map as an entry and does not remove it. composerIsEmpty treats both
    // cases alike.
    setDraftEntry(agentId, text);
}

void OstrelStore::setQuote(const QString& agentId, const Quote& quote)
{
    setQuoteEntry(agentId, quote);
}

void OstrelStore::removeQuote(const QString& agentId)
{
    setQuoteEntry(agentId, std::nullopt);
}

// ---- the composer's rules --------------------------------------------------------

bool OstrelStore::composerIsEmpty(const QString& agentId) const
{
    // A draft of only spaces or line breaks counts as empty, but one pending file is enough to
    // make the composer occupied. A quote is not looked at here, which is why canRestoreToComposer
    // checks it separately.
    return m_drafts.value(agentId).trimmed().isEmpty() && m_pending.value(agentId).isEmpty();
}

bool OstrelStore::canRestoreToComposer(const QString& agentId) const
{
    return composerIsEmpty(agentId) && !m_quotes.contains(agentId);
}

void OstrelStore::restoreToComposer(const UnsentMessage& message, const QString& agentId)
{
    // All three parts are overwritten, and a message without a quote removes the one held. Call it
    // only after canRestoreToComposer has agreed, as handleDeliverFailure does, or the user's
    // present input is lost.
    setDraftEntry(agentId, message.text);
    setQuoteEntry(agentId, message.quote);
    setPendingEntry(agentId, message.files);
}

bool OstrelStore::removeUnsent(const QUuid& id, const QString& agentId)
{
    auto it = m_unsent.constFind(agentId);
    if (it == m_unsent.constEnd())
        return false;
    // The change is made on a copy and handed to setUnsentEntry. Editing the stored list in place
    // would leave putEntry comparing equal lists, and unsentChanged would not be emitted.
    QList<UnsentMessage> rows = *it;
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const UnsentMessage& m) { return m.id == id; });
    if (row == rows.end())
        return false;
    rows.erase(row);
    setUnsentEntry(agentId, std::move(rows));
    return true;
}

// ---- delivery --------------------------------------------------------------------

void OstrelStore::deliver(UnsentMessage message, const QString& agentId)
{
    // The task is not awaited, so this returns while the send is still under way. The coroutine
    // may outlive the store and the client, hence the guarded pointers and the message and agent
    // id passed by value.
    runDelivery(QPointer<OstrelStore>(this), QPointer<OstrelClient>(m_client.get()), std::move(message), agentId);
}

QCoro::Task<> OstrelStore::runDelivery(QPointer<OstrelStore> self, QPointer<OstrelClient> client,
                                       UnsentMessage message, QString agentId)
{
    // The reply is not used: the message enters the thread through the
    // server's events like every other.
    if (!client)
        co_return;
    // The message is not moved into the call: it is needed whole after the wait if the server
    // refuses it.
    auto sent = co_await client->sendMessage(agentId, message.text, message.attachmentIds(), message.queue,
                                             message.quote);
    if (sent || !self)
        co_return;
    // Decided against the composer as it is now, not as it was at the send.
    self->handleDeliverFailure(std::move(message), agentId, sent.error().message);
}

void OstrelStore::handleDeliverFailure(UnsentMessage message, const QString& agentId, const QString& sentence)
{
    // A failed message goes to exactly one place. If "Hi" fails while the composer is empty, it
    // returns there and the sentence becomes the chat's error. If the user has already typed
    // "Next", "Hi" joins the end of the unsent rows and carries the sentence itself.
    if (canRestoreToComposer(agentId)) {
        restoreToComposer(message, agentId);
        setChatError(agentId, sentence);
        return;
    }
    message.error = sentence;
    QList<UnsentMessage> rows = m_unsent.value(agentId);
    rows.append(std::move(message));
    setUnsentEntry(agentId, std::move(rows));
}

// ---- uploads ---------------------------------------------------------------------

QCoro::Task<> OstrelStore::uploadPendingFile(QPointer<OstrelStore> self, QPointer<OstrelClient> client,
                                             QString agentId, OutgoingFile file, QUuid fileId)
{
    if (!client)
        co_return;
    // The store can be destroyed during this wait, so `self` is tested before its first use
    // afterwards.
    auto uploaded = co_await client->uploadAttachment(agentId, file);
    if (!self)
        co_return;

    // The composer may have changed while the bytes travelled: find the file
    // again by its id.
    QList<PendingFile> files = self->m_pending.value(agentId);
    // `held` points into the local copy `files`. It must not be used once that list has been moved
    // into setPendingEntry.
    const auto held = std::find_if(files.begin(), files.end(), [&](const PendingFile& f) { return f.id == fileId; });
    const bool stillThere = held != files.end();

    if (uploaded) {
        if (stillThere) {
            held->attachment = *uploaded;
            self->setPendingEntry(agentId, std::move(files));
        } else {
            // Removed meanwhile: nothing may keep the stored copy alive.
            deleteUploadedAttachment(client, uploaded->id);
        }
        co_return;
    }
    // The user removed the file before its upload failed, so there is nothing to take out and no
    // error to show.
    if (!stillThere)
        co_return;
    // A failed file leaves the composer, so the error names it: for a.png the sentence starts with
    // "Could not attach a.png." and ends with the server call's own message.
    files.erase(held);
    self->setPendingEntry(agentId, std::move(files));
    self->setChatError(agentId, QStringLiteral("Could not attach ") + file.name + QStringLiteral(". ")
                                    + uploaded.error().message);
}

QCoro::Task<> OstrelStore::deleteUploadedAttachment(QPointer<OstrelClient> client, QString attachmentId)
{
    if (!client)
        co_return;
    // Nobody waits for this, and the user has already let go of the file:
    // a failure is not reported.
    co_await client->deleteAttachment(attachmentId);
}

} // namespace ostrel
