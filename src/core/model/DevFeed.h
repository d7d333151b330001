#pragma once
// The update feed of development builds, kept on this device only.
//
// It carries a bearer token, so it is kept whole in the secret store as
// {"url": ..., "token": ...} under the name "ostrel.devFeed"; a feed found in
// the preference of that name is moved there. Loading and saving it are in
// settings/DevFeedStorage.h.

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

    static const QString preferenceKey; // "ostrel.devFeed": the secret's name, and the old preference

    bool operator==(const DevFeed&) const = default;
};

} // namespace ostrel
