/*
 * Works out the top bar's contents from the store and the width. Each setter and each followed
 * store signal leads to update, which finds the selected agent, hands plain values to shownFor,
 * and keeps the result only if it differs from the last one. The getters read that kept result.
 */
#include "TopBarState.h"

#include <algorithm>

#include "common/Following.h"
#include "store/OstrelStore.h"
#include "store/StoreChats.h"

namespace ostrel {

TopBarState::TopBarState(QObject* parent)
    : QObject(parent)
{
    // Without this the accessibility label would be empty until a store or a width is set; now it
    // starts as "Show all agents".
    update();
}

QString TopBarState::stateTextFor(ControlLooks::DotState dot)
{
    switch (dot) {
    case ControlLooks::DotState::Working:
        return QStringLiteral("Working…");
    case ControlLooks::DotState::Asking:
        return QStringLiteral("Waiting for decision");
    case ControlLooks::DotState::Waiting:
        return QStringLiteral("Message waiting");
    case ControlLooks::DotState::Error:
        return QStringLiteral("Last reply failed");
    case ControlLooks::DotState::Idle:
    case ControlLooks::DotState::Unread:
        break;
    }
    return {};
}

QString TopBarState::agentsButtonLabel(const std::optional<QString>& agentName, const std::optional<QString>& summary)
{
    if (!agentName)
        return QStringLiteral("Show all agents");
    // For an agent "Ada" and a summary "2 working" this gives "Ada. Show all agents (2 working)".
    QString label = *agentName + QStringLiteral(". Show all agents");
    if (summary)
        label += QStringLiteral(" (") + *summary + u')';
    return label;
}

TopBarState::Shown TopBarState::shownFor(const Agent* selected, bool unread, bool lead,
                                         const std::optional<QString>& summary, double width)
{
    Shown shown;
    // Both limits are exclusive: at 380 there are no labels, at 381 there are; the state text
    // needs more than 600 and a selected agent.
    shown.labels = width > labelsAbove;
    shown.summary = summary;
    if (selected) {
        shown.agentName = selected->name;
        shown.dot = ControlLooks::dotState(selected->state, unread);
        shown.lead = lead;
        if (width > stateTextAbove)
            shown.stateText = stateTextFor(shown.dot);
    }
    shown.accessibleLabel = agentsButtonLabel(shown.agentName, shown.summary);
    return shown;
}

OstrelStore* TopBarState::store() const
{
    return m_store;
}

void TopBarState::setStore(OstrelStore* store)
{
    if (m_store == store)
        return;
    m_store = store;
    follow(m_connections, store, this, &TopBarState::update, &OstrelStore::agentsChanged,
           &StoreChats::selectedIDChanged, &StoreChats::unreadChanged, &OstrelStore::leadAgentIDChanged);
    emit storeChanged();
    update();
}

void TopBarState::setWidth(double width)
{
    if (m_width == width)
        return;
    m_width = width;
    emit widthChanged();
    update();
}

void TopBarState::update()
{
    // Stays null without a store, without a selection, or when the selected id is no longer among
    // the agents; the bar then shows no agent.
    const Agent* selected = nullptr;
    std::optional<QString> summary;
    if (m_store) {
        if (const std::optional<QString>& id = m_store->chats()->selectedID()) {
            const QList<Agent>& agents = m_store->agents();
            const auto found = std::find_if(agents.begin(), agents.end(), [&](const Agent& a) { return a.id == *id; });
            if (found != agents.end())
                selected = &*found;
        }
        summary = m_store->summarizeOtherAgents();
    }
    // A selected agent implies a store, so testing selected first also guards the uses of m_store.
    const Shown shown = shownFor(selected, selected && m_store->chats()->unread().contains(selected->id),
                                 selected && m_store->leadAgentID() == selected->id, summary, m_width);
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit changed();
}

} // namespace ostrel
