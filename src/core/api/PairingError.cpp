/*
 * Builds the errors of pairing a device, each a fixed sentence or the server's own words, with a
 * code where callers must tell the case apart. Everything goes through one helper that leaves the
 * network error empty, so none of these reads as a transport failure. A failed reply is tried as a
 * failure record first and is worded by its status only when it does not decode.
 */
#include "api/PairingError.h"

#include "api/FailureRecord.h"

namespace ostrel {

namespace {

OstrelError make(QString message, std::optional<QString> code = std::nullopt)
{
    return OstrelError{std::move(message), std::move(code), std::nullopt};
}

} // namespace

OstrelError PairingError::unreadable()
{
    return make(QStringLiteral("That is not a Ostrel pairing code. Press “Pair device” in Ostrel’s Settings on the computer "
                               "it runs on, and use the code it shows."),
                QStringLiteral("unreadable"));
}

OstrelError PairingError::codeEnded()
{
    return make(QStringLiteral("This code is no longer valid. Make a new one on the computer."), QStringLiteral("code-ended"));
}

OstrelError PairingError::refused()
{
    return make(QStringLiteral("Ostrel could not be checked. Make a new code on the computer and try again."),
                QStringLiteral("refused"));
}

// The code is the very string isNotPairedError compares with, so the two must change together.
OstrelError PairingError::notPaired()
{
    return make(QStringLiteral("This device no longer has its key for this Ostrel. Pair it again on the computer."),
                QStringLiteral("not-paired"));
}

OstrelError PairingError::keyNotKept()
{
    return make(QStringLiteral("This device could not keep its key. Try pairing again."));
}

OstrelError PairingError::keysRefused()
{
    return make(QStringLiteral("This copy of Ostrel keeps no device keys, so it cannot be paired."),
                QStringLiteral("keys-refused"));
}

// Equal in every field to OstrelError::notUnderstood, which also has no code.
OstrelError PairingError::notUnderstood()
{
    return make(QStringLiteral("Ostrel sent an answer this app does not understand. The app and the server may be "
                               "different versions."));
}

OstrelError PairingError::unexpectedStatus(int status)
{
    // A 404 is taken to mean a server without the pairing address, so the advice is to update it.
    // Any other status is only quoted, as in "Ostrel did not answer as expected (502)."
    if (status == 404)
        return make(QStringLiteral("The Ostrel at this address cannot pair devices yet. Update it on the computer first."));
    return make(QStringLiteral("Ostrel did not answer as expected (%1).").arg(status));
}

// A readable record wins even over the special 404 sentence, and its code is passed on as the
// server sent it.
OstrelError PairingError::fromFailedReply(int status, const QByteArray& body)
{
    if (auto failure = json::decode<FailureRecord>(body))
        return make(failure->error, failure->code);
    return unexpectedStatus(status);
}

bool PairingError::isPassing(const OstrelError& error)
{
    return error.network.has_value() || !error.code.has_value();
}

} // namespace ostrel
