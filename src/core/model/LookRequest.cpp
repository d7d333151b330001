/*
 * Decodes a look request from JSON in one pass: id and start must be there, while the target and
 * size keys may be missing and then stay none.
 */
#include "model/LookRequest.h"

namespace ostrel {

json::Decoded<LookRequest> LookRequest::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    LookRequest out;
    r.required(QStringLiteral("id"), out.id);
    r.required(QStringLiteral("start"), out.start);
    r.optional(QStringLiteral("path"), out.path);
    r.optional(QStringLiteral("space"), out.space);
    r.optional(QStringLiteral("width"), out.width);
    r.optional(QStringLiteral("height"), out.height);
    return r.finish(std::move(out));
}

} // namespace ostrel
