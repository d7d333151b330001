#pragma once
// The addresses at which a server answers the user's other devices, and
// what a Tailscale network offers it. Plain values, strict, no defaults;
// encoding leaves out optional values that are none. Any thread.

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "common/Json.h"

namespace ostrel {

struct TailscaleInfo {
    Q_GADGET
    QML_VALUE_TYPE(tailscaleInfo)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString publicUrl MEMBER publicUrl)
    Q_PROPERTY(QString workspacePublicUrl MEMBER workspacePublicUrl)
    Q_PROPERTY(QList<QString> commands MEMBER commands)
    Q_PROPERTY(bool forwarded MEMBER forwarded)
public:
    QString name; // the computer's name on the network
    QString publicUrl;
    QString workspacePublicUrl;
    QList<QString> commands; // run once in a terminal so the addresses are passed on
    bool forwarded = false;  // both addresses are already passed on

    static json::Decoded<TailscaleInfo> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const TailscaleInfo&) const = default;
};

struct NetworkInfo {
    Q_GADGET
    QML_VALUE_TYPE(networkInfo)
    Q_PROPERTY(std::optional<QString> publicUrl MEMBER publicUrl)
    Q_PROPERTY(std::optional<QString> workspacePublicUrl MEMBER workspacePublicUrl)
    Q_PROPERTY(bool fixed MEMBER fixed)
    Q_PROPERTY(std::optional<ostrel::TailscaleInfo> tailscale MEMBER tailscale)
public:
    std::optional<QString> publicUrl; // none while the server answers only on its own computer
    std::optional<QString> workspacePublicUrl;
    bool fixed = false; // set where the server is started; the app cannot change them
    std::optional<TailscaleInfo> tailscale;

    static json::Decoded<NetworkInfo> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const NetworkInfo&) const = default;
};

} // namespace ostrel
