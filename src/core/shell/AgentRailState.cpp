/*
 * Turns gestures on a list of agents into calls on the store and the window. A drag runs from
 * beginDrag through any number of dragEntered calls to endDrag, with m_dragging as the only state
 * between them. The store and the AppUI may each be null, and the part that needs them is then
 * skipped.
 */
#include "AgentRailState.h"

#include "window/AppUI.h"
#include "store/AgentOperations.h"
#include "store/OstrelStore.h"
#include "store/StoreChats.h"

namespace ostrel {

AgentRailState::AgentRailState(QObject* parent)
    : QObject(parent)
{
}

OstrelStore* AgentRailState::store() const
{
    return m_store;
}

void AgentRailState::setStore(OstrelStore* store)
{
    if (m_store == store)
        return;
    m_store = store;
    m_rows.setStore(store);
    // An id dragged in the former store must not be moved in the new one.
    setDragging({});
    emit storeChanged();
}

void AgentRailState::beginDrag(const QString& agentId)
{
    setDragging(agentId);
}

void AgentRailState::dragEntered(const QString& targetId)
{
    // The dragged agent's own row can be entered too, and needs no move.
    if (m_dragging.isEmpty() || m_dragging == targetId || !m_store)
        return;
    m_store->agentOps()->moveAgent(m_dragging, targetId);
}

void AgentRailState::endDrag()
{
    setDragging({});
}

void AgentRailState::select(const QString& agentId, AppUI* ui)
{
    if (m_store)
        m_store->chats()->selectAgent(agentId);
    if (ui)
        ui->layout()->showPane(WindowLayout::NarrowView::Chat);
}

void AgentRailState::searchChat(const QString& agentId, AppUI* ui)
{
    if (!ui)
        return;
    // The callback holds its own guarded pointer and not `this`, so it does not depend on this
    // object and does nothing once the store is gone.
    QPointer<OstrelStore> store = m_store;
    ui->searchChat(agentId, [store](const QString& id) {
        if (store)
            store->chats()->selectAgent(id);
    });
}

void AgentRailState::makeLead(const QString& agentId)
{
    if (m_store)
        m_store->agentOps()->makeLead(agentId);
}

void AgentRailState::manageEnvironments(AppUI* ui)
{
    if (!ui)
        return;
    // The tab is chosen before the sheet is shown, so that it opens there.
    ui->sheets()->setSettingsTab(SettingsTab::environments);
    ui->sheets()->show(WindowSheets::SheetKind::Settings);
}

void AgentRailState::setDragging(const QString& agentId)
{
    if (m_dragging == agentId)
        return;
    m_dragging = agentId;
    emit draggingChanged();
}

} // namespace ostrel
