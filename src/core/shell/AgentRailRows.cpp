/*
 * Keeps a list model in step with a store's agents. Each followed signal runs update(), which
 * builds the whole new list through rowFor and compares it with m_rows. Views are then told of row
 * moves for a reorder, a reset when ids came or went, or dataChanged for rows whose content
 * differs.
 */
#include "AgentRailRows.h"

#include <algorithm>

#include "common/Following.h"
#include "model/AgentStatusTexts.h"
#include "store/OstrelStore.h"
#include "store/StoreChats.h"
#include "store/StoreServer.h"
#include "window/ControlLooks.h"

namespace ostrel {

namespace {

QList<QString> idsOf(const QList<AgentRailRows::Row>& rows)
{
    QList<QString> ids;
    ids.reserve(rows.size());
    for (const auto& row : rows)
        ids.append(row.id);
    return ids;
}

// Takes copies because it sorts them. Equal order gives false, as nothing has to move, and so do
// repeated ids, since rows are moved by looking up their id. For example, a b c against c a b
// gives true, while a a b against b a a gives false.
bool sameIdsReordered(QList<QString> a, QList<QString> b)
{
    if (a.size() != b.size() || a == b)
        return false;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b && std::adjacent_find(a.begin(), a.end()) == a.end();
}

} // namespace

AgentRailRows::Row AgentRailRows::rowFor(const Agent& agent, const QSet<QString>& unread,
                                         const std::optional<QString>& lead, const std::optional<QString>& selected,
                                         bool runsOn)
{
    const DotState dot = dotState(agent, unread);
    Row row;
    row.id = agent.id;
    row.name = agent.name;
    row.busy = agent.busy;
    // A separate state from `dot` above, which only feeds the status line; this one is kept as a
    // plain number for DotRole.
    row.dot = int(ControlLooks::dotState(agent.state, unread.contains(agent.id)));
    row.statusLine = statusLine(agent, dot, runsOn).value_or(QString());
    if (runsOn) {
        row.harness = agent.runsOn.harness.value_or(QString());
        row.help = kindLine(agent);
    }
    row.lead = lead && *lead == agent.id;
    row.selected = selected && *selected == agent.id;
    return row;
}

AgentRailRows::AgentRailRows(QObject* parent)
    : QAbstractListModel(parent)
{
}

void AgentRailRows::setStore(OstrelStore* store)
{
    if (m_store == store)
        return;
    m_store = store;
    follow(m_connections, store, this, &AgentRailRows::update, &OstrelStore::agentsChanged,
           &StoreChats::unreadChanged, &OstrelStore::leadAgentIDChanged, &StoreChats::selectedIDChanged,
           &StoreServer::settingsChanged);
    // Connecting brings no signal for what the new store already holds, so the rows are built
    // here; with a null store the list becomes empty.
    update();
}

int AgentRailRows::rowCount(const QModelIndex& parent) const
{
    // A valid parent is itself a row, and rows in a flat list have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AgentRailRows::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.id;
    case Qt::DisplayRole:
    case NameRole:
        return row.name;
    case BusyRole:
        return row.busy;
    case DotRole:
        return row.dot;
    case StatusLineRole:
        return row.statusLine;
    case HarnessRole:
        return row.harness;
    case HelpRole:
        return row.help;
    case LeadRole:
        return row.lead;
    case SelectedRole:
        return row.selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> AgentRailRows::roleNames() const
{
    return {
        {IdRole, "agentId"},       {NameRole, "name"},       {BusyRole, "busy"},
        {DotRole, "dot"},          {StatusLineRole, "statusLine"}, {HarnessRole, "harness"},
        {HelpRole, "help"},        {LeadRole, "lead"},       {SelectedRole, "selected"},
    };
}

void AgentRailRows::update()
{
    QList<Row> next;
    if (m_store) {
        const ServerSettings& settings = m_store->server()->settings();
        const bool runsOn = settings.showRunsOn.value_or(true);
        const QList<Agent>& agents = m_store->agents();
        next.reserve(agents.size());
        for (const Agent& agent : agents)
            next.append(rowFor(agent, m_store->chats()->unread(), m_store->leadAgentID(), m_store->chats()->selectedID(), runsOn));
    }
    // Followed signals can fire for changes that no row shows; the views then hear nothing.
    if (next == m_rows)
        return;

    const QList<QString> nextIds = idsOf(next);
    if (sameIdsReordered(idsOf(m_rows), nextIds)) {
        // Move each row to its new place in turn, top down.
        for (qsizetype to = 0; to < next.size(); ++to) {
            // Rows above `to` are already in place, so the search starts here. It ends within the
            // list because both lists hold the same ids, and a row can only move up.
            qsizetype from = to;
            while (m_rows.at(from).id != nextIds.at(to))
                ++from;
            if (from == to)
                continue;
            // Qt counts the destination before the row is taken out, which for an upward move
            // equals the index QList::move uses. Turning a b c into c a b takes one move, from 2
            // to 0; a and b are then in place.
            beginMoveRows({}, int(from), int(from), {}, int(to));
            m_rows.move(from, to);
            endMoveRows();
        }
    }
    // After a pure reorder the ids agree by now, so the reset is skipped and the delegates
    // survive.
    if (idsOf(m_rows) != nextIds) {
        // Worked out before next is moved from and m_rows is replaced.
        const bool countChanges = m_rows.size() != next.size();
        beginResetModel();
        m_rows = std::move(next);
        endResetModel();
        if (countChanges)
            emit countChanged();
        return;
    }
    // Both lists now have the same ids at the same places, so they can be compared by index. This
    // also catches content that changed together with a reorder, as the moves carried the old
    // content along.
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (m_rows.at(i) == next.at(i))
            continue;
        m_rows[i] = next.at(i);
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

} // namespace ostrel
