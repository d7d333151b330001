#pragma once
// ChatComposer: what the user writes to each agent of one store and what
// became of it: the draft, quote and pending files of every agent's composer,
// the messages that could not be sent, the chat's error line, and the
// delivery and uploads that send them. Owned by its OstrelStore
// (`store.composer`), lives on the main thread and never outlives the store;
// it sees the store only through its context (the client). Per-agent maps are
// keyed by agent id. The operations on a message of the chat are in
// MessageActions, which writes into this composer.
//
// Operations that act for the user without answering do nothing without a
// client, clear the agent's `chatErrors` entry before they start and put a
// failure's sentence there. Their tasks are not kept: each holds the composer
// weakly and finds its state again after every wait. Replies do not change
// threads; the server's events do.

#include <optional>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "api/OstrelError.h"
#include "api/OutgoingFile.h"
#include "model/Message.h"
#include "store/PendingFile.h"
#include "store/UnsentMessage.h"

namespace ostrel {

class OstrelClient;
class StoreContext;

class ChatComposer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A store makes its own composer.")

    Q_PROPERTY(QVariantMap drafts READ draftsMap NOTIFY draftsChanged)
    Q_PROPERTY(QVariantMap quotes READ quotesMap NOTIFY quotesChanged)
    Q_PROPERTY(QVariantMap pending READ pendingMap NOTIFY pendingChanged)
    Q_PROPERTY(QVariantMap unsent READ unsentMap NOTIFY unsentChanged)
    Q_PROPERTY(QVariantMap chatErrors READ chatErrorsMap NOTIFY chatErrorsChanged)

public:
    ChatComposer(const StoreContext& context, QObject* parent);

    const QHash<QString, QString>& drafts() const { return m_drafts; }
    const QHash<QString, Quote>& quotes() const { return m_quotes; }
    const QHash<QString, QList<PendingFile>>& pending() const { return m_pending; }
    // An agent's list is never empty: its entry goes with its last row.
    const QHash<QString, QList<UnsentMessage>>& unsent() const { return m_unsent; }
    const QHash<QString, QString>& chatErrors() const { return m_chatErrors; }
    // Shows a sentence in the agent's chat; none clears it.
    void setChatError(const QString& agentId, std::optional<QString> sentence);
    // Replaces the agent's pending files; an empty list stays as an entry.
    void setPendingFiles(const QString& agentId, QList<PendingFile> files);

    // The composer's own writes.
    Q_INVOKABLE void setDraft(const QString& agentId, const QString& text);
    Q_INVOKABLE void setQuote(const QString& agentId, const ostrel::Quote& quote);
    Q_INVOKABLE void removeQuote(const QString& agentId);

    // Sends the composer's draft, quote and files as one message, unless a
    // file is still uploading or there is nothing to send.
    Q_INVOKABLE void sendMessage(const QString& agentId, bool queue);
    // Sends a text as a new message, leaving the composer alone.
    Q_INVOKABLE void sendText(const QString& text, const QString& agentId);
    // Sends an unsent row again as it is.
    Q_INVOKABLE void resendUnsent(const ostrel::UnsentMessage& message, const QString& agentId);
    // No text beyond spaces and line breaks, and no file (the quote aside).
    Q_INVOKABLE bool composerIsEmpty(const QString& agentId) const;
    // composerIsEmpty, and no quote either.
    Q_INVOKABLE bool canRestoreToComposer(const QString& agentId) const;
    // Removes an unsent row; false when it was not there.
    Q_INVOKABLE bool removeUnsent(const QUuid& id, const QString& agentId);
    // Writes the message's text, quote and files into the composer.
    Q_INVOKABLE void restoreToComposer(const ostrel::UnsentMessage& message, const QString& agentId);

    // Adds files to the composer and starts their uploads, within the limits
    // of PendingFile.h; refusals go to `chatErrors`.
    Q_INVOKABLE void attachFiles(const QList<ostrel::OutgoingFile>& files, const QString& agentId);
    // The same for files on this device: each is looked at before it is
    // read, and read off the main thread.
    Q_INVOKABLE void attachLocalFiles(const QList<QUrl>& files, const QString& agentId);
    // Removes the file from the composer and, when it was uploaded, from the server.
    Q_INVOKABLE void removePendingFile(const ostrel::PendingFile& file, const QString& agentId);

    // Posts the message in a task of its own; a failure goes back into the
    // composer when it can take it, else into `unsent`.
    void deliver(UnsentMessage message, const QString& agentId);
    void handleDeliverFailure(UnsentMessage message, const QString& agentId, const QString& sentence);

    // Puts a note's text into an untouched composer; false when it is in use.
    Q_INVOKABLE bool quoteMessage(const QString& text, const QString& agentId);

signals:
    void draftsChanged();
    void quotesChanged();
    void pendingChanged();
    void unsentChanged();
    void chatErrorsChanged();

private:
    QVariantMap draftsMap() const;
    QVariantMap quotesMap() const;
    QVariantMap pendingMap() const;
    QVariantMap unsentMap() const;
    QVariantMap chatErrorsMap() const;

    // Each stores the agent's entry (none removes it) and tells only of a change.
    void setDraftEntry(const QString& agentId, std::optional<QString> text);
    void setQuoteEntry(const QString& agentId, std::optional<Quote> quote);
    void setPendingEntry(const QString& agentId, std::optional<QList<PendingFile>> files);
    void setUnsentEntry(const QString& agentId, QList<UnsentMessage> rows);

    OstrelClient* client() const;
    // The files that passed the checks on this device, then the limits.
    void attachChecked(const QList<LocalFileRead>& files, const QString& agentId);
    static QCoro::Task<> runDelivery(QPointer<ChatComposer> self, QPointer<OstrelClient> client,
                                     UnsentMessage message, QString agentId);
    static QCoro::Task<> uploadPendingFile(QPointer<ChatComposer> self, QPointer<OstrelClient> client,
                                           QString agentId, OutgoingFile file, QUuid fileId);
    static QCoro::Task<> deleteUploadedAttachment(QPointer<OstrelClient> client, QString attachmentId);
    static QCoro::Task<> readAndAttach(QPointer<ChatComposer> self, QList<QUrl> files, qsizetype room,
                                       QString agentId);

    const StoreContext& m_context;
    QHash<QString, QString> m_drafts;
    QHash<QString, Quote> m_quotes;
    QHash<QString, QList<PendingFile>> m_pending;
    QHash<QString, QList<UnsentMessage>> m_unsent;
    QHash<QString, QString> m_chatErrors;
};

} // namespace ostrel
