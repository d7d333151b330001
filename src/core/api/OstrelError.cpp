#include "api/OstrelError.h"

#include "common/Json.h"

namespace ostrel {

namespace {

// The body of a failed reply as the server writes it.
struct Failure {
    QString error;
    std::optional<QString> code;

    static json::Decoded<Failure> fromJson(const QJsonValue& value)
    {
        json::ObjectReader r(value);
        Failure f;
        r.required(QStringLiteral("error"), f.error);
        r.optional(QStringLiteral("code"), f.code);
        return r.finish(std::move(f));
    }
};

} // namespace

OstrelError OstrelError::fromFailedResponse(int status, const QByteArray& body)
{
    if (auto failure = json::decode<Failure>(body))
        return OstrelError{failure->error, failure->code, std::nullopt};
    if (status == 403) {
        return OstrelError{QStringLiteral("Ostrel refused this address. Use the one set for other devices on the Mac it "
                                          "runs on (Settings → Server), or http://127.0.0.1:8800 on that Mac itself."),
                           std::nullopt, std::nullopt};
    }
    return OstrelError{QStringLiteral("The request failed (%1).").arg(status), std::nullopt, std::nullopt};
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

bool isNotPairedError(const OstrelError& error)
{
    return error.code == QStringLiteral("not-paired");
}

} // namespace ostrel
