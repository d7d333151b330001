#pragma once
// HostedFolder: where the server on this computer keeps its Workspace, as
// that server names it through the broker: the instance that answered, the
// address it answers at, the folder's absolute path and the computer's name.
//
// The app never encodes it. `matches` says whether an answer may be believed
// for the address a store is connected to; an answer that does not match is
// never shown.

#include <optional>

#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "common/Json.h"

namespace ostrel {

struct HostedFolder {
    Q_GADGET
    QML_VALUE_TYPE(hostedFolder)
    Q_PROPERTY(QString instanceId MEMBER instanceId)
    Q_PROPERTY(std::optional<QString> origin MEMBER origin)
    Q_PROPERTY(QString folder MEMBER folder)
    Q_PROPERTY(QString mac MEMBER mac)

public:
    QString instanceId;
    std::optional<QString> origin; // e.g. "http://127.0.0.1:8800", no trailing "/"
    QString folder;
    QString mac;

    static json::Decoded<HostedFolder> fromJson(const QJsonValue& value);
    bool operator==(const HostedFolder&) const = default;

    // An address spelled exactly "http://127.0.0.1:<port>" (one trailing "/"
    // allowed): no other loopback name, no https, no path, query or user.
    static bool isLoopback(const std::optional<QUrl>& url);
    // This answer belongs to `url` and names a usable absolute folder.
    bool matches(const std::optional<QUrl>& url) const;
};

} // namespace ostrel
