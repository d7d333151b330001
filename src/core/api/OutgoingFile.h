#pragma once
// A file to attach to the next message, as the chat's drop target and the
// composer make it: its name, media type and whole content.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

struct OutgoingFile {
    Q_GADGET
    QML_VALUE_TYPE(outgoingFile)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QByteArray data MEMBER data)

public:
    QString name;
    QString type;
    QByteArray data;

    bool operator==(const OutgoingFile&) const = default;
};

} // namespace ostrel
