#include "workspace/WorkspaceLoader.h"

#include <QPointer>

#include "platform/Scheduler.h"

namespace ostrel {

WorkspaceLoadFailure WorkspaceLoadFailure::make(QString message, bool unreachable)
{
    return {QUuid::createUuid(), std::move(message), unreachable};
}

bool WorkspaceLoadFailure::isUnreachable(Domain domain, int code)
{
    // A status the server answered, a bad certificate or a refused scheme all
    // come from a host that was reached.
    if (domain != Domain::internal && domain != Domain::connection && domain != Domain::dns && domain != Domain::http)
        return false;
    switch (code) {
    case -7:   // timed out
    case -21:  // the network changed
    case -100: // connection closed
    case -101: // connection reset
    case -102: // connection refused
    case -103: // connection aborted
    case -104: // connection failed
    case -105: // name not resolved
    case -106: // no network
    case -109: // address unreachable
    case -118: // connection timed out
    case -130: // proxy connection failed
    case -137: // name resolution failed
    case -324: // empty response: the server closed the connection
    case -800: // the DNS server failed
    case -803: // DNS timed out
        return true;
    default:
        return false;
    }
}

bool WorkspaceLoadFailure::isCancellation(int code)
{
    return code == abortedCode;
}

WorkspaceLoader::WorkspaceLoader(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
{
}

std::chrono::milliseconds WorkspaceLoader::retryDelay(int retries)
{
    using namespace std::chrono_literals;
    if (retries < 0)
        return 0ms;
    if (retries > 4)
        return 10s;
    return std::chrono::seconds(1 << retries);
}

void WorkspaceLoader::started()
{
    setLoading(true);
    setCommitted(false);
    cancelPending();
}

void WorkspaceLoader::setCommitted(bool committed)
{
    if (m_committed == committed)
        return;
    m_committed = committed;
    emit committedChanged();
}

void WorkspaceLoader::finished()
{
    setLoading(false);
    if (m_failure) {
        m_failure.reset();
        emit failureChanged();
    }
    setRetries(0);
    cancelPending();
}

void WorkspaceLoader::fail(WorkspaceLoadFailure failure)
{
    setLoading(false);
    const bool unreachable = failure.unreachable;
    if (m_failure != failure) {
        m_failure = std::move(failure);
        emit failureChanged();
    }
    if (!unreachable)
        return;
    cancelPending();
    const quint64 number = ++m_nextPending;
    m_pending = number;
    QPointer<WorkspaceLoader> self(this);
    m_scheduler.after(retryDelay(m_retries), this, [self, number] {
        if (!self || self->m_pending != number)
            return;
        self->m_pending = 0;
        self->retryNow();
    });
}

void WorkspaceLoader::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void WorkspaceLoader::retryNow()
{
    if (!m_failure || m_loading)
        return;
    cancelPending();
    callLoad();
}

void WorkspaceLoader::resume(bool wasHidden, bool webViewLoading)
{
    const bool stalled = wasHidden && m_loading && (!webViewLoading || !m_committed);
    if (!m_failure && !stalled)
        return;
    setLoading(false);
    cancelPending();
    callLoad();
}

void WorkspaceLoader::callLoad()
{
    if (!m_load || !m_load())
        return;
    setRetries(m_retries + 1);
    setLoading(true);
}

void WorkspaceLoader::setRetries(int retries)
{
    if (m_retries == retries)
        return;
    m_retries = retries;
    emit retriesChanged();
}

} // namespace ostrel
