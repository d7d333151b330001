#pragma once
// The update feed of development builds, kept on this device only.
//
// The bearer token never goes into the preference files: the preference
// "ostrel.devFeed" holds {"url": ...} and the token lives in the secret store
// under the same name. A feed counts as stored only when both are there.
// Loading and saving are tasks because the secret store answers later; the
// caller (the app updater) reads and writes the preference itself.

#include <memory>
#include <optional>

#include <QJsonValue>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include "platform/SecretStore.h"

namespace ostrel {

struct DevFeed {
    Q_GADGET
    QML_VALUE_TYPE(devFeed)
    Q_PROPERTY(QString url MEMBER url)
public:
    QString url;
    QString token; // sent as "Authorization: Bearer <token>"; never shown or printed

    static const QString preferenceKey; // "ostrel.devFeed"; also the secret's name

    bool operator==(const DevFeed&) const = default;
};

// The stored feed: `stored` is the preference's value (undefined when the key
// is missing). Anything that does not read as {"url": text}, a missing token
// or a secret store that does not answer gives none.
QCoro::Task<std::optional<DevFeed>> loadDevFeed(QJsonValue stored, std::shared_ptr<SecretStore> secrets);

// Saves the token of `feed` (or removes it when there is no feed) and gives
// the preference value to write: {"url": ...}, or undefined to remove the
// key. On failure nothing was saved and the preference must stay as it is.
QCoro::Task<SecretResult<QJsonValue>> saveDevFeed(std::optional<DevFeed> feed, std::shared_ptr<SecretStore> secrets);

} // namespace ostrel
