/*
 * Turns the store's agents, unread set and backend state, plus the layout's hidden flags, into the
 * labels, dot and button state of the window bar. The static functions hold the rules; the
 * instance methods of the same name apply them to the current ui and do nothing without one.
 * Signals from the store and the layout lead to update(), which recomputes the whole state and
 * emits changed() if something differs. The toggles write to the layout and rely on its signals to
 * bring the new labels back.
 */
#include "WindowBarState.h"

#include <algorithm>

#include "common/Following.h"
#include "store/OstrelStore.h"
#include "store/StoreChats.h"
#include "store/StoreServer.h"

namespace ostrel {

WindowBarState::WindowBarState(QObject* parent)
    : QObject(parent)
{
    // Fills the labels before a store or ui is set; with neither, both panes count as shown and
    // both labels start with "Hide".
    update();
}

bool WindowBarState::anyWaiting(const QList<Agent>& agents, const QSet<QString>& unread)
{
    return std::any_of(agents.begin(), agents.end(), [&](const Agent& agent) {
        return agent.state == AgentState::asking || (agent.state == AgentState::idle && unread.contains(agent.id));
    });
}

bool WindowBarState::workspaceCountsHidden(bool chatHidden, bool workspaceHidden)
{
    // With both flags set this gives false, so toggleWorkspace then hides the Workspace and brings
    // the chat back.
    return workspaceHidden && !chatHidden;
}

QString WindowBarState::chatToggleLabel(bool chatHidden, bool waiting)
{
    if (!chatHidden)
        return QStringLiteral("Hide the agents and chat");
    return waiting ? QStringLiteral("Show the agents and chat (an agent is waiting)")
                   : QStringLiteral("Show the agents and chat");
}

QString WindowBarState::workspaceToggleLabel(bool countsHidden)
{
    return countsHidden ? QStringLiteral("Show the Workspace") : QStringLiteral("Hide the Workspace");
}

QString WindowBarState::backendLabelFor(BackendStatus::State state)
{
    switch (state) {
    case BackendStatus::State::starting:
        return QStringLiteral("Backend starting");
    case BackendStatus::State::running:
        return QStringLiteral("Backend running");
    case BackendStatus::State::down:
        return QStringLiteral("Backend stopped");
    case BackendStatus::State::absent:
        // An absent backend leaves the switch and shares the final return with values that have no
        // case.
        break;
    }
    return QStringLiteral("No backend");
}

QColor WindowBarState::backendDotFor(const Palette& palette, BackendStatus::State state)
{
    switch (state) {
    case BackendStatus::State::starting:
        return palette.warn;
    case BackendStatus::State::running:
        return palette.ok;
    case BackendStatus::State::down:
    case BackendStatus::State::absent:
        break;
    }
    return palette.danger;
}

void WindowBarState::toggleChat(AppUI& ui)
{
    const bool wasShown = !ui.layout()->chatHidden();
    ui.layout()->setChatHidden(wasShown);
    // Hiding the chat must reveal the Workspace, or a Workspace hidden earlier would leave the
    // layout empty. Showing the chat leaves the Workspace flag as it was.
    if (wasShown)
        ui.layout()->setWorkspaceHidden(false);
}

void WindowBarState::toggleWorkspace(AppUI& ui)
{
    // Read before either setter runs, since both steps below depend on the state at the click.
    // Example: chat shown and Workspace hidden gives true, so the Workspace is shown and the chat
    // flag stays untouched.
    const bool hiddenNow = workspaceCountsHidden(ui.layout()->chatHidden(), ui.layout()->workspaceHidden());
    ui.layout()->setWorkspaceHidden(!hiddenNow);
    if (!hiddenNow)
        ui.layout()->setChatHidden(false);
}

void WindowBarState::togglePanel(AppUI& ui, WindowLayout::Panel panel)
{
    ui.layout()->setPanel(ui.layout()->panel() == panel ? WindowLayout::Panel::None : panel);
    // Runs on closing as well as on opening, so the narrow layout ends on the Workspace either
    // way.
    ui.layout()->showPane(WindowLayout::NarrowView::Workspace);
}

void WindowBarState::reload(AppUI& ui)
{
    ui.requestReload();
    ui.layout()->showPane(WindowLayout::NarrowView::Workspace);
}

OstrelStore* WindowBarState::store() const
{
    return m_store;
}

void WindowBarState::setStore(OstrelStore* store)
{
    if (m_store == store)
        return;
    m_store = store;
    follow(m_storeConnections, store, this, &WindowBarState::update, &OstrelStore::agentsChanged,
           &StoreChats::unreadChanged, &StoreServer::workspaceChanged);
    emit storeChanged();
    // Connecting reports nothing about the state the new store already holds, so it is read here;
    // a null store resets the waiting dot and the backend.
    update();
}

void WindowBarState::setUi(AppUI* ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    follow(m_uiConnections, ui ? ui->layout() : nullptr, this, &WindowBarState::update,
           &WindowLayout::chatHiddenChanged, &WindowLayout::workspaceHiddenChanged);
    emit uiChanged();
    update();
}

QColor WindowBarState::backendDot(const Palette& palette) const
{
    return backendDotFor(palette, m_backendState);
}

void WindowBarState::toggleChat()
{
    if (m_ui)
        toggleChat(*m_ui);
}

void WindowBarState::toggleWorkspace()
{
    if (m_ui)
        toggleWorkspace(*m_ui);
}

void WindowBarState::togglePanel(WindowLayout::Panel panel)
{
    if (m_ui)
        togglePanel(*m_ui, panel);
}

void WindowBarState::reload()
{
    if (m_ui)
        reload(*m_ui);
}

void WindowBarState::update()
{
    const bool chatHidden = m_ui && m_ui->layout()->chatHidden();
    const bool workspaceHidden = m_ui && m_ui->layout()->workspaceHidden();
    // The hidden chat is tested first, so the agents are not searched while the chat shows.
    const bool waiting = chatHidden && m_store && anyWaiting(m_store->agents(), m_store->chats()->unread());
    const QString chatLabel = chatToggleLabel(chatHidden, waiting);
    const QString workspaceLabel = workspaceToggleLabel(workspaceCountsHidden(chatHidden, workspaceHidden));
    bool backendShown = false;
    // Stays absent without a store or Workspace, which also keeps backendShown false.
    BackendStatus::State backendState = BackendStatus::State::absent;
    if (m_store && m_store->server()->workspace()) {
        backendState = m_store->server()->workspace()->backend.state;
        backendShown = backendState != BackendStatus::State::absent;
    }
    // The backend's label and dot colour derive from backendState, so comparing the state covers
    // them too.
    if (waiting == m_waiting && chatLabel == m_chatLabel && workspaceLabel == m_workspaceLabel
        && backendShown == m_backendShown && backendState == m_backendState)
        return;
    m_waiting = waiting;
    m_chatLabel = chatLabel;
    m_workspaceLabel = workspaceLabel;
    m_backendShown = backendShown;
    m_backendState = backendState;
    emit changed();
}

} // namespace ostrel
