#pragma once
// A finished pairing, kept with a saved environment: which server instance
// this device paired with, the id of the device key it signs with, the device
// id the server gave it, and the server address the pairing code named.

#include <QJsonObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "common/Json.h"

namespace ostrel {

struct DevicePairing {
    Q_GADGET
    QML_VALUE_TYPE(devicePairing)
    Q_PROPERTY(QString instanceID MEMBER instanceID)
    Q_PROPERTY(QString keyID MEMBER keyID)
    Q_PROPERTY(QString deviceID MEMBER deviceID)
    Q_PROPERTY(QString origin MEMBER origin)

public:
    QString instanceID;
    QString keyID;
    QString deviceID;
    QString origin;

    static json::Decoded<DevicePairing> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const DevicePairing&) const = default;
};

} // namespace ostrel
