/*
 * Builds one signed statement for one request. The header and the claims each become a base64url
 * segment, the two joined by a dot are signed, and the signature is added as the third segment.
 * The key's thumbprint serves as issuer, subject and key id at once.
 */
#include "pairing/DeviceToken.h"

#include <cmath>

#include <QJsonDocument>
#include <QUuid>

#include "pairing/Base64Url.h"
#include "pairing/DeviceKey.h"

namespace ostrel {

namespace {

constexpr qint64 kTokenLifetime = 60;

} // namespace

QString jwtSegment(const QJsonObject& object)
{
    // QJsonObject keeps its members sorted, and the compact writer neither
    // spaces nor escapes "/".
    return base64url::encode(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<QString> signDeviceToken(const DeviceKey& key, const DeviceTokenRequest& request)
{
    const QString keyID = key.thumbprint();
    // Whole seconds, cut towards zero.
    const auto iat = static_cast<qint64>(std::trunc(request.serverNow));

    // Times follow serverNow, not this device's clock: 1000.9 gives iat 1000 and exp 1060. The
    // random jti makes two tokens for the same request differ.
    QJsonObject claims{
        {QStringLiteral("iss"), keyID},
        {QStringLiteral("sub"), keyID},
        {QStringLiteral("aud"), request.audience},
        {QStringLiteral("instance"), request.instance},
        {QStringLiteral("nonce"), request.nonce},
        {QStringLiteral("iat"), iat},
        {QStringLiteral("exp"), iat + kTokenLifetime},
        {QStringLiteral("jti"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("purpose"), request.purpose},
    };
    for (auto it = request.extras.cbegin(); it != request.extras.cend(); ++it)
        claims.insert(it.key(), it.value());

    const QJsonObject header{
        {QStringLiteral("alg"), QStringLiteral("ES256")},
        {QStringLiteral("typ"), QStringLiteral("ostrel-device+jwt")},
        {QStringLiteral("kid"), keyID},
    };
    // The signature covers exactly these bytes, so this same text is returned and not serialized
    // again.
    const QString text = jwtSegment(header) + QLatin1Char('.') + jwtSegment(claims);
    const std::optional<QByteArray> signature = key.sign(text.toUtf8());
    if (!signature)
        return std::nullopt;
    return text + QLatin1Char('.') + base64url::encode(*signature);
}

} // namespace ostrel
