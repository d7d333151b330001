/*
 * Talks to one server to pair this device and, later, to sign it in. Both follow one pattern:
 * fetch a challenge with a nonce and the server's time, sign a token over them with the device
 * key, then post that token. Requests go through post, which turns a bad status or a malformed
 * body into an error, so callers read the required members without testing them again. Durations
 * are taken between two server stamps, so a device clock that is set wrong does not distort them.
 * No state is kept between calls: the caller carries the claim id from claim to status and cancel.
 */
#include "pairing/PairingClient.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>

#include "pairing/DeviceToken.h"
#include "api/PairingError.h"
#include "pairing/PairingProofs.h"

namespace ostrel {

namespace {

QStringList challengeMembers()
{
    return {QStringLiteral("nonce"), QStringLiteral("now")};
}

QStringList stateMembers()
{
    return {QStringLiteral("state")};
}

} // namespace

PairingClient::PairingClient(QString origin, QString instanceID, Send send, Clock now)
    : m_origin(std::move(origin)), m_instanceID(std::move(instanceID)), m_send(std::move(send)), m_now(std::move(now))
{
}

PairingClient::Clock PairingClient::systemClock()
{
    return [] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; };
}

// Adds whole UTC seconds and the fraction, or gives nothing for text that does not fit. For
// "2025-01-02T03:04:05.678+0100" the offset is 3600, so the result is 02:04:05 UTC of that day
// plus 0.678. A stamp without fractional digits does not match.
std::optional<double> PairingClient::parseServerTime(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})\.(\d{1,9})(Z|[+-]\d{2}:?\d{2})$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern checks digits only, so month 13 or second 61 gets this far and is turned away
    // here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offset = 0;
    const QString zone = m.captured(8);
    if (zone != QLatin1String("Z")) {
        const QString digits = QString(zone).remove(QLatin1Char(':'));
        const int hours = digits.mid(1, 2).toInt();
        const int minutes = digits.mid(3, 2).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offset = (hours * 60 + minutes) * 60 * (digits.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    const QDateTime whole(date, time, Qt::UTC);
    // Up to nine digits may come, finer than the milliseconds of QTime, so the fraction is added
    // separately.
    const double fraction = (QStringLiteral("0.") + m.captured(7)).toDouble();
    return double(whole.toSecsSinceEpoch() - offset) + fraction;
}

QCoro::Task<Result<QJsonObject, OstrelError>> PairingClient::post(QString path, QJsonObject body,
                                                                  QStringList required) const
{
    // StrictMode makes a malformed address invalid instead of repairing it, so it ends here before
    // anything is sent.
    const QUrl url(m_origin + path, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        co_return PairingError::refused();
    auto sent = co_await m_send(url, QJsonDocument(body).toJson(QJsonDocument::Compact));
    if (!sent)
        co_return sent.error();
    const PairingReply& reply = *sent;
    if (reply.status < 200 || reply.status > 299)
        co_return PairingError::fromFailedReply(reply.status, reply.body);

    const QJsonDocument document = QJsonDocument::fromJson(reply.body);
    if (!document.isObject())
        co_return PairingError::notUnderstood();
    const QJsonObject object = document.object();
    // A missing member reads as undefined and fails like one of the wrong type. An empty string
    // passes.
    for (const QString& member : required) {
        const QJsonValue v = object.value(member);
        const bool fits = member == QLatin1String("device") ? v.isObject() && v[QLatin1String("id")].isString()
                                                            : v.isString();
        if (!fits)
            co_return PairingError::notUnderstood();
    }
    co_return object;
}

QCoro::Task<Result<PairingClient::Claim, OstrelError>> PairingClient::claim(PairingInvitation invitation, DeviceKey key,
                                                                            QString label, QString platform) const
{
    // The copy sits in the coroutine's frame, and post runs on it, so the sender and the clock
    // also last through each wait.
    const PairingClient self = *this; // this value may go while we wait
    const QJsonObject publicKey = key.publicJWK();
    const QJsonObject challengeBody{{QStringLiteral("invitation"), invitation.id},
                                    {QStringLiteral("publicKey"), publicKey}};
    auto challenge = co_await self.post(QStringLiteral("/api/pair/challenge"), challengeBody, challengeMembers());
    if (!challenge)
        co_return challenge.error();
    const QString nonce = challenge->value(QLatin1String("nonce")).toString();
    const std::optional<double> serverNow = parseServerTime(challenge->value(QLatin1String("now")).toString());
    if (!serverNow)
        co_return PairingError::refused();

    DeviceTokenRequest request;
    // The audience is the very address the token is posted to, and the nonce is the one just
    // issued, which ties the token to this request and this challenge.
    request.audience = self.m_origin + QStringLiteral("/api/pair/claim");
    request.instance = self.m_instanceID;
    request.nonce = nonce;
    request.purpose = QStringLiteral("pair");
    request.serverNow = *serverNow;
    request.extras = {{QStringLiteral("invitation"), invitation.id},
                      {QStringLiteral("label"), label},
                      {QStringLiteral("platform"), platform}};
    const std::optional<QString> token = signDeviceToken(key, request);
    if (!token)
        co_return PairingError::keyNotKept();

    // The proof is made from the invitation's secret and the signed token, so signing has to come
    // first.
    const QJsonObject claimBody{{QStringLiteral("invitation"), invitation.id},
                                {QStringLiteral("publicKey"), publicKey},
                                {QStringLiteral("assertion"), *token},
                                {QStringLiteral("proof"), PairingProofs::claimProof(invitation.secret, *token)}};
    const QStringList claimMembers{QStringLiteral("claim"), QStringLiteral("proof"), QStringLiteral("expiresAt")};
    auto claimed = co_await self.post(QStringLiteral("/api/pair/claim"), claimBody, claimMembers);
    if (!claimed)
        co_return claimed.error();
    const QString claimID = claimed->value(QLatin1String("claim")).toString();
    // The server must prove the secret for this claim id and this nonce before the claim is used.
    // On a mismatch no comparison number is made.
    if (!PairingProofs::serverProofMatches(invitation.secret, claimID, nonce,
                                           claimed->value(QLatin1String("proof")).toString())) {
        co_return PairingError::refused();
    }
    const std::optional<double> claimEnd = parseServerTime(claimed->value(QLatin1String("expiresAt")).toString());
    if (!claimEnd)
        co_return PairingError::refused();

    const QString code =
        PairingProofs::comparisonNumber(invitation.secret, self.m_instanceID, self.m_origin, key.thumbprint(), nonce);
    // Both ends of the span are server times, and the span is added to this device's clock. With
    // serverNow 1000, an end of 1120 and a device time of 5000, the claim expires at 5120.
    co_return Claim{claimID, code, self.m_now() + (*claimEnd - *serverNow)};
}

// Maps the server's word to a ClaimState. A word outside these four is an error, so a new state
// needs its own branch here.
QCoro::Task<Result<PairingClient::ClaimState, OstrelError>> PairingClient::status(QString claimID) const
{
    const PairingClient self = *this;
    const QJsonObject body{{QStringLiteral("claim"), claimID}};
    auto reply = co_await self.post(QStringLiteral("/api/pair/status"), body, stateMembers());
    if (!reply)
        co_return reply.error();
    const QString state = reply->value(QLatin1String("state")).toString();
    if (state == QLatin1String("waiting"))
        co_return ClaimState::waiting;
    if (state == QLatin1String("approved"))
        co_return ClaimState::approved;
    if (state == QLatin1String("expired"))
        co_return ClaimState::expired;
    if (state == QLatin1String("cancelled"))
        co_return ClaimState::cancelled;
    co_return PairingError::notUnderstood();
}

// Hands back the state word as the server sent it, without matching it against ClaimState.
QCoro::Task<Result<QString, OstrelError>> PairingClient::cancel(QString claimID) const
{
    const PairingClient self = *this;
    const QJsonObject body{{QStringLiteral("claim"), claimID}};
    auto reply = co_await self.post(QStringLiteral("/api/pair/cancel"), body, stateMembers());
    if (!reply)
        co_return reply.error();
    co_return reply->value(QLatin1String("state")).toString();
}

// The order is fixed, since the token covers the nonce from the first reply. The challenge names
// the key by its thumbprint, where claim sends the whole public key.
QCoro::Task<Result<PairingClient::SignedIn, OstrelError>> PairingClient::signIn(DeviceKey key) const
{
    const PairingClient self = *this;
    const QJsonObject challengeBody{{QStringLiteral("keyId"), key.thumbprint()}};
    auto challenge = co_await self.post(QStringLiteral("/api/device/challenge"), challengeBody, challengeMembers());
    if (!challenge)
        co_return challenge.error();
    const std::optional<double> serverNow = parseServerTime(challenge->value(QLatin1String("now")).toString());
    if (!serverNow)
        co_return PairingError::refused();

    DeviceTokenRequest request;
    request.audience = self.m_origin + QStringLiteral("/api/device/session");
    request.instance = self.m_instanceID;
    request.nonce = challenge->value(QLatin1String("nonce")).toString();
    request.purpose = QStringLiteral("sign-in");
    request.serverNow = *serverNow;
    const std::optional<QString> token = signDeviceToken(key, request);
    if (!token)
        co_return PairingError::keyNotKept();

    const QJsonObject sessionBody{{QStringLiteral("assertion"), *token}};
    const QStringList sessionMembers{QStringLiteral("token"), QStringLiteral("expiresAt"), QStringLiteral("now"),
                                     QStringLiteral("instanceId"), QStringLiteral("device")};
    auto session = co_await self.post(QStringLiteral("/api/device/session"), sessionBody, sessionMembers);
    if (!session)
        co_return session.error();
    // A session from another instance at the same origin is refused before its token is handed
    // out.
    if (session->value(QLatin1String("instanceId")).toString() != self.m_instanceID)
        co_return PairingError::refused();
    const auto expires = parseServerTime(session->value(QLatin1String("expiresAt")).toString());
    const auto now = parseServerTime(session->value(QLatin1String("now")).toString());
    if (!expires || !now)
        co_return PairingError::refused();
    // Lifetime is the difference of two stamps from one reply: now 1000 and expiresAt 4600 give
    // 3600 seconds. The id needs no test because post has checked that device holds a string id.
    co_return SignedIn{session->value(QLatin1String("token")).toString(), *expires - *now,
                       session->value(QLatin1String("device"))[QLatin1String("id")].toString()};
}

} // namespace ostrel
