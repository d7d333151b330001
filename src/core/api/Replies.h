#pragma once
// Small reply records the client reads around the model's records.

#include <algorithm>
#include <cstddef>

#include <QJsonValue>
#include <QString>

#include "common/Json.h"

namespace ostrel {

// The reply of a request whose answer is not used. Reading it never looks
// into the value, but the body must still be JSON: an empty body fails.
struct Ignored {
    static json::Decoded<Ignored> fromJson(const QJsonValue&) { return Ignored{}; }
    bool operator==(const Ignored&) const = default;
};

// A key name usable as a template argument: ReplyWith<"attachment", FileAttachment>.
template <std::size_t N>
struct ReplyKey {
    char text[N];
    constexpr ReplyKey(const char (&s)[N]) { std::copy_n(s, N, text); }
    QString name() const { return QString::fromLatin1(text, qsizetype(N - 1)); }
};

// A reply object with one required key holding the record that matters.
template <ReplyKey Key, json::Decodable T>
struct ReplyWith {
    T value{};

    static json::Decoded<ReplyWith> fromJson(const QJsonValue& v)
    {
        json::ObjectReader r(v);
        ReplyWith out;
        r.required(Key.name(), out.value);
        return r.finish(std::move(out));
    }
    bool operator==(const ReplyWith&) const = default;
};

} // namespace ostrel
