#pragma once
// BrokerClient: the app's link to ostrel-broker over the broker's Unix socket
// ($XDG_RUNTIME_DIR/ostrel/broker.sock). Each call connects afresh, checks
// that the peer runs as this user and is the ostrel-broker installed beside
// the app, sends one framed JSON request and reads one framed reply, so a
// broker that went away and came back is simply reached on the next call.
//
// The reply is an envelope: {"ok": true, "result": value}, or "ok" false with
// an "error" sentence and "canceled" true when the owner cancelled.
//
// One for the app, made by main; main thread only. Outside a normal launch
// no connection is ever made and every call fails as unreachable. There is
// no time-out: a call waits for the broker's reply or its going away.

#include <QJsonObject>
#include <QString>

#include "platform/BrokerLink.h"

namespace ostrel {

class BrokerClient final : public BrokerLink {
public:
    struct Options {
        bool normalLaunch = false;
        QString socketPath; // empty: the broker cannot be reached
        QString brokerPath; // the one program accepted at the other end
    };

    static inline const QString unreachableText = QStringLiteral("Ostrel’s server on this computer did not answer.");
    static inline const QString refusedText = QStringLiteral("Ostrel refused that.");

    explicit BrokerClient(Options options);

    // The socket under $XDG_RUNTIME_DIR and the broker beside the app.
    static Options liveOptions(bool normalLaunch, const QString& appFolder);


    // Reads a reply envelope. A reply that is not an object with a Bool "ok"
    // (or whose "error" is not text) does not decode: its failure carries the
    // decoding sentence and neither flag.
    static Result<QJsonValue, BrokerCallFailure> readEnvelope(const QByteArray& reply);

    // ---- BrokerLink ----------------------------------------------------------
    QCoro::Task<Result<QJsonValue, QString>> call(QJsonObject request) override;
    // The reply's result, or why there is none (with the two flags).
    QCoro::Task<Result<QJsonValue, BrokerCallFailure>> send(QJsonObject request) override;
    QCoro::Task<Result<BrokerDone, BrokerCallFailure>> authorize(QMap<QString, QString> action) override;

private:
    QCoro::Task<std::optional<QByteArray>> exchange(QByteArray request);
    bool peerIsBroker(qintptr descriptor) const;

    Options m_options;
};

} // namespace ostrel
