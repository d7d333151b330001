/*
 * Presents the agents as list rows and turns each write into the model signals that fit it.
 * setAgents picks between no change, a pure reorder and a general replacement, while upsert and
 * removeAll work by id. Rows may share an id, which is why the reorder path first proves that ids
 * are unique.
 */
#include "store/AgentListModel.h"

namespace ostrel {

namespace {

// Same agents, by id, in any order; ids unique on both sides.
bool sameAgentsReordered(const QList<Agent>& a, const QList<Agent>& b)
{
    // Equal sizes matter: once each agent in b has used up a different one from a, none can be
    // left over.
    if (a.size() != b.size())
        return false;
    QHash<QString, const Agent*> byId;
    for (const Agent& agent : a) {
        if (byId.contains(agent.id))
            return false;
        byId.insert(agent.id, &agent);
    }
    for (const Agent& agent : b) {
        // take() removes the entry, so an id repeated in b finds null the second time. Example: a
        // = [x, y] and b = [x, x] fails at the second x.
        const Agent* other = byId.take(agent.id);
        if (!other || !(*other == agent))
            return false;
    }
    return true;
}

} // namespace

AgentListModel::AgentListModel(QObject* parent) : RecordListModel(parent) {}

qsizetype AgentListModel::rowOf(const QString& id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == id)
            return i;
    }
    return -1;
}

QVariant AgentListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Agent& a = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return a.name;
    case IdRole:
        return a.id;
    case KindRole:
        return json::enumText(a.kind);
    case ColorRole:
        return a.color;
    case BusyRole:
        return a.busy;
    case StateRole:
        return json::enumText(a.state);
    case AgentRecordRole:
        return QVariant::fromValue(a);
    default:
        return {};
    }
}

QHash<int, QByteArray> AgentListModel::roleNames() const
{
    return {
        {IdRole, "agentId"}, {NameRole, "name"},   {KindRole, "kind"},   {ColorRole, "color"},
        {BusyRole, "busy"},  {StateRole, "state"}, {AgentRecordRole, "agent"},
    };
}

bool AgentListModel::setAgents(QList<Agent> agents)
{
    if (agents == m_rows)
        return false;
    // Kept now because replaceRows changes m_rows, and countChanged depends on the difference.
    const qsizetype before = m_rows.size();
    if (sameAgentsReordered(m_rows, agents)) {
        reorder(std::move(agents));
        return true;
    }
    replaceRows(std::move(agents));
    if (m_rows.size() != before)
        emit countChanged();
    return true;
}

bool AgentListModel::upsert(const Agent& agent)
{
    const qsizetype row = rowOf(agent.id);
    if (row >= 0) {
        if (m_rows.at(row) == agent)
            return false;
        m_rows[row] = agent;
        // No roles are named, which tells views that all of them may have changed.
        emit dataChanged(index(int(row)), index(int(row)));
        return true;
    }
    const int at = int(m_rows.size());
    // Must come before the append; first and last are inclusive, so the same number twice means
    // one row.
    beginInsertRows({}, at, at);
    m_rows.append(agent);
    endInsertRows();
    emit countChanged();
    return true;
}

bool AgentListModel::removeAll(const QString& id)
{
    const bool removed = removeRowsWithId(id);
    if (removed)
        emit countChanged();
    return removed;
}

void AgentListModel::reorder(QList<Agent> agents)
{
    QHash<QString, qsizetype> newRow;
    for (qsizetype i = 0; i < agents.size(); ++i)
        newRow.insert(agents.at(i).id, i);
    QList<qsizetype> newRowOf(m_rows.size());
    // Maps old row to new row. Example: A, B, C becoming C, A, B gives 1, 2, 0. An id missing from
    // the new list would silently map to row 0, so callers must pass sameAgentsReordered first.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        newRowOf[i] = newRow.value(m_rows.at(i).id);
    moveRows(std::move(agents), newRowOf, QAbstractItemModel::NoLayoutChangeHint);
}

} // namespace ostrel
