#pragma once
// StoreChats: the chats of one store's agents: each agent's message model,
// the loads of chats in flight, which held chats are stale after a
// reconnect, which have older messages on the server, which are unread, and
// the selected agent. Views bind it as `store.chats.…` and get a chat's
// model through `thread()`.
//
// Owned by the store and made with its narrow context; the store's
// dispatcher applies the server's chat events to it, through the sequence
// gate it keeps per chat. Main thread only. A load is checked against the
// connection it started on and its token before its page is merged; a stale
// load runs to its end and has its result dropped.

#include <optional>

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "api/OstrelError.h"
#include "model/Message.h"
#include "model/ServerState.h"
#include "store/ChatLoad.h"
#include "store/MessageListModel.h"
#include "store/StoreContext.h"

namespace ostrel {

class OstrelStore;


class StoreChats : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A store makes its chats.")

    Q_PROPERTY(QString selectedID READ selectedIDText NOTIFY selectedIDChanged)
    Q_PROPERTY(QStringList olderOnServer READ olderOnServerList NOTIFY olderOnServerChanged)
    Q_PROPERTY(QStringList unread READ unreadList NOTIFY unreadChanged)

public:
    // Per agent: its chat's model, made on first use and kept for the
    // store's life ("held" while loaded), and the sequence gate: the newest
    // event id applied to the chat, for chats held or loading on this
    // connection.
    struct Chat {
        MessageListModel* model = nullptr;
        std::optional<qint64> shownUpTo;
    };
    using Chats = QHash<QString, Chat>;
    using Loads = QHash<QString, ChatLoad>;

    // `scope` names the store's preferences (StoreContext.h).
    StoreChats(const StoreContext& context, QString scope, QObject* parent);

    const std::optional<QString>& selectedID() const { return m_selectedID; }
    const QSet<QString>& olderOnServer() const { return m_olderOnServer; }
    const QSet<QString>& unread() const { return m_unread; }

    // The chat of one agent. The model exists from the first time it is asked
    // for; it is `loaded` only while the store holds the agent's thread.
    Q_INVOKABLE ostrel::MessageListModel* thread(const QString& agentId);
    bool hasThread(const QString& agentId) const { return heldThread(agentId) != nullptr; }
    MessageListModel* heldThread(const QString& agentId) const;
    // The agent's thread, empty when none is held.
    QList<Message> threadMessages(const QString& agentId) const;
    void setThread(const QString& agentId, QList<Message> messages, bool olderOnServer);

    qint64 loadsStarted() const { return m_loadsStarted; }
    // Most of the time nothing loads; an empty hash answers without hashing.
    bool isLoading(const QString& agentId) const { return !m_loads.isEmpty() && m_loads.contains(agentId); }
    bool isStale(const QString& agentId) const { return m_stale.contains(agentId); }
    std::optional<qint64> shownUpTo(const QString& agentId) const;
    bool selectionCleared() const { return m_selectionCleared; }

    // Selects the agent's chat (loading it unless it is loaded and fresh),
    // or clears the selection.
    void selectAgent(std::optional<QString> agentId);
    // Loads the agent's chat (again). Without `force` it joins a load in
    // flight instead of starting one. Returns when that load has finished.
    QCoro::Task<> loadChat(QString agentId, bool force);
    // The page before the oldest loaded message. Gives the failure, if any.
    QCoro::Task<std::optional<OstrelError>> loadEarlier(QString agentId);
    // The messages after `seq`, of which those older than the loaded ones are added.
    QCoro::Task<std::optional<OstrelError>> loadMessagesBefore(QString agentId, qint64 seq);

    // ---- written by the dispatcher -----------------------------------------

    // The chats by agent and the loads in flight, which the gate reads and moves.
    Chats& chats() { return m_chats; }
    Chats::iterator makeChat(const QString& agentId);
    Loads& loads() { return m_loads; }
    // Makes the agent's thread from a freshly read page, the thread's
    // messages older than `since`, and the changes recorded while the page
    // was read.
    void mergePage(const QString& agentId, const MessagePage& page, std::optional<qint64> since,
                   const RecordedChanges& changes);
    // The chat is no longer held: its model empties and its gate opens.
    void forgetThread(const QString& agentId);
    // Everything of an agent that is gone.
    void forgetAgent(const QString& agentId);
    // A new connection: the gates open, loads in flight are dropped and
    // every held chat is stale.
    void handleReconnect();
    // The device is no longer paired.
    void forgetAll();
    // A fresh snapshot: chats of agents no longer listed go, and the
    // selection is kept, restored from the preferences, or moved to the lead
    // or first agent, unless the user cleared it.
    void keepAgents(const AppInfo& info);
    // Selects the agent (or nothing) and loads its chat unless it is loaded
    // and fresh.
    void selectAndLoad(std::optional<QString> agentId);
    void addUnread(const QString& agentId);
    void removeUnread(const QString& agentId);
    void clearStale(const QString& agentId) { m_stale.remove(agentId); }

signals:
    void selectedIDChanged();
    void olderOnServerChanged();
    void unreadChanged();

private:
    QString selectedIDText() const { return m_selectedID.value_or(QString()); }
    QStringList olderOnServerList() const;
    QStringList unreadList() const;
    void setSelectedID(std::optional<QString> id);
    void setOlderOnServer(const QString& agentId, bool olderOnServer);
    void applyEarlierPage(const MessagePage& page, const QString& agentId);
    QCoro::Task<std::optional<OstrelError>> applyPageBefore(QString agentId, std::optional<qint64> before,
                                                            std::optional<qint64> since);
    static QCoro::Task<> fetchMessagesSince(QPointer<StoreChats> self, QString agentId,
                                            std::optional<qint64> since, qint64 token,
                                            std::shared_ptr<Completion> done);

    const StoreContext& m_context;
    QString m_scope;
    Chats m_chats;
    Loads m_loads;
    QSet<QString> m_stale;
    std::optional<QString> m_selectedID;
    QSet<QString> m_olderOnServer;
    QSet<QString> m_unread;
    qint64 m_loadsStarted = 0;
    bool m_selectionCleared = false;
};

// What follows a store's chats connects to it (common/Following.h).
StoreChats* signalSource(OstrelStore* store, void (StoreChats::*)());

} // namespace ostrel
