/*
 * Reads and writes saved environments as JSON and counts changes of the selection. Decoding runs
 * in two steps: the fields are read first, and the id and address texts are parsed only if that
 * succeeded. Ids pass through parseUuidText and uuidText, so one read in lower case is written
 * back in upper case.
 */
#include "environments/SavedEnvironment.h"

namespace ostrel {

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuidText(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at 8, 13, 18 and 23.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (hyphen ? c != u'-' : !hex)
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

json::Decoded<SavedEnvironment> SavedEnvironment::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    SavedEnvironment e;
    QString idText;
    QString urlText;
    r.required(QStringLiteral("id"), idText);
    r.required(QStringLiteral("name"), e.name);
    r.required(QStringLiteral("url"), urlText);
    r.optional(QStringLiteral("pairing"), e.pairing);
    if (!r.failed()) {
        if (auto id = parseUuidText(idText))
            e.id = *id;
        else
            r.fail(QStringLiteral("id"), QStringLiteral("not a UUID"));
    }
    if (!r.failed()) {
        e.url = QUrl(urlText, QUrl::StrictMode);
        // An address without a scheme, such as "example", is relative and is refused.
        if (!e.url.isValid() || e.url.isRelative())
            r.fail(QStringLiteral("url"), QStringLiteral("not an absolute address"));
    }
    return r.finish(std::move(e));
}

QJsonObject SavedEnvironment::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("id"), uuidText(id))
        .put(QStringLiteral("name"), name)
        .put(QStringLiteral("url"), url.toString(QUrl::FullyEncoded))
        .put(QStringLiteral("pairing"), pairing);
}

bool EnvironmentSelection::setId(std::optional<QUuid> next)
{
    if (id == next)
        return false;
    id = next;
    // Going from A to B and back to A raises this by two, so the two visits to A differ.
    ++visit;
    return true;
}

} // namespace ostrel
