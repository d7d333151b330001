#pragma once
// A server's request for a picture of the Workspace (a "look"), as the
// "workspace.look" event carries it.

#include <optional>

#include <QJsonValue>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "common/Json.h"

namespace ostrel {

struct LookRequest {
    Q_GADGET
    QML_VALUE_TYPE(lookRequest)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString start MEMBER start)
    Q_PROPERTY(std::optional<QString> path MEMBER path)
    Q_PROPERTY(std::optional<QString> space MEMBER space)
    Q_PROPERTY(std::optional<qint64> width MEMBER width)
    Q_PROPERTY(std::optional<qint64> height MEMBER height)

public:
    QString id;
    QString start;
    std::optional<QString> path;
    std::optional<QString> space;
    std::optional<qint64> width;
    std::optional<qint64> height;

    static json::Decoded<LookRequest> fromJson(const QJsonValue& value);
    bool operator==(const LookRequest&) const = default;
};

} // namespace ostrel
