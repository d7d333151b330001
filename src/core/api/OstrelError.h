#pragma once
// The error every operation of the server client fails with: one sentence for
// the user and, when the server sent one, its machine-readable code.
//
// Transport failures (no connection, time-out, cancellation, a request the
// launch gate stopped) keep Qt's network error in `network`, so the store can
// word them for the user; their message is Qt's own description. Errors of the
// server and of the client itself have no `network`.

#include <optional>

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

namespace ostrel {

struct OstrelError {
    QString message;                                    // the sentence shown to the user
    std::optional<QString> code;                        // the server's code, e.g. "not-paired"
    std::optional<QNetworkReply::NetworkError> network; // set only for transport failures

    bool operator==(const OstrelError&) const = default;

    // The error of a reply whose status is outside 200 to 299 (status 0: no
    // HTTP reply at all). The server's failure record wins whatever the status.
    static OstrelError fromFailedResponse(int status, const QByteArray& body);

    // A successful reply whose body does not read as the expected record.
    static OstrelError notUnderstood();

    // What an operation that needs the server says when there is no client.
    static OstrelError notConnected();

    // An error of this app's own, with neither code nor transport failure.
    static OstrelError plain(QString message);

    static OstrelError transport(QNetworkReply::NetworkError error, QString description);
};

// True for an error that says this device is no longer paired with the server,
// whether the server answered so or the device session's sign-in did.
bool isNotPairedError(const OstrelError& error);

} // namespace ostrel
