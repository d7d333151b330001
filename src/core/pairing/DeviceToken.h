#pragma once
// Device tokens: short-lived ES256 statements, signed with the device key,
// that the holder of the key asks the server for one thing now. Each is bound
// to the server's one-time nonce, the address it is sent to, the server's
// instance and the server's own clock; one is made per request and never kept.

#include <optional>

#include <QJsonObject>
#include <QMap>
#include <QString>

namespace ostrel {

class DeviceKey;

struct DeviceTokenRequest {
    QString audience; // the origin and path the token is sent to
    QString instance;
    QString nonce;
    QString purpose;          // "pair" or "sign-in"
    double serverNow = 0;     // the server's time, in seconds since 1970
    QMap<QString, QString> extras; // replace standard members of the same name
};

// One segment of a token: base64url of the object's compact JSON text, members
// sorted by name and "/" written as it is.
QString jwtSegment(const QJsonObject& object);

// The compact JWS, or none when the key cannot sign.
std::optional<QString> signDeviceToken(const DeviceKey& key, const DeviceTokenRequest& request);

} // namespace ostrel
