#pragma once
// Reading and writing the JSON the server and the broker exchange.
//
// Every record decodes through `Codec<T>`: text, 64-bit whole integers,
// true/false flags, doubles, lists, maps, optionals, enumerations listed in an
// `EnumTable<E>`, and records with `static Decoded<T> fromJson(const QJsonValue&)`
// (and `QJsonObject toJson() const` for records that are written).
//
// Inside `fromJson` a record reads its keys with an `ObjectReader`:
//   required   missing, null or the wrong type fails the record
//   optional   missing or null gives none; the wrong type fails
//   defaulted  missing or null gives the fallback; the wrong type fails
//   tolerant   anything that does not read gives none (or the fallback)
//   lenient    a list whose broken elements are dropped; a value that is not
//              a list, missing or null gives the empty list
// The first failure wins and names the key path that failed, for example
// "messages[2].attachments[0].name". Plain functions, no state, any thread.

#include <array>
#include <concepts>
#include <optional>
#include <string_view>
#include <utility>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include "common/Result.h"

namespace ostrel::json {

struct DecodeError {
    QString key;     // path of the value that failed; empty for the value itself
    QString message; // what was wrong with it

    // "key: message", or the message alone when the value itself failed.
    QString describe() const;
    bool operator==(const DecodeError&) const = default;

    // The same error seen one level up, under `prefix` (a key or "[n]").
    DecodeError under(const QString& prefix) const;
};

template <class T>
using Decoded = Result<T, DecodeError>;

// Parses any JSON text, including a bare scalar at the top ("3", "\"ok\"", "null").
Decoded<QJsonValue> parse(const QByteArray& bytes);

// Writes a value as compact JSON text; scalars are written bare.
QByteArray serialize(const QJsonValue& value);

QString typeName(const QJsonValue& value);

// ---- enumerations ---------------------------------------------------------
//
// Specialise with the raw texts of an enumeration:
//   template <> struct EnumTable<MessageRole> {
//       static constexpr std::array entries{
//           std::pair{MessageRole::user, std::string_view("user")}, ...};
//   };
template <class E>
struct EnumTable;

template <class E>
concept TabledEnum = std::is_enum_v<E> && requires { EnumTable<E>::entries; };

template <TabledEnum E>
QString enumText(E value)
{
    for (const auto& [v, text] : EnumTable<E>::entries) {
        if (v == value)
            return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    return {};
}

template <TabledEnum E>
std::optional<E> enumFromText(QStringView text)
{
    for (const auto& [v, raw] : EnumTable<E>::entries) {
        if (text == QLatin1StringView(raw.data(), qsizetype(raw.size())))
            return v;
    }
    return std::nullopt;
}

// ---- codecs ---------------------------------------------------------------

template <class T>
struct Codec;

template <class T>
concept Decodable = requires(const QJsonValue& v) {
    { Codec<T>::read(v) } -> std::same_as<Decoded<T>>;
};

template <class T>
concept Encodable = requires(const T& t) {
    { Codec<T>::write(t) } -> std::convertible_to<QJsonValue>;
};

template <class T>
concept RecordType = requires(const QJsonValue& v) {
    { T::fromJson(v) } -> std::same_as<Decoded<T>>;
};

DecodeError wrongType(const char* expected, const QJsonValue& got);

template <>
struct Codec<QString> {
    static Decoded<QString> read(const QJsonValue& v)
    {
        if (!v.isString())
            return wrongType("text", v);
        return v.toString();
    }
    static QJsonValue write(const QString& s) { return s; }
};

template <>
struct Codec<qint64> {
    static Decoded<qint64> read(const QJsonValue& v);
    static QJsonValue write(qint64 n) { return n; }
};

template <>
struct Codec<double> {
    static Decoded<double> read(const QJsonValue& v)
    {
        if (!v.isDouble())
            return wrongType("a number", v);
        return v.toDouble();
    }
    static QJsonValue write(double d) { return d; }
};

template <>
struct Codec<bool> {
    static Decoded<bool> read(const QJsonValue& v)
    {
        if (!v.isBool())
            return wrongType("true or false", v);
        return v.toBool();
    }
    static QJsonValue write(bool b) { return b; }
};

// Any JSON value, kept as it came.
template <>
struct Codec<QJsonValue> {
    static Decoded<QJsonValue> read(const QJsonValue& v) { return v; }
    static QJsonValue write(const QJsonValue& v) { return v; }
};

template <>
struct Codec<QJsonObject> {
    static Decoded<QJsonObject> read(const QJsonValue& v)
    {
        if (!v.isObject())
            return wrongType("an object", v);
        return v.toObject();
    }
    static QJsonValue write(const QJsonObject& o) { return o; }
};

template <TabledEnum E>
struct Codec<E> {
    static Decoded<E> read(const QJsonValue& v)
    {
        if (!v.isString())
            return wrongType("text", v);
        if (auto e = enumFromText<E>(v.toString()))
            return *e;
        return DecodeError{{}, QStringLiteral("unknown value \"%1\"").arg(v.toString())};
    }
    static QJsonValue write(E e) { return enumText(e); }
};

template <RecordType T>
struct Codec<T> {
    static Decoded<T> read(const QJsonValue& v) { return T::fromJson(v); }
    static QJsonValue write(const T& t)
        requires requires { t.toJson(); }
    {
        return t.toJson();
    }
};

template <Decodable T>
struct Codec<std::optional<T>> {
    static Decoded<std::optional<T>> read(const QJsonValue& v)
    {
        if (v.isNull() || v.isUndefined())
            return std::optional<T>{};
        auto r = Codec<T>::read(v);
        if (!r)
            return r.error();
        return std::optional<T>(std::move(r).value());
    }
    static QJsonValue write(const std::optional<T>& o)
        requires Encodable<T>
    {
        return o ? QJsonValue(Codec<T>::write(*o)) : QJsonValue(QJsonValue::Null);
    }
};

template <Decodable T>
struct Codec<QList<T>> {
    static Decoded<QList<T>> read(const QJsonValue& v)
    {
        if (!v.isArray())
            return wrongType("a list", v);
        const QJsonArray array = v.toArray();
        QList<T> out;
        out.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            auto r = Codec<T>::read(array.at(i));
            if (!r)
                return r.error().under(QStringLiteral("[%1]").arg(i));
            out.append(std::move(r).value());
        }
        return out;
    }
    static QJsonValue write(const QList<T>& list)
        requires Encodable<T>
    {
        QJsonArray array;
        for (const T& t : list)
            array.append(Codec<T>::write(t));
        return array;
    }
};

template <Decodable T>
struct Codec<QMap<QString, T>> {
    static Decoded<QMap<QString, T>> read(const QJsonValue& v)
    {
        if (!v.isObject())
            return wrongType("an object", v);
        const QJsonObject object = v.toObject();
        QMap<QString, T> out;
        for (auto it = object.begin(); it != object.end(); ++it) {
            auto r = Codec<T>::read(it.value());
            if (!r)
                return r.error().under(it.key());
            out.insert(it.key(), std::move(r).value());
        }
        return out;
    }
    static QJsonValue write(const QMap<QString, T>& map)
        requires Encodable<T>
    {
        QJsonObject object;
        for (auto it = map.begin(); it != map.end(); ++it)
            object.insert(it.key(), Codec<T>::write(it.value()));
        return object;
    }
};

// A list read leniently: the elements that decode, in order; the others are
// stepped over and their errors dropped. The value itself must be a list.
template <Decodable T>
struct Lenient {
    QList<T> items;

    static Decoded<Lenient> fromJson(const QJsonValue& v)
    {
        if (!v.isArray())
            return wrongType("a list", v);
        Lenient out;
        const QJsonArray array = v.toArray();
        for (const QJsonValue& element : array) {
            auto r = Codec<T>::read(element);
            if (r)
                out.items.append(std::move(r).value());
        }
        return out;
    }
    bool operator==(const Lenient&) const = default;
};

template <Decodable T>
Decoded<T> read(const QJsonValue& v)
{
    return Codec<T>::read(v);
}

// Parses bytes and decodes them as T.
template <Decodable T>
Decoded<T> decode(const QByteArray& bytes)
{
    auto parsed = parse(bytes);
    if (!parsed)
        return parsed.error();
    return Codec<T>::read(*parsed);
}

template <Encodable T>
QJsonValue write(const T& t)
{
    return Codec<T>::write(t);
}

// ---- reading the keys of one object -------------------------------------

class ObjectReader {
public:
    // A value that is not an object fails at once.
    explicit ObjectReader(const QJsonValue& value);

    bool failed() const { return m_error.has_value(); }
    const DecodeError& error() const { return *m_error; }
    const QJsonObject& object() const { return m_object; }
    bool has(const QString& key) const { return m_object.contains(key); }
    // True when the key is missing or null.
    bool isAbsent(const QString& key) const;

    // Records a failure at `key` unless an earlier one already stands.
    void fail(const QString& key, const QString& message);

    template <Decodable T>
    void required(const QString& key, T& out)
    {
        if (failed())
            return;
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined()) {
            fail(key, QStringLiteral("is missing"));
            return;
        }
        if (v.isNull()) {
            fail(key, QStringLiteral("is null"));
            return;
        }
        take<T>(key, v, out);
    }

    template <Decodable T>
    void optional(const QString& key, std::optional<T>& out)
    {
        if (failed())
            return;
        out.reset();
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull())
            return;
        T value{};
        if (take<T>(key, v, value))
            out = std::move(value);
    }

    template <Decodable T>
    void defaulted(const QString& key, T& out, T fallback = T{})
    {
        if (failed())
            return;
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull()) {
            out = std::move(fallback);
            return;
        }
        take<T>(key, v, out);
    }

    template <Decodable T>
    void tolerant(const QString& key, std::optional<T>& out)
    {
        if (failed())
            return;
        out.reset();
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull())
            return;
        auto r = Codec<T>::read(v);
        if (r)
            out = std::move(r).value();
    }

    template <Decodable T>
    void tolerant(const QString& key, T& out, T fallback)
    {
        if (failed())
            return;
        auto r = Codec<T>::read(m_object.value(key));
        out = r ? std::move(r).value() : std::move(fallback);
    }

    template <Decodable T>
    void lenient(const QString& key, QList<T>& out)
    {
        if (failed())
            return;
        auto r = Lenient<T>::fromJson(m_object.value(key));
        out = r ? std::move(r->items) : QList<T>{};
    }

    // The record, or the first failure.
    template <class T>
    Decoded<T> finish(T&& value) const
    {
        if (m_error)
            return *m_error;
        return std::forward<T>(value);
    }

private:
    template <Decodable T>
    bool take(const QString& key, const QJsonValue& v, T& out)
    {
        auto r = Codec<T>::read(v);
        if (!r) {
            m_error = r.error().under(key);
            return false;
        }
        out = std::move(r).value();
        return true;
    }

    QJsonObject m_object;
    std::optional<DecodeError> m_error;
};

// ---- writing the keys of one object -------------------------------------

class ObjectWriter {
public:
    ObjectWriter() = default;
    explicit ObjectWriter(QJsonObject start) : m_object(std::move(start)) {}

    template <Encodable T>
    ObjectWriter& put(const QString& key, const T& value)
    {
        m_object.insert(key, Codec<T>::write(value));
        return *this;
    }

    // Left out when none.
    template <Encodable T>
    ObjectWriter& put(const QString& key, const std::optional<T>& value)
    {
        if (value)
            m_object.insert(key, Codec<T>::write(*value));
        return *this;
    }

    // Written as JSON null when none.
    template <Encodable T>
    ObjectWriter& putOrNull(const QString& key, const std::optional<T>& value)
    {
        m_object.insert(key, value ? QJsonValue(Codec<T>::write(*value)) : QJsonValue(QJsonValue::Null));
        return *this;
    }

    QJsonObject object() const { return m_object; }
    operator QJsonObject() const { return m_object; }

private:
    QJsonObject m_object;
};

} // namespace ostrel::json
