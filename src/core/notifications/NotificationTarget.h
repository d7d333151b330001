#pragma once
// The environment and agent that a posted notification names, read back from
// its user info when the user clicks it.

#include <optional>

#include <QString>
#include <QUuid>
#include <QVariantMap>

namespace ostrel {

struct NotificationTarget {
    std::optional<QUuid> environmentID;
    std::optional<QString> agentID; // never the empty text

    // {"ostrel": {"env": <id>, "agent": <id or "">, "kind": <kind>}}.
    static QVariantMap userInfo(const QUuid& environment, const QString& agent, const QString& kind);
    // Anything that is not that shape gives a target naming nothing.
    static NotificationTarget parse(const QVariantMap& userInfo);

    bool operator==(const NotificationTarget&) const = default;
};

} // namespace ostrel
