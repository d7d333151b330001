/*
 * Reads and writes an attachment under the same keys, so an encoded one can be decoded again.
 */
#include "model/FileAttachment.h"

namespace ostrel {

json::Decoded<FileAttachment> FileAttachment::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    FileAttachment f;
    r.required(QStringLiteral("id"), f.id);
    r.required(QStringLiteral("name"), f.name);
    r.required(QStringLiteral("type"), f.type);
    r.required(QStringLiteral("size"), f.size);
    // The one optional key: attachments without it still decode, and "absent" stays distinct from
    // an explicit false.
    r.optional(QStringLiteral("removed"), f.removed);
    return r.finish(std::move(f));
}

QJsonObject FileAttachment::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("id"), id)
        .put(QStringLiteral("name"), name)
        .put(QStringLiteral("type"), type)
        .put(QStringLiteral("size"), size)
        .put(QStringLiteral("removed"), removed);
}

} // namespace ostrel
