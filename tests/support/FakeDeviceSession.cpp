#include "support/FakeDeviceSession.h"

namespace ostrel::test {

QCoro::Task<Result<QString, OstrelError>> FakeDeviceSession::obtainToken(std::optional<QString> rejected)
{
    calls.append(rejected);
    if (m_token && rejected != m_token)
        co_return *m_token;
    m_token.reset();
    if (signInFailure)
        co_return *signInFailure;
    ++signIns;
    m_token = QStringLiteral("token-%1").arg(signIns);
    co_return *m_token;
}

} // namespace ostrel::test
