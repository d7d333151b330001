/*
 * Loads the version list, restores a chosen version and reveals the one the window asks for. A
 * change of the store or of its latest commit passes through keyMaybeChanged, which starts a
 * numbered load; the answer goes to takeCommits or setError. A restore has two steps, askRestore
 * and then confirmRestore, and ends with a load of its own. The coroutines are static and hold
 * weak pointers, because the panel can be destroyed while they wait.
 */
#include "workspace/HistoryPanelState.h"

#include "store/OstrelStore.h"
#include "store/StoreServer.h"
#include "store/ServerDataOperations.h"
#include "window/AppUI.h"

namespace ostrel {

HistoryPanelState::HistoryPanelState(QObject* parent)
    : QObject(parent)
    , m_versions(new HistoryVersions(this))
{
}

QString HistoryPanelState::introText()
{
    return QStringLiteral(
        "Every change an agent makes is saved as a version. Restoring one adds a new version, so nothing is lost.");
}

QString HistoryPanelState::confirmMessage()
{
    return QStringLiteral(
        "The Workspace goes back to how it was then. This is saved as a new version, so you can undo it the same way.");
}

QString HistoryPanelState::restoreActionText(const QString& subject)
{
    return QStringLiteral("Restore “") + subject + QStringLiteral("”");
}

QString HistoryPanelState::restoreButtonText(bool busy)
{
    return busy ? QStringLiteral("Restoring…") : QStringLiteral("Restore this version");
}

QString HistoryPanelState::toggleHint(bool open)
{
    return open ? QStringLiteral("Hides what changed") : QStringLiteral("Shows what changed");
}

void HistoryPanelState::setStore(OstrelStore* store)
{
    if (m_store == store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store) {
        connect(store->server(), &StoreServer::latestCommitChanged, this, &HistoryPanelState::keyMaybeChanged);
        connect(store, &OstrelStore::agentsChanged, this, [this] {
            if (m_store)
                m_versions->setAgents(m_store->agents());
        });
        // The signal reports later changes only; agents the store already has are taken here.
        m_versions->setAgents(store->agents());
    }
    // A store of its own: the panel starts over.
    m_key.reset();
    emit storeChanged();
    // With the key unset this loads even when the new store has no latest commit yet.
    keyMaybeChanged();
}

void HistoryPanelState::setUi(AppUI* ui)
{
    if (m_ui == ui)
        return;
    if (m_ui)
        disconnect(m_ui, nullptr, this, nullptr);
    m_ui = ui;
    if (ui)
        connect(ui, &AppUI::focusCommitChanged, this, [this] {
            if (m_ui)
                reveal(m_ui->focusCommit());
        });
    emit uiChanged();
    // A hash set before the panel was attached sends no signal, so it is picked up here.
    if (ui)
        reveal(ui->focusCommit());
}

std::optional<QString> HistoryPanelState::key() const
{
    if (!m_store || !m_store->server()->latestCommit())
        return std::nullopt;
    return m_store->server()->latestCommit()->hash;
}

void HistoryPanelState::keyMaybeChanged()
{
    if (!m_store)
        return;
    const std::optional<QString> now = key();
    // The outer optional tells whether a key was ever taken, the inner one whether there is a
    // latest commit. Unset against none loads, none against "abc" loads, and "abc" against "abc"
    // does not.
    if (m_key && *m_key == now)
        return;
    m_key = now;
    // Raising the number outdates loads still waiting: if load 1 answers after load 2 has started,
    // it finds 1 against 2 and its answer is dropped, error included.
    load(QPointer<HistoryPanelState>(this), ++m_generation);
}

QCoro::Task<> HistoryPanelState::load(QPointer<HistoryPanelState> self, std::optional<quint64> generation)
{
    if (!self || !self->m_store)
        co_return;
    ++self->m_loads;
    emit self->loadsChanged();
    auto result = co_await self->m_store->serverData()->loadWorkspaceHistory();
    if (!self || (generation && *generation != self->m_generation))
        co_return;
    if (!result) {
        // The versions from an earlier load stay in the list beside the error.
        self->setError(result.error().message);
        co_return;
    }
    self->takeCommits(std::move(*result));
}

void HistoryPanelState::takeCommits(QList<Commit> commits)
{
    m_versions->setCommits(std::move(commits));
    if (!m_loaded) {
        m_loaded = true;
        emit loadedChanged();
    }
    // A successful load also clears the error a failed restore left.
    setError(QString());
    // A focus hash that came before the first load, or that the old list did not hold, gets
    // another try with the new rows.
    if (m_ui)
        reveal(m_ui->focusCommit());
}

void HistoryPanelState::setError(const QString& error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

void HistoryPanelState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void HistoryPanelState::setOpen(const QString& hash)
{
    if (m_open == hash)
        return;
    m_open = hash;
    emit openHashChanged();
}

void HistoryPanelState::toggle(const QString& hash)
{
    // An empty hash stands for no expanded row.
    setOpen(m_open == hash ? QString() : hash);
}

void HistoryPanelState::view(int row)
{
    if (row < 0 || row >= m_versions->commits().size())
        return;
    // The commit is copied, so the sheet keeps its version when a load replaces the rows and their
    // numbers shift.
    m_viewing = m_versions->commits().at(row);
    emit viewingChanged();
}

void HistoryPanelState::closeViewing()
{
    if (!m_viewing)
        return;
    m_viewing.reset();
    emit viewingChanged();
}

void HistoryPanelState::askRestore(int row)
{
    if (row < 0 || row >= m_versions->commits().size())
        return;
    m_restoring = m_versions->commits().at(row);
    emit restoringChanged();
}

void HistoryPanelState::dismissRestore()
{
    if (!m_restoring)
        return;
    m_restoring.reset();
    emit restoringChanged();
}

void HistoryPanelState::confirmRestore()
{
    if (!m_restoring || !m_store)
        return;
    // Taken before dismissRestore, which empties m_restoring.
    const QString hash = m_restoring->hash;
    dismissRestore();
    setBusy(true);
    // The store and the window are passed on their own, so the restore can go on without reading
    // them from a panel that may be gone.
    restore(QPointer<HistoryPanelState>(this), m_store, m_ui, hash);
}

QCoro::Task<> HistoryPanelState::restore(QPointer<HistoryPanelState> self, QPointer<OstrelStore> store,
                                         QPointer<AppUI> ui, QString hash)
{
    if (!store)
        co_return;
    auto result = co_await store->serverData()->restoreWorkspace(hash);
    if (!result) {
        if (self) {
            self->setError(result.error().message);
            self->setBusy(false);
        }
        co_return;
    }
    // The window's page shows the restored version even when the panel has closed.
    if (ui)
        ui->requestReload();
    if (!self)
        co_return;
    // Without a generation, a newer key cannot discard this answer. Waiting for it keeps the panel
    // busy until the list has been loaded again or the load has failed.
    co_await load(self, std::nullopt);
    if (self)
        self->setBusy(false);
}

void HistoryPanelState::reveal(const QString& hash)
{
    // The window's focus hash is left in place here, so takeCommits can try it again after the
    // load.
    if (hash.isEmpty() || !m_loaded)
        return;
    const int row = m_versions->indexOf(hash);
    if (row < 0)
        return;
    setOpen(hash);
    emit scrollToRow(row);
    // The request is used up, so later loads do not scroll back to it. If clearing it signals a
    // change, the nested reveal gets an empty hash and returns at its first test.
    if (m_ui)
        m_ui->setFocusCommit(QString());
}

} // namespace ostrel
