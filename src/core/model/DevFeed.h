#pragma once
// The update feed of development builds, kept on this device only.
//
// The bearer token never goes into the preference files: the preference
// "ostrel.devFeed" holds {"url": ...} and the token lives in the secret store
// under the same name. A feed counts as stored only when both are there.
// Loading and saving it are in settings/DevFeedStorage.h.

#include <QJsonValue>
#include <QString>
#include <QtQml/qqmlregistration.h>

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

} // namespace ostrel
