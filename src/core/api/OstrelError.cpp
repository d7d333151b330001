/*
 * Builds the client's errors, each from a sentence and whichever of the code and the network error
 * its kind of failure has. A failed reply is first decoded as a failure record, and a sentence
 * made from the status steps in when that gives no words. Later checks such as isNotPairedError go
 * by the code alone, so the wording can change without affecting them.
 */
#include "api/OstrelError.h"

#include "api/FailureRecord.h"

namespace ostrel {

OstrelError OstrelError::fromFailedResponse(int status, const QByteArray& body)
{
    auto failure = json::decode<FailureRecord>(body);
    // A failure record without words keeps its code but takes the status
    // sentence, so the user never sees an empty failure.
    if (failure && !failure->error.trimmed().isEmpty())
        return OstrelError{failure->error, failure->code, std::nullopt};
    // A record with a blank error and the code "not-paired" under status 500 thus reads "The
    // request failed (500)." and still counts for isNotPairedError.
    const std::optional<QString> code = failure ? failure->code : std::nullopt;
    if (status == 403) {
        return OstrelError{QStringLiteral("Ostrel refused this address. Use the one set for other devices on the computer it "
                                          "runs on (Settings → Server), or http://127.0.0.1:8800 on that computer itself."),
                           code, std::nullopt};
    }
    return OstrelError{QStringLiteral("The request failed (%1).").arg(status), code, std::nullopt};
}

OstrelError OstrelError::plain(QString message)
{
    return OstrelError{std::move(message), std::nullopt, std::nullopt};
}

OstrelError OstrelError::notConnected()
{
    return OstrelError{QStringLiteral("Ostrel is not connected."), std::nullopt, std::nullopt};
}

OstrelError OstrelError::notUnderstood()
{
    return OstrelError{QStringLiteral("Ostrel sent an answer this app does not understand. The app and the server may "
                                      "be different versions."),
                       std::nullopt, std::nullopt};
}

OstrelError OstrelError::transport(QNetworkReply::NetworkError error, QString description)
{
    return OstrelError{std::move(description), std::nullopt, error};
}

// An error without a code compares unequal to the string, so it needs no check of its own.
bool isNotPairedError(const OstrelError& error)
{
    return error.code == QStringLiteral("not-paired");
}

} // namespace ostrel
