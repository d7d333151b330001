#pragma once
// What the message view tests build their rows from: messages and agents
// decoded from the same JSON the server sends, and the folder under the build
// tree where screenshots go.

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
    Q_INVOKABLE QList<ostrel::Agent> agents(const QVariantList& list) const;
    // The actions a chat offers, from {retry, resend, cancel, cancelQuestion, edit, sendNow, reply}.
    Q_INVOKABLE ostrel::RowActions actions(const QVariantMap& map) const;
    // The path of a screenshot named `name` in the build tree.
    Q_INVOKABLE QString screenshotPath(const QString& name) const;
    Q_INVOKABLE qint64 fileSize(const QString& path) const;
    // The text on the clipboard.
    Q_INVOKABLE QString clipboardText() const;
};
