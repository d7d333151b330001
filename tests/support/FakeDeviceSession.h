#pragma once
// A device session for tests: hands out scripted tokens and records every
// token request, the rejected token it named included.
//
//   auto device = std::make_shared<FakeDeviceSession>(server.address());
//   // first token "token-1"; a call that rejects it signs in again: "token-2"

#include <optional>

#include <QList>
#include <QObject>
#include <QString>

#include "api/DeviceSession.h"

namespace ostrel::test {

class SignInGate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

class FakeDeviceSession : public DeviceSession {
public:
    explicit FakeDeviceSession(QString origin) : m_origin(std::move(origin)) {}

    QString origin() const override { return m_origin; }
    QCoro::Task<Result<QString, OstrelError>> obtainToken(std::optional<QString> rejected) override;

    // The `rejected` argument of every call, in order.
    QList<std::optional<QString>> calls;
    int signIns = 0;
    // When set, every sign-in fails with it.
    std::optional<OstrelError> signInFailure;
    // When true, sign-ins wait until releaseSignIns().
    bool holdSignIns = false;
    void releaseSignIns();

private:
    QString m_origin;
    std::optional<QString> m_token;
    SignInGate m_gate;
};

} // namespace ostrel::test
