#pragma once
// What a store needs of the objects around it that are built elsewhere: the
// settings save queue, the reader of the Workspace folder on this machine,
// the app's notifications and the maker of Workspace looks. The store holds
// each through the interface below; whoever makes the store supplies them and
// keeps them alive as long as the store. A store made without one does
// without it (see each interface).

#include <optional>

#include <QString>

namespace ostrel {

class OstrelStore;
struct EnvironmentMoment;
struct LookRequest;
struct ServerNotice;
struct ServerSettings;

// The queue that saves the user's settings changes one at a time. It learns
// every server value the store reads or is sent and shows the result through
// the store. Without one, a store shows every newer server value at once.
class SettingsQueue {
public:
    virtual ~SettingsQueue() = default;
    // Raises the number of reads and returns it: the read number of one refresh.
    virtual qint64 beginRead() = 0;
    // A server value; with a read number it is ignored unless newer than the
    // newest read already taken.
    virtual void receive(const ServerSettings& settings, std::optional<qint64> read) = 0;
    // The connection was renewed; a save in flight is reported as cut off.
    virtual void handleReconnect() = 0;
    // Ends the queue for good.
    virtual void close() = 0;
};

// Where the Workspace folder of a server on this machine lies, kept for one
// moment of the store. Without one, the store never knows the folder.
class HostedFolderSource {
public:
    virtual ~HostedFolderSource() = default;
    // Drops the kept answer.
    virtual void forgetAnswer() = 0;
    virtual bool hasAnswerFor(const EnvironmentMoment& moment) const = 0;
    // Asks again for the store's present moment, in the background.
    virtual void refresh() = 0;
};

// The app's local notifications and presence reports.
class StoreNotifications {
public:
    virtual ~StoreNotifications() = default;
    // Withdraws question notifications of agents that no longer ask.
    virtual void withdrawQuestions(OstrelStore& store) = 0;
    virtual void post(const ServerNotice& notice, OstrelStore& store) = 0;
    // Reports the user's presence now when the app is in use.
    virtual void pingPresence() = 0;
};

// Makes the pictures of the Workspace that agents ask for and sends them back.
class LookMaker {
public:
    virtual ~LookMaker() = default;
    virtual void start(const LookRequest& request) = 0;
    // Abandons the look with this id if it is still being made.
    virtual void cancel(const QString& id) = 0;
};

} // namespace ostrel
