#pragma once
// The signed-in session of a paired device: the source of the bearer tokens
// that authorise requests to the server it was paired with.
//
// Shared (std::shared_ptr) by the store that adopted it and every client made
// for that store; lives on the main thread. Implementations serve token calls
// one at a time and let concurrent callers share one sign-in.

#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

#include "api/OstrelError.h"
#include "common/Result.h"

namespace ostrel {

class DeviceSession {
public:
    virtual ~DeviceSession() = default;

    // The server address the device was paired with, in the absolute text form
    // of a base address ("https://host:port", no trailing "/"). A client uses
    // the session only for exactly that address.
    virtual QString origin() const = 0;

    // A bearer token. The held token comes back unless the caller names it as
    // `rejected` or its renewal time has passed; then the session signs in
    // again. A failed sign-in fails the call with its error (code "not-paired"
    // when the server no longer knows this device).
    // Trap: QCoro moves from any lvalue given to co_return, so return a copy
    // of the held token (co_return QString(m_token)), never the member itself.
    virtual QCoro::Task<Result<QString, OstrelError>> obtainToken(std::optional<QString> rejected) = 0;
};

} // namespace ostrel
