#pragma once
// A file attached to a message, or carried by a card or media part. Plain
// value, copied freely; decoded from the server's JSON and written back in
// the same form.

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "common/Json.h"

namespace ostrel {

struct FileAttachment {
    Q_GADGET
    QML_VALUE_TYPE(fileAttachment)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(qint64 size MEMBER size)
    Q_PROPERTY(std::optional<bool> removed MEMBER removed)

public:
    QString id;   // the download address is built from it
    QString name; // shown to the user
    QString type; // MIME type, compared exactly with the media sets
    qint64 size = 0;
    std::optional<bool> removed; // true once the server dropped the contents to save space

    static json::Decoded<FileAttachment> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const FileAttachment&) const = default;
};

} // namespace ostrel
