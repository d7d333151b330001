#include "support/FakeDeviceSession.h"

#include <qcoro/qcorosignal.h>

namespace ostrel::test {

QCoro::Task<Result<QString, OstrelError>> FakeDeviceSession::obtainToken(std::optional<QString> rejected)
{
    calls.append(rejected);
    // co_return of a member would move out of it (QCoro's return_value moves
    // whatever it is given), so the held token goes back as a copy.
    if (m_token && rejected != m_token)
        co_return QString(*m_token);
    m_token.reset();
    if (holdSignIns)
        co_await qCoro(&m_gate, &SignInGate::opened);
    if (signInFailure)
        co_return *signInFailure;
    ++signIns;
    m_token = QStringLiteral("token-%1").arg(signIns);
    co_return QString(*m_token);
}

void FakeDeviceSession::releaseSignIns()
{
    holdSignIns = false;
    emit m_gate.opened();
}

} // namespace ostrel::test
