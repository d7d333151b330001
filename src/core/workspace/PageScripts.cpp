/*
 * Loads scripts from the resources and writes values as JSON text for use inside JavaScript.
 */
#include "workspace/PageScripts.h"

#include <QFile>
#include <QJsonDocument>

namespace ostrel {

QString PageScripts::read(QStringView name)
{
    QFile file(QStringLiteral(":/ostrel/scripts/") + name.toString());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

QString PageScripts::call(const QString& function, const QJsonArray& arguments)
{
    const QByteArray json = QJsonDocument(arguments).toJson(QJsonDocument::Compact);
    // The array's brackets become the call's parentheses.
    return function + u'(' + QString::fromUtf8(json.mid(1, json.size() - 2)) + u')';
}

QString PageScripts::literal(const QJsonValue& value)
{
    // A JSON document takes only an array or object at its root, so a single value is wrapped and
    // the brackets cut off again.
    const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

} // namespace ostrel
