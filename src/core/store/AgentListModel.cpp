#include "store/AgentListModel.h"

#include "store/ListDiff.h"

namespace ostrel {

namespace {

const QString& agentId(const Agent& a)
{
    return a.id;
}

// Same agents, by id, in any order; ids unique on both sides.
bool sameAgentsReordered(const QList<Agent>& a, const QList<Agent>& b)
{
    if (a.size() != b.size())
        return false;
    QHash<QString, const Agent*> byId;
    for (const Agent& agent : a) {
        if (byId.contains(agent.id))
            return false;
        byId.insert(agent.id, &agent);
    }
    for (const Agent& agent : b) {
        const Agent* other = byId.take(agent.id);
        if (!other || !(*other == agent))
            return false;
    }
    return true;
}

} // namespace

AgentListModel::AgentListModel(QObject* parent) : QAbstractListModel(parent) {}

qsizetype AgentListModel::rowOf(const QString& id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == id)
            return i;
    }
    return -1;
}

int AgentListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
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
    const qsizetype before = m_rows.size();
    if (sameAgentsReordered(m_rows, agents)) {
        reorder(std::move(agents));
        return true;
    }
    auto plan = planListDiff(m_rows, agents, agentId);
    if (!plan) {
        beginResetModel();
        m_rows = std::move(agents);
        endResetModel();
    } else {
        for (const ListDiff::Run& run : plan->removals) {
            beginRemoveRows({}, int(run.first), int(run.first + run.count - 1));
            m_rows.remove(run.first, run.count);
            endRemoveRows();
        }
        for (const ListDiff::Run& run : plan->insertions) {
            beginInsertRows({}, int(run.first), int(run.first + run.count - 1));
            for (qsizetype i = run.first; i < run.first + run.count; ++i)
                m_rows.insert(i, agents.at(i));
            endInsertRows();
        }
        for (const ListDiff::Run& run : plan->changes) {
            for (qsizetype i = run.first; i < run.first + run.count; ++i)
                m_rows[i] = agents.at(i);
            emit dataChanged(index(int(run.first)), index(int(run.first + run.count - 1)));
        }
    }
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
        emit dataChanged(index(int(row)), index(int(row)));
        return true;
    }
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.append(agent);
    endInsertRows();
    emit countChanged();
    return true;
}

bool AgentListModel::removeAll(const QString& id)
{
    bool removed = false;
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (m_rows.at(i).id != id)
            continue;
        beginRemoveRows({}, int(i), int(i));
        m_rows.remove(i);
        endRemoveRows();
        removed = true;
    }
    if (removed)
        emit countChanged();
    return removed;
}

void AgentListModel::reorder(QList<Agent> agents)
{
    emit layoutAboutToBeChanged();
    QHash<QString, int> newRow;
    for (qsizetype i = 0; i < agents.size(); ++i)
        newRow.insert(agents.at(i).id, int(i));
    QList<int> rowMap(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        rowMap[i] = newRow.value(m_rows.at(i).id);
    m_rows = std::move(agents);
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex& old : persistent)
        moved.append(index(rowMap.at(old.row()), old.column()));
    changePersistentIndexList(persistent, moved);
    emit layoutChanged();
}

} // namespace ostrel
