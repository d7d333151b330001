#pragma once
// How the server sends notifications to the user's iPhones and iPads, and
// the outcome of a test notification. Plain values, strict, no defaults;
// encoding leaves out optional values that are none. Any thread.

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "common/Json.h"

namespace ostrel {

// The identity of the server's push signing key; the key itself never
// leaves the server.
struct PushKey {
    Q_GADGET
    QML_VALUE_TYPE(pushKey)
    Q_PROPERTY(QString keyId MEMBER keyId)
    Q_PROPERTY(QString teamId MEMBER teamId)
public:
    QString keyId;
    QString teamId;

    static json::Decoded<PushKey> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const PushKey&) const = default;
};

// A device that receives notifications; identified by `id`.
struct PushDevice {
    Q_GADGET
    QML_VALUE_TYPE(pushDevice)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString lastSeen MEMBER lastSeen)
public:
    QString id;
    QString name;
    QString lastSeen; // ISO-8601

    static json::Decoded<PushDevice> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const PushDevice&) const = default;
};

struct PushStatus {
    Q_GADGET
    QML_VALUE_TYPE(pushStatus)
    Q_PROPERTY(std::optional<ostrel::PushKey> key MEMBER key)
    Q_PROPERTY(bool previews MEMBER previews)
    Q_PROPERTY(QList<ostrel::PushDevice> devices MEMBER devices)
    Q_PROPERTY(std::optional<QString> lastError MEMBER lastError)
public:
    using Key = PushKey;

    std::optional<Key> key; // none: the server sends no notifications to devices
    bool previews = false;  // notifications carry the first words of a reply
    QList<PushDevice> devices;
    std::optional<QString> lastError;

    static json::Decoded<PushStatus> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const PushStatus&) const = default;
};

// The outcome of a test notification for one device.
struct PushResult {
    Q_GADGET
    QML_VALUE_TYPE(pushResult)
    Q_PROPERTY(QString device MEMBER device)
    Q_PROPERTY(bool ok MEMBER ok)
    Q_PROPERTY(QString detail MEMBER detail)
public:
    QString device;
    bool ok = false;
    QString detail; // the push service's answer or the failure text

    static json::Decoded<PushResult> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const PushResult&) const = default;
};

} // namespace ostrel
