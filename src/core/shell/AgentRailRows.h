#pragma once
// AgentRailRows: the agent rail's rows, one per agent of the store in the
// store's order, with what each row shows: the dot, the status line, the
// harness tag, the help text, and whether the agent leads or is selected.
//
// Made by the rail's state; follows the store's agents, unread set, lead,
// selection and settings. A reorder of the same agents is told to the views
// as row moves, so a row being dragged keeps its delegate while the list
// moves under it; other changes of the list reset it. Main thread only.

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include "model/Agent.h"

namespace ostrel {

class OstrelStore;

class AgentRailRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The rail's rows belong to its state.")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        BusyRole,
        DotRole,        // ControlLooks::DotState
        StatusLineRole, // empty when the row has none
        HarnessRole,    // empty when no tag shows
        HelpRole,       // empty unless runs-on shows
        LeadRole,
        SelectedRole,
    };
    Q_ENUM(Role)

    // What one row shows, worked out from its agent and the store.
    struct Row {
        QString id;
        QString name;
        bool busy = false;
        int dot = 0;
        QString statusLine;
        QString harness;
        QString help;
        bool lead = false;
        bool selected = false;
        bool operator==(const Row&) const = default;
    };
    static Row rowFor(const Agent& agent, const QSet<QString>& unread, const std::optional<QString>& lead,
                      const std::optional<QString>& selected, bool runsOn);

    explicit AgentRailRows(QObject* parent = nullptr);

    void setStore(OstrelStore* store);
    const QList<Row>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    void update();

    QPointer<OstrelStore> m_store;
    QList<QMetaObject::Connection> m_connections;
    QList<Row> m_rows;
};

} // namespace ostrel
