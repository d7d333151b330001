#pragma once
// The HTTP connection of pairing and sign-in requests, apart from the API
// client's: one QNetworkAccessManager of its own that keeps no cookies and no
// cache, follows no redirect (the redirect reply is the reply) and checks TLS
// as Qt does by default. No bearer token ever goes through it.
//
// Each connection is its own: its copies share one manager, made on the
// first request and gated by the launch mode like every manager of the app,
// which goes once the last copy and the last request have. Its owners are the
// objects that send through it (the device sessions, a pairing flow). Main
// thread.

#include <chrono>
#include <functional>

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

    // POSTs `body` as JSON to `url`. Transport failures come back as
    // OstrelError with their network error set.
    using Send = std::function<QCoro::Task<Result<PairingReply, OstrelError>>(QUrl url, QByteArray body)>;

    // A new connection.
    static Send connection();
};

} // namespace ostrel
