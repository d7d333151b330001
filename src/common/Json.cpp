#include "common/Json.h"

#include <algorithm>

#include <QJsonDocument>
#include <QJsonParseError>

namespace ostrel::json {

QString DecodeError::describe() const
{
    if (key.isEmpty())
        return message;
    return key + QStringLiteral(": ") + message;
}

DecodeError DecodeError::under(const QString& prefix) const
{
    DecodeError e = *this;
    if (key.isEmpty())
        e.key = prefix;
    else if (key.startsWith(u'['))
        e.key = prefix + key;
    else
        e.key = prefix + u'.' + key;
    return e;
}

QString typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a flag");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("text");
    case QJsonValue::Array: return QStringLiteral("a list");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

DecodeError wrongType(const char* expected, const QJsonValue& got)
{
    return DecodeError{{}, QStringLiteral("expected %1, found %2").arg(QLatin1StringView(expected), typeName(got))};
}

Decoded<qint64> Codec<qint64>::read(const QJsonValue& v)
{
    if (!v.isDouble())
        return wrongType("a whole number", v);
    // toInteger gives its fallback for a fraction or a number out of range;
    // asking with two different fallbacks tells that apart from a real 0 or 1.
    const qint64 a = v.toInteger(0);
    const qint64 b = v.toInteger(1);
    if (a != b)
        return DecodeError{{}, QStringLiteral("expected a whole number, found %1").arg(v.toDouble())};
    return a;
}

namespace {

DecodeError notValidJson(const QJsonParseError& error, qsizetype at)
{
    return DecodeError{{}, QStringLiteral("not valid JSON (%1 at byte %2)").arg(error.errorString()).arg(at)};
}

bool startsWithContainer(const QByteArray& bytes)
{
    for (char c : bytes) {
        if (c == '{' || c == '[')
            return true;
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return false;
}

} // namespace

Decoded<QJsonValue> parse(const QByteArray& bytes)
{
    QJsonParseError error{};
    // Nearly every reply and event is an object or an array, which
    // QJsonDocument reads as it is.
    if (startsWithContainer(bytes)) {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError)
            return notValidJson(error, std::clamp<qsizetype>(error.offset, 0, bytes.size()));
        if (doc.isObject())
            return QJsonValue(doc.object());
        return QJsonValue(doc.array());
    }
    // QJsonDocument only takes an object or an array at the top, so any
    // other text is read as the single element of an array. The closing
    // bracket makes anything after the value a syntax error, and a second
    // element shows in the count.
    QByteArray wrapped;
    wrapped.reserve(bytes.size() + 3);
    wrapped.append('[').append(bytes).append('\n').append(']');
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError)
        return notValidJson(error, std::clamp<qsizetype>(qsizetype(error.offset) - 1, 0, bytes.size()));
    const QJsonArray array = doc.array();
    if (array.size() != 1)
        return DecodeError{{}, array.isEmpty() ? QStringLiteral("not valid JSON (empty)")
                                               : QStringLiteral("not valid JSON (more than one value)")};
    return array.at(0);
}

QByteArray serialize(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    QByteArray inner = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return inner.mid(1, inner.size() - 2);
}

ObjectReader::ObjectReader(const QJsonValue& value)
{
    if (!value.isObject())
        m_error = wrongType("an object", value);
    else
        m_object = value.toObject();
}

bool ObjectReader::isAbsent(const QString& key) const
{
    const QJsonValue v = m_object.value(key);
    return v.isUndefined() || v.isNull();
}

void ObjectReader::fail(const QString& key, const QString& message)
{
    if (!m_error)
        m_error = DecodeError{key, message};
}

} // namespace ostrel::json
