/*
 * Turns the maps and strings a QML test writes into the value types the message views take,
 * keeping no state between calls. Messages go through the app's own JSON decoder, while agents and
 * actions are filled in field by field.
 */
#include "MessageFixture.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace ostrel;

Message MessageFixture::message(const QVariantMap& json) const
{
    QJsonObject object = QJsonObject::fromVariantMap(json);
    const QJsonObject defaults{
        {"id", "m"}, {"seq", 1}, {"agentId", "a1"}, {"role", "user"}, {"text", ""}, {"attachments", QJsonArray()},
        {"activity", QJsonArray()}, {"status", "done"}, {"createdAt", "2026-01-02T10:00:00Z"},
    };
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        // Presence decides, not the value: {"text": "Hi"} keeps its text and gains the other eight
        // fields, and a field given as null is not replaced.
        if (!object.contains(it.key()))
            object.insert(it.key(), it.value());
    }
    auto decoded = Message::fromJson(object);
    if (!decoded) {
        qWarning("fixture message does not decode");
        return {};
    }
    return *decoded;
}

Agent MessageFixture::agent(const QString& id, const QString& name, const QString& color) const
{
    Agent a;
    a.id = id;
    a.name = name;
    a.color = color;
    return a;
}




RowActions MessageFixture::actions(const QVariantMap& map) const
{
    RowActions a;
    // A key left out reads as false, or as an empty question.
    a.retry = map.value(QStringLiteral("retry")).toBool();
    a.resend = map.value(QStringLiteral("resend")).toBool();
    a.cancel = map.value(QStringLiteral("cancel")).toBool();
    a.cancelQuestion = map.value(QStringLiteral("cancelQuestion")).toString();
    a.edit = map.value(QStringLiteral("edit")).toBool();
    a.sendNow = map.value(QStringLiteral("sendNow")).toBool();
    a.reply = map.value(QStringLiteral("reply")).toBool();
    return a;
}

