#pragma once
// The broker's request handler: reads one request from the app, relays admin
// operations to the server, reports its status, and runs owner-confirmed
// authorisations (prepare, confirm, then commit or abandon). It keeps no
// state per connection; only one authorisation may be open at a time.
//
// Made by main with the server child and the owner check, which must outlive
// it. Main thread only; replies may come later through the event loop.

#include <functional>

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

#include "broker/OwnerCheck.h"
#include "broker/ServerChild.h"

namespace ostrel {

class Broker {
public:
    using Reply = std::function<void(QByteArray)>;

    // The admin operations the app may have relayed.
    static const QStringList passedOperations;

    Broker(ServerChild& server, OwnerCheck& owner);

    // Answers one request with the bytes of one compact JSON reply, keys
    // sorted: {"ok":true,"result":…} or {"ok":false,"error":…[,"canceled":true]}.
    // `reply` is called exactly once, possibly before this returns.
    void handle(const QByteArray& request, const Caller& caller, Reply reply);

    // The reply bytes for a failure, for requests refused before handle().
    static QByteArray failureReply(const BrokerFailure& failure);

private:
    using Done = ServerChild::Callback;

    void respond(const QByteArray& request, const Caller& caller, Done done);
    void status(Done done);
    void authorize(const QJsonObject& action, const Caller& caller, Done done);
    static QByteArray encode(const ServerChild::Outcome& outcome);

    ServerChild& m_server;
    OwnerCheck& m_owner;
    bool m_confirming = false;
};

} // namespace ostrel
