#pragma once
// A pairing code as this device reads it: which server, which instance of it,
// which invitation, until when, and the secret both sides prove themselves
// with. The secret travels only inside the code, never in a request.
//
// A value; any thread. Its debug form shows the origin and nothing else, so a
// code's secret never reaches a log.

#include <QDebug>
#include <QString>
#include <QUrl>

#include "api/OstrelError.h"
#include "common/Result.h"

namespace ostrel {

struct PairingInvitation {
    QString id;         // "n"
    QString instanceID; // "i"
    QString origin;     // "o", as the code wrote it
    QString secret;     // "s"
    double expiresAt = 0; // seconds since 1970 UTC, from "e" in milliseconds
    QUrl url;           // the origin as an address

    bool operator==(const PairingInvitation&) const = default;

    static constexpr int longestCode = 2099;

    // The invitation of a code text, or the "unreadable" error. The expiry is
    // not checked here.
    static Result<PairingInvitation, OstrelError> parse(const QString& text);

    QString description() const;
};

QDebug operator<<(QDebug debug, const PairingInvitation& invitation);

} // namespace ostrel
