#include "MessageFixture.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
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

QList<Agent> MessageFixture::agents(const QVariantList& list) const
{
    QList<Agent> out;
    for (const QVariant& v : list)
        out.append(v.value<Agent>());
    return out;
}

QString MessageFixture::screenshotPath(const QString& name) const
{
    QDir().mkpath(QStringLiteral(OSTREL_SCREENSHOT_DIR));
    return QStringLiteral(OSTREL_SCREENSHOT_DIR "/") + name;
}

QString MessageFixture::clipboardText() const
{
    return QGuiApplication::clipboard()->text();
}

RowActions MessageFixture::actions(const QVariantMap& map) const
{
    RowActions a;
    a.retry = map.value(QStringLiteral("retry")).toBool();
    a.resend = map.value(QStringLiteral("resend")).toBool();
    a.cancel = map.value(QStringLiteral("cancel")).toBool();
    a.cancelQuestion = map.value(QStringLiteral("cancelQuestion")).toString();
    a.edit = map.value(QStringLiteral("edit")).toBool();
    a.sendNow = map.value(QStringLiteral("sendNow")).toBool();
    a.reply = map.value(QStringLiteral("reply")).toBool();
    return a;
}

qint64 MessageFixture::fileSize(const QString& path) const
{
    return QFileInfo(path).size();
}
