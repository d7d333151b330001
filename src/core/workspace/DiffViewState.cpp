/*
 * Fetches the diff of one version through the store and puts its text into the line model. The
 * store and hash have to be set before load, which starts a single coroutine that ends with either
 * lines or an error.
 */
#include "workspace/DiffViewState.h"

#include "store/OstrelStore.h"
#include "store/ServerDataOperations.h"

namespace ostrel {

DiffViewState::DiffViewState(QObject* parent)
    : QObject(parent)
    , m_lines(new DiffLines(this))
{
}

void DiffViewState::setStore(OstrelStore* store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
}

void DiffViewState::setHash(const QString& hash)
{
    if (m_hash == hash)
        return;
    m_hash = hash;
    emit hashChanged();
}

void DiffViewState::load()
{
    if (m_started)
        return;
    // Stays set after a failure too, so a second call does nothing.
    m_started = true;
    fetch(QPointer<DiffViewState>(this));
}

QCoro::Task<> DiffViewState::fetch(QPointer<DiffViewState> self)
{
    if (!self->m_store) {
        self->m_error = QStringLiteral("Ostrel is not connected.");
        emit self->errorChanged();
        co_return;
    }
    const QString hash = self->m_hash;
    auto result = co_await self->m_store->serverData()->loadWorkspaceDiff(hash);
    // The view can be destroyed during the wait, so no member is touched before this test.
    if (!self)
        co_return;
    if (!result) {
        self->m_error = result.error().message;
        emit self->errorChanged();
        co_return;
    }
    self->m_lines->setText(*result);
    self->m_loaded = true;
    emit self->loadedChanged();
}

} // namespace ostrel
