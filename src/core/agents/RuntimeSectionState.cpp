/*
 * Loads an agent's runtime version, runs its update and turns both into what the section shows. A
 * new store or agent id starts runLoad(), the refresh button does so again, and update() starts
 * runUpdate(); their replies go into m_info and m_result and then to redraw(), which builds the
 * view with runtimeSectionView(). refresh() and update() are in turn gated by flags in that view,
 * so it must be rebuilt after a change of state.
 */
#include "agents/RuntimeSectionState.h"

#include "store/AgentOperations.h"
#include "store/OstrelStore.h"

namespace ostrel {

RuntimeSectionView runtimeSectionView(const RuntimeInfo& info, bool updating,
                                      const std::optional<RuntimeUpdateResult>& result)
{
    RuntimeSectionView view;
    view.updating = updating;
    view.refreshEnabled = !updating && info.state != RuntimeInfo::State::loading;
    switch (info.state) {
    case RuntimeInfo::State::loading:
        view.row = RuntimeSectionView::loadingRow;
        break;
    case RuntimeInfo::State::failed:
        view.row = RuntimeSectionView::failedRow;
        view.failure = info.failure;
        break;
    case RuntimeInfo::State::ready: {
        // Ready without a version hides the section, and the early return leaves out any update
        // result too.
        if (!info.version) {
            view.shown = false;
            return view;
        }
        const RuntimeVersion& v = *info.version;
        view.row = RuntimeSectionView::readyRow;
        view.name = v.name;
        view.versionText = v.installed.value_or(QStringLiteral("Version unknown"));
        if (v.available) {
            view.status = RuntimeSectionView::available;
            view.statusText = v.latest ? *v.latest + QStringLiteral(" available") : QStringLiteral("Update available");
        } else if (v.installed && v.latest) {
            // Needs both versions known; if either is missing and no update is reported, status
            // stays noStatus.
            view.status = RuntimeSectionView::upToDate;
            view.statusText = QStringLiteral("Up to date");
        }
        // With an update command and a known installed version, the button shows if an update is
        // available or the latest version is unknown: installed 1.2 and latest 1.2 without
        // available hides it, installed 1.2 and no latest shows it.
        view.showsUpdate = v.updateCommand && v.installed && (!v.latest || v.available);
        if (v.updateCommand)
            view.updateHelp = QStringLiteral("Runs ") + *v.updateCommand;
        view.footer = v.detail.value_or(QString());
        break;
    }
    }
    if (result) {
        view.result = result->ok ? RuntimeSectionView::finished : RuntimeSectionView::notFinished;
        if (result->ok)
            view.resultText = QStringLiteral("Update finished.");
        else if (result->output.isEmpty())
            view.resultText = QStringLiteral("The update did not finish.");
        else
            view.resultText = QStringLiteral("The update did not finish: ") + result->output;
    }
    return view;
}

RuntimeSectionState::RuntimeSectionState(QObject* parent) : QObject(parent)
{
    m_view = runtimeSectionView(m_info, m_updating, m_result);
}

OstrelStore* RuntimeSectionState::store() const
{
    return m_store;
}

void RuntimeSectionState::setStore(OstrelStore* store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
    // Outdates any load still running, so its reply for the old store is dropped in runLoad().
    ++m_generation;
    load(false);
}

void RuntimeSectionState::setAgentId(const QString& agentId)
{
    if (m_agentId == agentId)
        return;
    m_agentId = agentId;
    emit agentIdChanged();
    ++m_generation;
    load(false);
}

void RuntimeSectionState::redraw()
{
    m_view = runtimeSectionView(m_info, m_updating, m_result);
    emit viewChanged();
}

void RuntimeSectionState::refresh()
{
    if (!m_view.refreshEnabled)
        return;
    load(true);
}

void RuntimeSectionState::load(bool refresh)
{
    if (!m_store || m_agentId.isEmpty())
        return;
    // Only the refresh button clears an earlier update's result.
    if (refresh)
        m_result.reset();
    // Back to the loading state, which also disables refresh until the reply.
    m_info = RuntimeInfo{};
    redraw();
    runLoad(QPointer<RuntimeSectionState>(this), m_store, m_agentId, refresh, m_generation);
}

QCoro::Task<> RuntimeSectionState::runLoad(QPointer<RuntimeSectionState> self, QPointer<OstrelStore> store,
                                           QString agentId, bool refresh, quint64 generation)
{
    auto loaded = co_await store->agentOps()->loadRuntimeVersion(agentId, refresh);
    // A load started at generation 1 for one agent finds 2 here once the id has changed, and
    // leaves the new agent's data alone.
    if (!self || self->m_generation != generation)
        co_return;
    if (loaded)
        self->m_info = RuntimeInfo{RuntimeInfo::State::ready, {}, *loaded};
    else
        self->m_info = RuntimeInfo{RuntimeInfo::State::failed, loaded.error().message, std::nullopt};
    self->redraw();
}

void RuntimeSectionState::update()
{
    if (!m_store || m_agentId.isEmpty() || m_updating || !m_view.showsUpdate)
        return;
    m_updating = true;
    m_result.reset();
    redraw();
    runUpdate(QPointer<RuntimeSectionState>(this), m_store, m_agentId);
}

QCoro::Task<> RuntimeSectionState::runUpdate(QPointer<RuntimeSectionState> self, QPointer<OstrelStore> store,
                                             QString agentId)
{
    auto updated = co_await store->agentOps()->updateRuntime(agentId);
    if (!self)
        co_return;
    // A reply with ok false still carries the runtime's state, so m_info is replaced either way;
    // when the request itself fails, m_info stays and the error message takes the place of the
    // output.
    if (updated) {
        self->m_result = RuntimeUpdateResult{updated->ok, updated->output};
        self->m_info = RuntimeInfo{RuntimeInfo::State::ready, {}, updated->runtime};
    } else {
        self->m_result = RuntimeUpdateResult{false, updated.error().message};
    }
    self->m_updating = false;
    self->redraw();
}

} // namespace ostrel
