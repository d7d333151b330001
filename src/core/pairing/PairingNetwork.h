#pragma once
// The HTTP connection of pairing and sign-in requests, apart from the API
// client's: one QNetworkAccessManager of its own that keeps no cookies and no
// cache, follows no redirect (the redirect reply is the reply) and checks TLS
// as Qt does by default. No bearer token ever goes through it.
//
// Main thread. The manager is made on first use, gated by the launch mode
// like every manager of the app, and lives until the application goes.

#include <chrono>

#include <QByteArray>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include "api/OstrelError.h"
#include "common/Result.h"

namespace ostrel {

struct PairingReply {
    QByteArray body;
    int status = 0; // 0 when no HTTP status came back
};

class PairingNetwork {
public:
    PairingNetwork() = delete;

    // Idle time a request may wait for the server before it fails.
    static constexpr std::chrono::seconds requestTimeLimit{60};

    // POSTs `body` as JSON. Transport failures come back as OstrelError with
    // their network error set.
    static QCoro::Task<Result<PairingReply, OstrelError>> send(QUrl url, QByteArray body);
};

} // namespace ostrel
