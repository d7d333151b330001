#pragma once
// One named secret the server keeps for its agents, and the rules of the
// secrets page for names. The secret's value is never part of the record:
// the server does not send it back. Plain value, strict decoding; any thread.

#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "common/Json.h"
#include "model/TimeTexts.h"

namespace ostrel {

// Identified by `name`.
struct SecretInfo {
    Q_GADGET
    QML_VALUE_TYPE(secretInfo)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(std::optional<QString> description MEMBER description)
    Q_PROPERTY(std::optional<QString> savedBy MEMBER savedBy)
    Q_PROPERTY(std::optional<bool> shared MEMBER shared)
    Q_PROPERTY(QString updatedAt MEMBER updatedAt)
public:
    QString name;
    std::optional<QString> description;
    std::optional<QString> savedBy; // none: the user added it in the app
    std::optional<bool> shared;     // with savedBy: true when that party shared it
    QString updatedAt;              // ISO-8601

    static json::Decoded<SecretInfo> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const SecretInfo&) const = default;

    // "Added by you · 5 min ago", "Shared by Codex · Yesterday 2:07 PM",
    // "Asked for by Claude"; the time is left out when `updatedAt` does not read.
    QString originText(const QDateTime& now, const CalendarSettings& calendar) const;

    // What the name field holds after the user typed `typed`: upper-cased,
    // and every character but A-Z, 0-9 and "_" turned into "_" (one "_" per
    // user-perceived character). Nothing is trimmed or cut.
    static QString normalizeName(const QString& typed);
    // A capital letter, then 1 to 63 capitals, digits or "_".
    static bool isValidName(const QString& name);
};

} // namespace ostrel
