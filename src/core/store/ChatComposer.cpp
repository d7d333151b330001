// ChatComposer: the composer's state per agent, the delivery of a finished
// message and what becomes of one the server did not take, and the upload of
// each attached file.

#include "api/OstrelClient.h"
#include "model/MediaTypes.h"
#include "platform/OffThread.h"
#include "store/ChatComposer.h"
#include "store/ComposerRules.h"
#include "store/StoreContext.h"

namespace ostrel {

// The context is held by reference and must outlive the composer.
ChatComposer::ChatComposer(const StoreContext& context, QObject* parent) : QObject(parent), m_context(context) {}

OstrelClient* ChatComposer::client() const
{
    // May be null, and may differ from one call to the next, so it is asked for at the time of
    // use.
    return m_context.client();
}


// ---- observed composer state ---------------------------------------------------

QVariantMap ChatComposer::draftsMap() const
{
    // Built anew on every read. QML gets a copy, so writing to it does not reach m_drafts; a
    // binding reads again when draftsChanged is emitted.
    QVariantMap out;
    for (auto it = m_drafts.cbegin(); it != m_drafts.cend(); ++it)
        out.insert(it.key(), *it);
    return out;
}

QVariantMap ChatComposer::quotesMap() const
{
    QVariantMap out;
    for (auto it = m_quotes.cbegin(); it != m_quotes.cend(); ++it)
        out.insert(it.key(), QVariant::fromValue(*it));
    return out;
}

QVariantMap ChatComposer::pendingMap() const
{
    QVariantMap out;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        // The files are wrapped one by one in a QVariantList, which QML can use as an array. An
        // agent whose files were all removed still has a key here, with an empty list.
        QVariantList files;
        for (const PendingFile& file : *it)
            files.append(QVariant::fromValue(file));
        out.insert(it.key(), files);
    }
    return out;
}

QVariantMap ChatComposer::unsentMap() const
{
    QVariantMap out;
    for (auto it = m_unsent.cbegin(); it != m_unsent.cend(); ++it) {
        // Wrapped like the pending files, but no key here has an empty list, because
        // setUnsentEntry drops such entries.
        QVariantList rows;
        for (const UnsentMessage& row : *it)
            rows.append(QVariant::fromValue(row));
        out.insert(it.key(), rows);
    }
    return out;
}

QVariantMap ChatComposer::chatErrorsMap() const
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
    // The result decides whether a change signal goes out. On an empty map, storing "Hi" gives
    // true, storing "Hi" again gives false, removing it gives true and removing it once more gives
    // false.
    auto it = map.find(key);
    if (!value) {
        if (it == map.end())
            return false;
        map.erase(it);
        return true;
    }
    if (it != map.end()) {
        // An equal value is not written. Without this test, a view that writes back the text it
        // was just told of would cause another signal.
        if (*it == *value)
            return false;
        *it = std::move(*value);
        return true;
    }
    // An empty string or list is a value like any other and makes an entry; only a missing
    // optional removes one.
    map.insert(key, std::move(*value));
    return true;
}

} // namespace

void ChatComposer::setDraftEntry(const QString& agentId, std::optional<QString> text)
{
    // The signal follows the write, so a slot that reads the drafts sees the new text.
    if (putEntry(m_drafts, agentId, std::move(text)))
        emit draftsChanged();
}

void ChatComposer::setQuoteEntry(const QString& agentId, std::optional<Quote> quote)
{
    if (putEntry(m_quotes, agentId, std::move(quote)))
        emit quotesChanged();
}

void ChatComposer::setPendingEntry(const QString& agentId, std::optional<QList<PendingFile>> files)
{
    if (putEntry(m_pending, agentId, std::move(files)))
        emit pendingChanged();
}

void ChatComposer::setUnsentEntry(const QString& agentId, QList<UnsentMessage> rows)
{
    // An empty list is turned into no value, which makes putEntry remove the key. This keeps the
    // rule that an agent in m_unsent has at least one row.
    std::optional<QList<UnsentMessage>> entry;
    if (!rows.isEmpty())
        entry = std::move(rows);
    if (putEntry(m_unsent, agentId, std::move(entry)))
        emit unsentChanged();
}

void ChatComposer::setChatError(const QString& agentId, std::optional<QString> sentence)
{
    if (putEntry(m_chatErrors, agentId, std::move(sentence)))
        emit chatErrorsChanged();
}

void ChatComposer::setPendingFiles(const QString& agentId, QList<PendingFile> files)
{
    setPendingEntry(agentId, std::move(files));
}

void ChatComposer::setDraft(const QString& agentId, const QString& text)
{
    // Clearing the text leaves an entry with an empty string, so drafts are judged by their
    // content and not by whether the key exists.
    setDraftEntry(agentId, text);
}

void ChatComposer::setQuote(const QString& agentId, const Quote& quote)
{
    setQuoteEntry(agentId, quote);
}

void ChatComposer::removeQuote(const QString& agentId)
{
    setQuoteEntry(agentId, std::nullopt);
}

// ---- the composer's rules --------------------------------------------------------

bool ChatComposer::composerIsEmpty(const QString& agentId) const
{
    // An agent without entries yields an empty text and an empty list here. A draft of two spaces
    // and a line break counts as empty, while a file still uploading counts as content.
    return m_drafts.value(agentId).trimmed().isEmpty() && m_pending.value(agentId).isEmpty();
}

bool ChatComposer::canRestoreToComposer(const QString& agentId) const
{
    // Testing for the key is enough for quotes, since removing a quote removes its entry.
    return composerIsEmpty(agentId) && !m_quotes.contains(agentId);
}

void ChatComposer::restoreToComposer(const UnsentMessage& message, const QString& agentId)
{
    // Overwrites whatever the composer holds, so handleDeliverFailure asks canRestoreToComposer
    // first. The files come back as they were in the message; no upload is started.
    setDraftEntry(agentId, message.text);
    setQuoteEntry(agentId, message.quote);
    setPendingEntry(agentId, message.files);
}

bool ChatComposer::removeUnsent(const QUuid& id, const QString& agentId)
{
    auto it = m_unsent.constFind(agentId);
    if (it == m_unsent.constEnd())
        return false;
    // The change is made on a copy and stored through setUnsentEntry, which emits the signal and
    // drops the agent's entry when this was its last row.
    QList<UnsentMessage> rows = *it;
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const UnsentMessage& m) { return m.id == id; });
    if (row == rows.end())
        return false;
    rows.erase(row);
    setUnsentEntry(agentId, std::move(rows));
    return true;
}

// ---- delivery --------------------------------------------------------------------

void ChatComposer::deliver(UnsentMessage message, const QString& agentId)
{
    // The client is fixed at this moment: a message does not move to another client that the store
    // gets later.
    runDelivery(QPointer<ChatComposer>(this), QPointer<OstrelClient>(client()), std::move(message), agentId);
}

// The parameters are values because the coroutine outlives the call; a reference to the caller's
// agentId could dangle after the first wait.
QCoro::Task<> ChatComposer::runDelivery(QPointer<ChatComposer> self, QPointer<OstrelClient> client,
                                       UnsentMessage message, QString agentId)
{
    // The reply is not used: the message enters the thread through the
    // server's events like every other.
    if (!client)
        co_return;
    auto sent = co_await client->sendMessage(agentId, message.text, message.attachmentIds(), message.queue,
                                             message.quote);
    // Nothing is left to do on success, as sendMessage has already emptied the composer. When the
    // composer has gone, there is nowhere to put a failed message.
    if (sent || !self)
        co_return;
    // Decided against the composer as it is now, not as it was at the send.
    self->handleDeliverFailure(std::move(message), agentId, sent.error().message);
}

void ChatComposer::handleDeliverFailure(UnsentMessage message, const QString& agentId, const QString& sentence)
{
    // If "Hello" fails while the composer is untouched, it returns there and the chat shows the
    // sentence. If the user has typed "And" meanwhile, "And" stays and "Hello" becomes an unsent
    // row.
    if (canRestoreToComposer(agentId)) {
        restoreToComposer(message, agentId);
        setChatError(agentId, sentence);
        return;
    }
    // An unsent row carries its own sentence, so the chat's error line is left alone in this case.
    message.error = sentence;
    QList<UnsentMessage> rows = m_unsent.value(agentId);
    // Rows stand in the order in which their failures arrived, which need not be the order of
    // sending.
    rows.append(std::move(message));
    setUnsentEntry(agentId, std::move(rows));
}

// ---- uploads ---------------------------------------------------------------------

QCoro::Task<> ChatComposer::uploadPendingFile(QPointer<ChatComposer> self, QPointer<OstrelClient> client,
                                             QString agentId, OutgoingFile file, QUuid fileId)
{
    if (!client)
        co_return;
    // The file and its id are the coroutine's own copies, so the bytes stay available even if the
    // user removes the entry.
    auto uploaded = co_await client->uploadAttachment(agentId, file);
    if (!self)
        co_return;

    // The composer may have changed while the bytes travelled: find the file
    // again by its id.
    QList<PendingFile> files = self->m_pending.value(agentId);
    // `held` points into the local copy, so writing through it does not change m_pending until the
    // list is stored again.
    const auto held = std::find_if(files.begin(), files.end(), [&](const PendingFile& f) { return f.id == fileId; });
    // Worked out now, while the iterator is valid; once the list has been moved away it must not
    // be compared any more.
    const bool stillThere = held != files.end();

    if (uploaded) {
        if (stillThere) {
            // Must come before the list is moved into setPendingEntry, because `held` points into
            // that list.
            held->attachment = *uploaded;
            self->setPendingEntry(agentId, std::move(files));
        } else {
            // Removed meanwhile: nothing may keep the stored copy alive.
            deleteUploadedAttachment(client, uploaded->id);
        }
        co_return;
    }
    // The user has already removed this file, so its failed upload is not reported either.
    if (!stillThere)
        co_return;
    // A file that failed to upload leaves the composer. Staying there unfinished, it would keep
    // sendMessage from sending.
    files.erase(held);
    self->setPendingEntry(agentId, std::move(files));
    self->setChatError(agentId, QStringLiteral("Could not attach ") + file.name + QStringLiteral(". ")
                                    + uploaded.error().message);
}

QCoro::Task<> ChatComposer::deleteUploadedAttachment(QPointer<OstrelClient> client, QString attachmentId)
{
    // The client is held weakly and may be gone by the time an upload has ended.
    if (!client)
        co_return;
    // Nobody waits for this, and the user has already let go of the file:
    // a failure is not reported.
    co_await client->deleteAttachment(attachmentId);
}



// ---- sending -----------------------------------------------------------------------

void ChatComposer::sendMessage(const QString& agentId, bool queue)
{
    if (!client())
        return;
    // A draft of "  Hi " is sent as "Hi"; the draft itself is not touched until all checks have
    // passed.
    const QString text = m_drafts.value(agentId).trimmed();
    const QList<PendingFile> files = m_pending.value(agentId);
    // While a file uploads nothing leaves: draft, quote and files stay as they are.
    if (std::any_of(files.begin(), files.end(), [](const PendingFile& f) { return !f.ready(); }))
        return;
    // A quote alone is not a message: it stays in the composer until there is text or a file to go
    // with it.
    if (text.isEmpty() && files.isEmpty())
        return;

    std::optional<Quote> quote;
    if (auto held = m_quotes.constFind(agentId); held != m_quotes.constEnd())
        quote = *held;
    // The composer is emptied before deliver is called. A failure is judged by what the composer
    // holds, and a message still standing there would look like newer text and keep its own copy
    // from being restored.
    setQuoteEntry(agentId, std::nullopt);
    UnsentMessage message = UnsentMessage::compose(text, std::move(quote), files, queue);
    // Stores an empty string instead of removing the entry, and the next line stores an empty list
    // likewise; only the quote's entry goes.
    setDraftEntry(agentId, QString());
    setPendingEntry(agentId, QList<PendingFile>());
    setChatError(agentId, std::nullopt);
    deliver(std::move(message), agentId);
}

void ChatComposer::sendText(const QString& text, const QString& agentId)
{
    if (!client())
        return;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    // Comes after the checks, so a blank text leaves an earlier error in place.
    setChatError(agentId, std::nullopt);
    // No quote, no files and not queued. The composer is not read for this, but a failed text can
    // still land in it through handleDeliverFailure if it is empty then.
    deliver(UnsentMessage::compose(trimmed, std::nullopt, {}, false), agentId);
}

void ChatComposer::resendUnsent(const UnsentMessage& message, const QString& agentId)
{
    // Without a client the row would leave the list and go nowhere.
    if (!client())
        return;
    // Removing the row first also guards against a double press: the second call finds no row with
    // this id and sends nothing.
    if (!removeUnsent(message.id, agentId))
        return;
    setChatError(agentId, std::nullopt);
    // If it fails again, it goes back into an empty composer or to the end of the unsent rows with
    // the new sentence.
    deliver(message, agentId);
}

// ---- attaching files ---------------------------------------------------------------

void ChatComposer::attachFiles(const QList<OutgoingFile>& files, const QString& agentId)
{
    if (!client() || files.isEmpty())
        return;
    // Files already in memory are wrapped as successful reads, so both ways of attaching go
    // through the same limits in attachChecked.
    QList<LocalFileRead> taken;
    taken.reserve(files.size());
    for (const OutgoingFile& file : files) {
        LocalFileRead one;
        one.outcome = LocalFileRead::Outcome::read;
        one.file = file;
        taken.append(std::move(one));
    }
    attachChecked(taken, agentId);
}

void ChatComposer::attachLocalFiles(const QList<QUrl>& files, const QString& agentId)
{
    if (!client() || files.isEmpty())
        return;
    // With two files pending this is the limit less two. It is a first estimate for the reader;
    // the composer may change during the reading, so attachChecked counts again.
    const qsizetype room = kMaxPendingFiles - m_pending.value(agentId).size();
    readAndAttach(QPointer<ChatComposer>(this), files, room, agentId);
}

QCoro::Task<> ChatComposer::readAndAttach(QPointer<ChatComposer> self, QList<QUrl> files, qsizetype room,
                                         QString agentId)
{
    // Reading may take long (large files, slow disks): never on the main thread.
    auto reading = [files, room] { return readLocalFiles(files, room); };
    const QList<LocalFileRead> read = co_await offMainThread(std::move(reading));
    // The composer or the client may have gone during the reading; the files read are then
    // dropped.
    if (!self || !self->client())
        co_return;
    self->attachChecked(read, agentId);
}

void ChatComposer::attachChecked(const QList<LocalFileRead>& files, const QString& agentId)
{
    // Cleared once for the whole batch, so a refusal stays visible even when later files are
    // accepted. Of several refusals the last one shows.
    setChatError(agentId, std::nullopt);
    for (const LocalFileRead& one : files) {
        // Counted anew for each file, since the ones accepted before it in this loop already take
        // up room.
        const qsizetype held = m_pending.value(agentId).size();
        if (held >= kMaxPendingFiles || one.outcome == LocalFileRead::Outcome::noRoom) {
            setChatError(agentId, tooManyFilesText());
            // Ends the batch instead of skipping one file. With one place left and three good
            // files, the first is attached, the second sets the sentence and the third is not
            // looked at.
            return;
        }
        if (one.outcome == LocalFileRead::Outcome::refused) {
            setChatError(agentId, one.refusal);
            continue;
        }
        const OutgoingFile& file = one.file;
        // A file of exactly the limit passes; one byte more is refused, and the loop goes on with
        // the next.
        if (file.data.size() > kMaxAttachmentBytes) {
            setChatError(agentId, fileTooLargeText(file.name, file.data.size()));
            continue;
        }
        PendingFile pending;
        // This id ties the entry to its upload. Names would not do, as two attached files may
        // share one.
        pending.id = QUuid::createUuid();
        pending.name = file.name;
        pending.size = file.data.size();
        pending.preview = previewFor(file.type, file.data);
        QList<PendingFile> list = m_pending.value(agentId);
        list.append(pending);
        // The entry has to be stored before the upload starts. The upload looks for this id when
        // it ends and deletes the uploaded copy if it finds none.
        setPendingEntry(agentId, std::move(list));
        // Not awaited, so the uploads of a batch run side by side and may end in any order.
        uploadPendingFile(QPointer<ChatComposer>(this), QPointer<OstrelClient>(client()), agentId, file,
                          pending.id);
    }
}

void ChatComposer::removePendingFile(const PendingFile& file, const QString& agentId)
{
    QList<PendingFile> list = m_pending.value(agentId);
    // Matched by id, because the caller's copy may be older than the entry and lack its
    // attachment. Nothing is written when the id is no longer in the list.
    const qsizetype removed = list.removeIf([&](const PendingFile& f) { return f.id == file.id; });
    if (removed > 0)
        setPendingEntry(agentId, std::move(list));
    // A file still uploading is deleted by its upload when that ends.
    if (file.attachment && client())
        deleteUploadedAttachment(QPointer<OstrelClient>(client()), file.attachment->id);
}

bool ChatComposer::quoteMessage(const QString& text, const QString& agentId)
{
    // Even a single space counts as the user's own text.
    if (!m_drafts.value(agentId).isEmpty() || !composerIsEmpty(agentId) || m_quotes.contains(agentId))
        return false;
    // The text becomes the draft, which the user can edit; the quote entry is not used for it.
    setDraftEntry(agentId, text);
    return true;
}

} // namespace ostrel
