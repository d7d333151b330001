#pragma once
// A message on its way to the server, or one the server did not take.
//
// Plain value, made by the composer's send operations of the store. While a
// delivery runs it lives only in that delivery; a failed one goes back into
// the agent's composer or waits in the store's unsent list with `error` set
// until the user sends it again or puts it back into the composer.

#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include "model/Message.h"
#include "store/PendingFile.h"

namespace ostrel {

struct UnsentMessage {
    Q_GADGET
    QML_VALUE_TYPE(unsentMessage)
    Q_PROPERTY(QUuid id MEMBER id)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(std::optional<ostrel::Quote> quote MEMBER quote)
    Q_PROPERTY(QList<ostrel::PendingFile> files MEMBER files)
    Q_PROPERTY(bool queue MEMBER queue)
    Q_PROPERTY(std::optional<QString> error MEMBER error)

public:
    QUuid id;                   // identity inside the app; not sent
    QString text;               // trimmed, with the composer's bullets as typed
    std::optional<Quote> quote; // what the message replies to
    QList<PendingFile> files;   // from the composer, every one uploaded
    bool queue = false;         // sent as "queue for later"
    std::optional<QString> error; // why it was not sent; none while sending

    // A new message with an id of its own and no error.
    static UnsentMessage compose(QString text, std::optional<Quote> quote, QList<PendingFile> files, bool queue);

    // The server ids of the uploaded files, in order.
    QList<QString> attachmentIds() const;

    bool operator==(const UnsentMessage&) const = default;
};

} // namespace ostrel
