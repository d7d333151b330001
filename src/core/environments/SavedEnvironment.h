#pragma once
// SavedEnvironment: one server the user keeps (its id, the name shown for it,
// its base address and, when this device signed in to it as a paired
// device, the pairing). EnvironmentSelection: which one is selected, and a
// visit counter that tells two visits of the same environment apart.
//
// The saved list is a JSON array of SavedEnvironment objects; ids are written
// as upper-case UUID text and read in either case.

#include <optional>

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include "common/Json.h"
#include "model/DevicePairing.h"

namespace ostrel {

struct SavedEnvironment {
    Q_GADGET
    QML_VALUE_TYPE(savedEnvironment)
    Q_PROPERTY(QUuid id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QUrl url MEMBER url)
    Q_PROPERTY(std::optional<ostrel::DevicePairing> pairing MEMBER pairing)

public:
    QUuid id;
    QString name;
    QUrl url;
    std::optional<DevicePairing> pairing;

    static json::Decoded<SavedEnvironment> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const SavedEnvironment&) const = default;
};

struct EnvironmentSelection {
    std::optional<QUuid> id;
    qint64 visit = 0;

    // The one way to change `id`: a different id raises `visit` by one; the
    // same id changes nothing. Returns whether it changed.
    bool setId(std::optional<QUuid> next);
    bool operator==(const EnvironmentSelection&) const = default;
};

// The canonical text of an id: 36 characters, hyphens, upper case.
QString uuidText(const QUuid& id);
// Reads canonical UUID text in either case; none for anything else (braces,
// missing hyphens, stray characters).
std::optional<QUuid> parseUuidText(QStringView text);

} // namespace ostrel
