#pragma once
// The store's agents in the rail's order, as a list model. Owned by the
// store, which is its only writer. Replacing the whole list changes only the
// rows that differ; a reorder keeps persistent indexes on their agents.
// Main thread only.

#include <QList>
#include <QtQml/qqmlregistration.h>

#include "model/Agent.h"
#include "store/RecordListModel.h"

namespace ostrel {

class AgentListModel : public RecordListModel<Agent> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The agent list belongs to the store.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        KindRole,
        ColorRole,
        BusyRole,
        StateRole,
        AgentRecordRole, // the whole Agent
    };
    Q_ENUM(Role)

    explicit AgentListModel(QObject* parent = nullptr);

    int count() const { return int(m_rows.size()); }
    const QList<Agent>& agents() const { return m_rows; }
    // The row of the first agent with this id, or -1.
    qsizetype rowOf(const QString& id) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // ---- the store's writes; each returns whether anything changed ----------

    bool setAgents(QList<Agent> agents);
    // Replaces the first agent with the same id in place, or appends it.
    bool upsert(const Agent& agent);
    // Removes every agent with this id.
    bool removeAll(const QString& id);

signals:
    void countChanged();

private:
    // `agents` holds the same agents as the model in another order.
    void reorder(QList<Agent> agents);
};

} // namespace ostrel
