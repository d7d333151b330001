#pragma once
// The host side of pairing: the devices paired with a server and how the
// current pairing code stands. Plain values, strict, no defaults (a state
// that is not one of the six fails the status); encoding leaves out optional
// values that are none. Any thread.

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include <QJsonObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "common/Json.h"

namespace ostrel {

enum class PairingState {
    none,     // no pairing code is open
    open,     // a code is shown and nobody has claimed it
    claimed,  // a device claimed it; waits for the owner's approval
    approved, // the owner approved the claim
    expired,
    closed, // closed; the code no longer works
};

} // namespace ostrel

template <>
struct ostrel::json::EnumTable<ostrel::PairingState> {
    static constexpr std::array entries{
        std::pair{PairingState::none, std::string_view("none")},
        std::pair{PairingState::open, std::string_view("open")},
        std::pair{PairingState::claimed, std::string_view("claimed")},
        std::pair{PairingState::approved, std::string_view("approved")},
        std::pair{PairingState::expired, std::string_view("expired")},
        std::pair{PairingState::closed, std::string_view("closed")},
    };
};

namespace ostrel {

// A device paired with the server; identified by `id`.
struct PairedDevice {
    Q_GADGET
    QML_VALUE_TYPE(pairedDevice)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString platform MEMBER platform)
    Q_PROPERTY(QString enrolledAt MEMBER enrolledAt)
    Q_PROPERTY(std::optional<QString> lastUsedAt MEMBER lastUsedAt)
    Q_PROPERTY(std::optional<QString> revokedAt MEMBER revokedAt)
public:
    QString id;
    QString label;    // the name it was paired under
    QString platform; // as the device reported it
    QString enrolledAt;               // ISO-8601
    std::optional<QString> lastUsedAt; // ISO-8601
    std::optional<QString> revokedAt;  // ISO-8601; none while paired

    static json::Decoded<PairedDevice> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const PairedDevice&) const = default;
};

// The device that claimed a pairing code.
struct PairingClaim {
    Q_GADGET
    QML_VALUE_TYPE(pairingClaim)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString platform MEMBER platform)
    Q_PROPERTY(QString code MEMBER code)
public:
    QString id; // approving names it
    QString label;
    QString platform;
    QString code; // shown so the owner can compare it with the claiming device

    static json::Decoded<PairingClaim> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const PairingClaim&) const = default;
};

struct PairingStatus {
    Q_GADGET
    QML_VALUE_TYPE(pairingStatus)
    Q_PROPERTY(ostrel::PairingState state MEMBER state)
    Q_PROPERTY(std::optional<QString> id MEMBER id)
    Q_PROPERTY(std::optional<QString> expiresAt MEMBER expiresAt)
    Q_PROPERTY(std::optional<ostrel::PairingClaim> claim MEMBER claim)
public:
    using State = PairingState;
    using Claim = PairingClaim;

    State state = State::none;
    std::optional<QString> id;        // the invitation
    std::optional<QString> expiresAt; // ISO-8601
    std::optional<Claim> claim;

    static json::Decoded<PairingStatus> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const PairingStatus&) const = default;
};

} // namespace ostrel
