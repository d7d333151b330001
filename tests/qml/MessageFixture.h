#pragma once
// What the message view tests build their rows from: messages decoded from
// the same JSON the server sends, agents, and the actions a chat offers.

#include <QObject>
#include <QVariantMap>

#include "model/Agent.h"
#include "message/MessageRowLayout.h"
#include "model/Message.h"

class MessageFixture : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // A message from its JSON; fields left out take the values a plain
    // finished user message has.
    Q_INVOKABLE ostrel::Message message(const QVariantMap& json) const;
    Q_INVOKABLE ostrel::Agent agent(const QString& id, const QString& name, const QString& color) const;
    // The actions a chat offers, from {retry, resend, cancel, cancelQuestion, edit, sendNow, reply}.
    Q_INVOKABLE ostrel::RowActions actions(const QVariantMap& map) const;
};
