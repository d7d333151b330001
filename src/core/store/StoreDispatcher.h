#pragma once
// StoreDispatcher: what one store's event loop applies. Each opening of the
// event stream begins a new connection, the snapshot read after it is applied
// as a whole, and every event of the connection goes through the event table
// to the store, its server state and its chats; chat events pass the sequence
// gate first, which drops what a chat has already shown, and are recorded for
// a load of that chat in flight. Tests drive it directly; the store's loop is
// its only other caller.
//
// Owned by the store, main thread only. Streamed events come many times a
// second: the path from an event to the chat's model makes no copies of the
// message list and looks each chat up once.

#include <optional>

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include "model/Message.h"
#include "model/ServerState.h"
#include "store/ChatLoad.h"
#include "store/MessageListModel.h"
#include "store/StoreChats.h"

namespace ostrel {

class OstrelStore;
class StoreServer;
struct ServerEvent;

class StoreDispatcher {
public:
    StoreDispatcher(OstrelStore& store, StoreServer& server, StoreChats& chats);

    // A new opening of the stream: resets the per-connection state and gives
    // the new connection number.
    qint64 handleStreamOpen();
    // The server no longer knows this device: ends the loop and empties the store.
    void goUnpaired();
    // Reads the snapshot, the selected chat, Health and push again. With a
    // connection number, answers that arrive after a newer connection opened
    // are dropped; none means the present connection.
    QCoro::Task<> refreshAfterOpen(std::optional<qint64> connection = std::nullopt);
    // A snapshot; `read` is its read number for the settings queue.
    void applyState(const AppInfo& info, std::optional<qint64> read);

    // Decodes and applies one event of the current connection. Unknown names
    // and payloads that do not decode change nothing.
    void handleEvent(const ServerEvent& event);
    // The sequence gate of chat events: whether an event with this id may
    // change the agent's chat. Moves the gate for a chat held or loading.
    bool acceptEvent(std::optional<qint64> eventId, const QString& agentId);
    // Makes the agent's thread from a freshly read page (StoreChats::mergePage).
    void mergePage(const QString& agentId, const MessagePage& page, std::optional<qint64> since,
                   const RecordedChanges& changes);
    void applyAgentOrder(const QList<QString>& ids);
    // The part the server returned for an answered prompt of a message.
    void applyAnsweredPart(const QString& agentId, const QString& messageId, const QString& promptId,
                           const PlacedPart& returned);

private:
    void onAgentUpsert(const ServerEvent& event);
    void onAgentRemove(const ServerEvent& event);
    void onMessageUpsert(const ServerEvent& event);
    void onMessageRemove(const ServerEvent& event);
    void onChatCleared(const ServerEvent& event);
    void onWorkspaceLook(const ServerEvent& event);
    void withdrawQuestions();
    // The edits of streamed message events, each through the sequence gate
    // with the event's id `at`.
    void putMessage(const Message& message, std::optional<qint64> at);
    void appendDelta(const QString& agentId, const QString& messageId, const QString& text, std::optional<qint64> at);
    void applyActivity(const QString& agentId, const QString& messageId, const Activity& activity,
                       std::optional<qint64> at);
    void applyPart(const QString& agentId, const QString& messageId, const PlacedPart& part, std::optional<qint64> at);

    void recordChange(const QString& agentId, const QString& messageId, std::optional<qint64> at, Change change);
    // The five message changes share this: through the sequence gate, edit
    // the newest row with the id, if the thread holds it, and record the same
    // edit for a load in flight. No event id passes the gate.
    // `edit` is a callable on Message&; only a load in flight keeps a copy.
    template <class Edit>
    void editMessage(const QString& agentId, const QString& messageId, std::optional<qint64> at, Edit edit,
                     MessageListModel::Edited what);
    // The gate itself; `tracked` says whether the chat is held or loading,
    // the only case in which the gate moves.
    bool passGate(std::optional<qint64> eventId, const QString& agentId, StoreChats::Chats::iterator chat,
                  bool tracked);

    OstrelStore& m_store;
    StoreServer& m_server;
    StoreChats& m_chats;
};

} // namespace ostrel
