/*
 * Takes the raw bytes of one request, checks them and answers through a callback with JSON bytes.
 * The request's method picks one of three paths: status asks the server for a hello, admin relays
 * an operation from a fixed list, and authorize chains prepare, the owner's confirmation, then
 * commit or abandon. Results travel between these steps as a value or a BrokerFailure and become
 * bytes only in encode. The paths share m_confirming, which authorize holds from its first step to
 * its last; its callbacks keep `this`, so the broker must outlive them.
 */
#include "broker/Broker.h"

#include <QJsonDocument>

#include "common/BrokerFraming.h"
#include "common/Json.h"

namespace ostrel {

namespace {

BrokerFailure unreadable()
{
    return BrokerFailure{QStringLiteral("Ostrel could not read that request.")};
}

BrokerFailure unknownRequest()
{
    return BrokerFailure{QStringLiteral("Unknown request.")};
}

// Inserting an undefined value into a QJsonObject drops the key, so a field missing from the hello
// is turned into null to stay in the status reply.
QJsonValue orNull(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

// The text at `key`; clears `ok` when there is none.
QString textOf(const QJsonObject& object, const QString& key, bool* ok)
{
    const QJsonValue value = object.value(key);
    // The flag is only ever cleared, so a caller can set it once and check several keys in a row;
    // an empty string still counts as text.
    if (!value.isString())
        *ok = false;
    return value.toString();
}

} // namespace

// The operations admin may relay. Prepare, commit and abandon are absent, so a request can't
// commit through admin and skip the owner's confirmation.
const QStringList Broker::passedOperations{
    QStringLiteral("hello"),     QStringLiteral("devices"),     QStringLiteral("workspace.location"),
    QStringLiteral("pair.start"), QStringLiteral("pair.status"), QStringLiteral("pair.cancel"),
};

Broker::Broker(ServerChild& server, OwnerCheck& owner) : m_server(server), m_owner(owner) {}

void Broker::handle(const QByteArray& request, const Caller& caller, Reply reply)
{
    respond(request, caller, [reply = std::move(reply)](ServerChild::Outcome outcome) { reply(encode(outcome)); });
}

QByteArray Broker::failureReply(const BrokerFailure& failure)
{
    return encode(failure);
}

QByteArray Broker::encode(const ServerChild::Outcome& outcome)
{
    // QJsonObject keeps its keys sorted, so the bytes come out in key order.
    QJsonObject reply;
    if (outcome.ok()) {
        reply.insert(QStringLiteral("ok"), true);
        reply.insert(QStringLiteral("result"), outcome.value());
    } else {
        reply.insert(QStringLiteral("ok"), false);
        reply.insert(QStringLiteral("error"), outcome.error().message);
        // The key appears only when true: a canceled confirmation gives
        // {"canceled":true,"error":"...","ok":false}, any other failure just the last two.
        if (outcome.error().canceled)
            reply.insert(QStringLiteral("canceled"), true);
    }
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

void Broker::respond(const QByteArray& bytes, const Caller& caller, Done done)
{
    // Checked before parsing, so an oversized request costs no parse; one of exactly the limit
    // passes.
    if (bytes.size() > brokerMaxRequestBytes)
        return done(unreadable());
    const auto parsed = json::parse(bytes);
    if (!parsed || !parsed->isObject())
        return done(unreadable());
    const QJsonObject request = parsed->toObject();
    const QJsonValue method = request.value(QStringLiteral("method"));
    if (!method.isString())
        return done(unknownRequest());

    if (method.toString() == QLatin1StringView("status"))
        return status(std::move(done));

    if (method.toString() == QLatin1StringView("admin")) {
        const QJsonValue op = request.value(QStringLiteral("op"));
        if (!op.isString() || !passedOperations.contains(op.toString()))
            return done(unknownRequest());
        // The app's own "id" must not collide with the channel's.
        QJsonObject relayed = request;
        // Other keys go through unchanged: {"method":"admin","id":7,"op":"pair.status","x":1}
        // reaches the server as {"op":"pair.status","x":1}.
        relayed.remove(QStringLiteral("method"));
        relayed.remove(QStringLiteral("id"));
        relayed.insert(QStringLiteral("op"), op);
        m_server.request(relayed, std::move(done));
        return;
    }

    if (method.toString() == QLatin1StringView("authorize")) {
        const QJsonValue action = request.value(QStringLiteral("action"));
        if (!action.isObject())
            return done(BrokerFailure{QStringLiteral("Unknown action.")});
        return authorize(action.toObject(), caller, std::move(done));
    }

    done(unknownRequest());
}

void Broker::status(Done done)
{
    // Read when the question is asked, not when the answer arrives.
    const pid_t pid = m_server.pid();
    m_server.request(QJsonObject{{QStringLiteral("op"), QStringLiteral("hello")}},
                     [pid, done = std::move(done)](ServerChild::Outcome outcome) {
                         if (!outcome.ok())
                             return done(outcome);
                         // A result that is no object becomes an empty one, and the reply then
                         // holds the pid and three nulls.
                         const QJsonObject hello = outcome.value().toObject();
                         const QJsonObject server{
                             {QStringLiteral("pid"), qint64(pid)},
                             {QStringLiteral("instanceId"), orNull(hello, QStringLiteral("instanceId"))},
                             {QStringLiteral("version"), orNull(hello, QStringLiteral("version"))},
                             {QStringLiteral("build"), orNull(hello, QStringLiteral("build"))},
                         };
                         done(QJsonValue(QJsonObject{{QStringLiteral("server"), server}}));
                     });
}

void Broker::authorize(const QJsonObject& action, const Caller& caller, Done done)
{
    // One confirmation at a time, for every connection: a second request is
    // refused at once rather than queued behind the owner's prompt.
    if (m_confirming)
        return done(BrokerFailure{QStringLiteral("Finish the confirmation that is already open.")});
    // Set before the first request: if the server answered within that call, setting it afterwards
    // would undo finish and block every later confirmation.
    m_confirming = true;

    // Every exit from here on must go through finish, or the flag stays set. It is cleared before
    // done runs, so done may start another authorize.
    auto finish = [this, done](ServerChild::Outcome outcome) {
        m_confirming = false;
        done(std::move(outcome));
    };

    const QJsonObject prepare{{QStringLiteral("op"), QStringLiteral("prepare")}, {QStringLiteral("action"), action}};
    m_server.request(prepare, [this, caller, finish](ServerChild::Outcome prepared) {
        if (!prepared.ok())
            return finish(prepared);
        const QJsonObject result = prepared.value().toObject();
        bool ok = true;
        const QString id = textOf(result, QStringLiteral("id"), &ok);
        const QString digest = textOf(result, QStringLiteral("digest"), &ok);
        const QString boot = textOf(result, QStringLiteral("boot"), &ok);
        const QString summary = textOf(result, QStringLiteral("summary"), &ok);
        // The summary is what the owner is asked to confirm, so an empty one stops here.
        if (!ok || summary.isEmpty())
            return finish(BrokerFailure{QStringLiteral("Ostrel could not prepare that.")});

        m_owner.confirm(summary, caller, [this, id, digest, boot, finish](std::optional<BrokerFailure> refusal) {
            if (refusal) {
                // Whatever the server says to the abandon, the owner's answer
                // is what the app hears.
                const QJsonObject abandon{{QStringLiteral("op"), QStringLiteral("abandon")},
                                          {QStringLiteral("authorization"), id}};
                // The refusal is reported once the abandon is answered, so a new confirmation
                // can't begin before that.
                m_server.request(abandon, [finish, refusal](ServerChild::Outcome) { finish(*refusal); });
                return;
            }
            // Hands back the id, digest and boot exactly as prepare returned them; the action
            // itself is not sent again.
            const QJsonObject commit{{QStringLiteral("op"), QStringLiteral("commit")},
                                     {QStringLiteral("authorization"), id},
                                     {QStringLiteral("digest"), digest},
                                     {QStringLiteral("boot"), boot}};
            m_server.request(commit, finish);
        });
    });
}

} // namespace ostrel
