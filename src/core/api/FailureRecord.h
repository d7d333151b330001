#pragma once

#include "common/Json.h"

#include <QString>

#include <optional>

namespace ostrel {

// The body of a failed reply as the server writes it: a sentence for the user
// and, sometimes, a code the app acts on.
struct FailureRecord {
    QString error;
    std::optional<QString> code;

    static json::Decoded<FailureRecord> fromJson(const QJsonValue& value)
    {
        json::ObjectReader r(value);
        FailureRecord f;
        r.required(QStringLiteral("error"), f.error);
        r.optional(QStringLiteral("code"), f.code);
        return r.finish(std::move(f));
    }
};

} // namespace ostrel
