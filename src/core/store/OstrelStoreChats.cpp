// OstrelStore: the operations of one agent's chat: sending the composer or a
// text, resending an unsent row, taking back a queued message, paging back,
// searching, and attaching files.

#include <memory>

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include "api/OstrelClient.h"
#include "store/OstrelStore.h"

namespace ostrel {

// ---- sending -----------------------------------------------------------------------

void OstrelStore::sendMessage(const QString& agentId, bool queue)
{
    if (!m_client)
        return;
    const QString text = m_drafts.value(agentId).trimmed();
    const QList<PendingFile> files = m_pending.value(agentId);
    // While a file uploads nothing leaves: draft, quote and files stay as they are.
    if (std::any_of(files.begin(), files.end(), [](const PendingFile& f) { return !f.ready(); }))
        return;
    if (text.isEmpty() && files.isEmpty())
        return;

    std::optional<Quote> quote;
    if (auto held = m_quotes.constFind(agentId); held != m_quotes.constEnd())
        quote = *held;
    setQuoteEntry(agentId, std::nullopt);
    UnsentMessage message = UnsentMessage::compose(text, std::move(quote), files, queue);
    setDraftEntry(agentId, QString());
    setPendingEntry(agentId, QList<PendingFile>());
    setChatError(agentId, std::nullopt);
    deliver(std::move(message), agentId);
}

void OstrelStore::sendText(const QString& text, const QString& agentId)
{
    if (!m_client)
        return;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    setChatError(agentId, std::nullopt);
    deliver(UnsentMessage::compose(trimmed, std::nullopt, {}, false), agentId);
}

void OstrelStore::resendUnsent(const UnsentMessage& message, const QString& agentId)
{
    // Without a client the row would leave the list and go nowhere.
    if (!m_client)
        return;
    if (!removeUnsent(message.id, agentId))
        return;
    setChatError(agentId, std::nullopt);
    deliver(message, agentId);
}

// ---- queued messages ---------------------------------------------------------------

std::optional<QString> OstrelStore::agentName(const std::optional<QString>& agentId) const
{
    if (!agentId)
        return std::nullopt;
    for (const Agent& agent : agents()) {
        if (agent.id == *agentId)
            return agent.name;
    }
    return std::nullopt;
}

QString OstrelStore::removalQuestion(const Message& message) const
{
    if (message.role == MessageRole::user) {
        if (composerIsEmpty(message.agentId))
            return {};
        return QStringLiteral("Remove this message? It won’t be sent, and with the message box in use its text "
                              "won’t go back there.");
    }
    return QStringLiteral("Remove this message from ")
        + agentName(message.fromAgentId).value_or(QStringLiteral("another agent"))
        + QStringLiteral("? It won’t be delivered.");
}

void OstrelStore::takeBackQueued(const Message& message)
{
    if (message.role == MessageRole::user && composerIsEmpty(message.agentId))
        editQueued(message);
    else
        cancelQueued(message);
}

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

QCoro::Task<Result<QList<SearchMatch>, OstrelError>> OstrelStore::searchChat(QString agentId, QString text)
{
    return viaClient([=](OstrelClient& client) { return client.searchMessages(agentId, text); });
}

// ---- attaching files ---------------------------------------------------------------

void OstrelStore::attachFiles(const QList<OutgoingFile>& files, const QString& agentId)
{
    if (!m_client || files.isEmpty())
        return;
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

void OstrelStore::attachLocalFiles(const QList<QUrl>& files, const QString& agentId)
{
    if (!m_client || files.isEmpty())
        return;
    const qsizetype room = kMaxPendingFiles - m_pending.value(agentId).size();
    readAndAttach(QPointer<OstrelStore>(this), files, room, agentId);
}

QCoro::Task<> OstrelStore::readAndAttach(QPointer<OstrelStore> self, QList<QUrl> files, qsizetype room,
                                         QString agentId)
{
    // Reading may take long (large files, slow disks): never on the main thread.
    auto promise = std::make_shared<QPromise<QList<LocalFileRead>>>();
    QFuture<QList<LocalFileRead>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, files, room] {
        promise->addResult(readLocalFiles(files, room));
        promise->finish();
    });
    const QList<LocalFileRead> read = co_await future;
    if (!self || !self->m_client)
        co_return;
    self->attachChecked(read, agentId);
}

void OstrelStore::attachChecked(const QList<LocalFileRead>& files, const QString& agentId)
{
    setChatError(agentId, std::nullopt);
    for (const LocalFileRead& one : files) {
        const qsizetype held = m_pending.value(agentId).size();
        if (held >= kMaxPendingFiles || one.outcome == LocalFileRead::Outcome::noRoom) {
            setChatError(agentId, tooManyFilesText());
            return;
        }
        if (one.outcome == LocalFileRead::Outcome::refused) {
            setChatError(agentId, one.refusal);
            continue;
        }
        const OutgoingFile& file = one.file;
        if (file.data.size() > kMaxAttachmentBytes) {
            setChatError(agentId, fileTooLargeText(file.name, file.data.size()));
            continue;
        }
        PendingFile pending;
        pending.id = QUuid::createUuid();
        pending.name = file.name;
        pending.size = file.data.size();
        pending.preview = previewFor(file.type, file.data);
        QList<PendingFile> list = m_pending.value(agentId);
        list.append(pending);
        setPendingEntry(agentId, std::move(list));
        uploadPendingFile(QPointer<OstrelStore>(this), QPointer<OstrelClient>(m_client.get()), agentId, file,
                          pending.id);
    }
}

void OstrelStore::removePendingFile(const PendingFile& file, const QString& agentId)
{
    QList<PendingFile> list = m_pending.value(agentId);
    const qsizetype removed = list.removeIf([&](const PendingFile& f) { return f.id == file.id; });
    if (removed > 0)
        setPendingEntry(agentId, std::move(list));
    // A file still uploading is deleted by its upload when that ends.
    if (file.attachment && m_client)
        deleteUploadedAttachment(QPointer<OstrelClient>(m_client.get()), file.attachment->id);
}

} // namespace ostrel
