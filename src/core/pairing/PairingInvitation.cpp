/*
 * Turns the text of a pairing code into a PairingInvitation, or into one and the same error
 * whatever was wrong with it. parse strips the prefix, decodes the base64url part, reads the JSON
 * inside, then checks the members and the address. Debug output goes through description.
 */
#include "pairing/PairingInvitation.h"

#include <cmath>

#include <QJsonDocument>
#include <QJsonObject>

#include "api/OstrelClient.h"
#include "pairing/Base64Url.h"
#include "api/PairingError.h"

namespace ostrel {

namespace {

// The widest span of dates a time in milliseconds may name.
constexpr double kLatestMilliseconds = 8.64e15;

bool isLoopback(const QString& host)
{
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
}

// Gives nothing for a missing member or one of another type. An empty string passes, and parse
// tests n, i and s for that itself.
std::optional<QString> nonEmptyString(const QJsonObject& body, const char* key)
{
    const QJsonValue v = body.value(QLatin1String(key));
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

} // namespace

Result<PairingInvitation, OstrelError> PairingInvitation::parse(const QString& text)
{
    static const QString prefix = QStringLiteral("OSTREL1.");
    const QString code = text.trimmed();
    // The limit counts the trimmed text with its prefix: 2099 characters pass, 2100 do not.
    if (!code.startsWith(prefix) || code.size() > longestCode)
        return PairingError::unreadable();

    const auto bytes = base64url::decode(QStringView(code).mid(prefix.size()));
    if (!bytes)
        return PairingError::unreadable();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return PairingError::unreadable();
    const QJsonObject body = document.object();

    const auto n = nonEmptyString(body, "n");
    const auto i = nonEmptyString(body, "i");
    const auto o = nonEmptyString(body, "o");
    const auto p = nonEmptyString(body, "p");
    const auto s = nonEmptyString(body, "s");
    const QJsonValue e = body.value(QLatin1String("e"));
    if (!n || !i || !o || !p || !s || !e.isDouble())
        return PairingError::unreadable();
    if (*p != QLatin1String("pair") || n->isEmpty() || i->isEmpty() || s->isEmpty())
        return PairingError::unreadable();
    const double milliseconds = e.toDouble();
    if (!std::isfinite(milliseconds) || std::abs(milliseconds) > kLatestMilliseconds)
        return PairingError::unreadable();

    const std::optional<QUrl> url = OstrelClient::normalizeAddress(*o);
    // Only an origin already in normalized form passes, so origin and url name the same address.
    if (!url || url->toString() != *o)
        return PairingError::unreadable();
    // Without https, only the three loopback names pass; plain http to another host is refused.
    if (url->scheme() != QLatin1String("https") && !isLoopback(url->host()))
        return PairingError::unreadable();

    // Filled by position, and the first four are all strings, so a swap would still compile. An e
    // of 1735787045678 becomes 1735787045.678 seconds.
    return PairingInvitation{*n, *i, *o, *s, milliseconds / 1000.0, *url};
}

QString PairingInvitation::description() const
{
    return QStringLiteral("PairingInvitation(") + origin + QLatin1Char(')');
}

QDebug operator<<(QDebug debug, const PairingInvitation& invitation)
{
    // Puts the stream's quoting back afterwards, so noquote() does not affect what the caller
    // prints next.
    QDebugStateSaver saver(debug);
    debug.noquote() << invitation.description();
    return debug;
}

} // namespace ostrel
