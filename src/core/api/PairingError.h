#pragma once
// The failures of the device side of pairing. They are OstrelErrors, so that
// the client, the store and the views handle them like any other failure of
// the server: one sentence for the user and, where it matters, a short code.
//
// The codes are stable: "unreadable", "code-ended", "refused", "not-paired",
// or the server's own ("unknown-claim"). An error without a code and without
// a network error is passing trouble that pairing may try again.

#include <QString>

#include "api/OstrelError.h"

namespace ostrel {

struct PairingError {
    PairingError() = delete;

    static OstrelError unreadable();
    static OstrelError codeEnded();
    static OstrelError refused();
    static OstrelError notPaired();
    static OstrelError keyNotKept();
    // A launch that keeps no device keys (a fixture's) refuses to keep one.
    static OstrelError keysRefused();
    static OstrelError notUnderstood();
    // A failed reply to a pairing request without the server's own words.
    static OstrelError unexpectedStatus(int status);
    static OstrelError fromFailedReply(int status, const QByteArray& body);

    // Not a network failure and without a code: worth another try.
    static bool isPassing(const OstrelError& error);
};

} // namespace ostrel
