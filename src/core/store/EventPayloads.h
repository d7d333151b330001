#pragma once
// The payloads of the server events that only the store's dispatcher reads.
// Events that carry a whole shared record (a message, an agent, settings,
// status records) decode that record instead.
//
// Plain values, decoded strictly: a missing or mistyped key fails the event,
// and the dispatcher then drops it.

#include <optional>

#include <QJsonValue>
#include <QList>
#include <QString>

#include "common/Json.h"
#include "model/Message.h"
#include "model/Parts.h"

namespace ostrel {

// "agent.remove"
struct AgentRef {
    QString id;

    static json::Decoded<AgentRef> fromJson(const QJsonValue& value);
    bool operator==(const AgentRef&) const = default;
};

// "agents.order"
struct Order {
    QList<QString> ids;

    static json::Decoded<Order> fromJson(const QJsonValue& value);
    bool operator==(const Order&) const = default;
};

// "lead": an absent or null id means there is no lead agent.
struct Lead {
    std::optional<QString> leadAgentId;

    static json::Decoded<Lead> fromJson(const QJsonValue& value);
    bool operator==(const Lead&) const = default;
};

// "message.delta": text to append to a streaming reply.
struct Delta {
    QString id; // message id
    QString agentId;
    QString delta;

    static json::Decoded<Delta> fromJson(const QJsonValue& value);
    bool operator==(const Delta&) const = default;
};

// "message.activity"
struct Step {
    QString id;
    QString agentId;
    Activity activity;

    static json::Decoded<Step> fromJson(const QJsonValue& value);
    bool operator==(const Step&) const = default;
};

// "message.part"
struct PartChange {
    QString id;
    QString agentId;
    PlacedPart part;

    static json::Decoded<PartChange> fromJson(const QJsonValue& value);
    bool operator==(const PartChange&) const = default;
};

// "message.remove"
struct Removed {
    QString id;
    QString agentId;

    static json::Decoded<Removed> fromJson(const QJsonValue& value);
    bool operator==(const Removed&) const = default;
};

// "chat.cleared"
struct Cleared {
    QString agentId;

    static json::Decoded<Cleared> fromJson(const QJsonValue& value);
    bool operator==(const Cleared&) const = default;
};

// "workspace.look.end"
struct Ended {
    QString id; // the look's id

    static json::Decoded<Ended> fromJson(const QJsonValue& value);
    bool operator==(const Ended&) const = default;
};

} // namespace ostrel
