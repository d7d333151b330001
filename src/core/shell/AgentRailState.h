#pragma once
// AgentRailState: the agent rail's own state and what its controls do: the
// rows, the agent being dragged to a new place, selecting an agent and the
// agent menu's actions. The texts of the environment switcher above the list
// are LayoutRules'.
//
// Made by the rail view and dropped with it. Main thread only.
//
// A drag that ends anywhere, dropped on a row or not, forgets the dragged
// agent, so a drop that comes from outside the app later is refused.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "shell/AgentRailRows.h"
#include "window/AppUI.h"

namespace ostrel {

class OstrelStore;

class AgentRailState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ostrel::AgentRailRows* rows READ rows CONSTANT)
    Q_PROPERTY(QString dragging READ dragging NOTIFY draggingChanged)

public:
    explicit AgentRailState(QObject* parent = nullptr);

    OstrelStore* store() const;
    void setStore(OstrelStore* store);
    AgentRailRows* rows() { return &m_rows; }
    // The id of the agent whose row is being dragged; empty when none.
    QString dragging() const { return m_dragging; }

    // ---- reordering by dragging ------------------------------------------------

    Q_INVOKABLE void beginDrag(const QString& agentId);
    // The drag passed onto the row of `targetId`: the dragged agent takes
    // that row's place at once, and the store saves the order once the moves
    // pause.
    Q_INVOKABLE void dragEntered(const QString& targetId);
    // Only a drag that started on a row of this rail may be dropped on one.
    Q_INVOKABLE bool acceptsDrop() const { return !m_dragging.isEmpty(); }
    // A drop on a row, or a drag that ended anywhere else.
    Q_INVOKABLE void endDrag();

    // ---- what a row and its menu do --------------------------------------------

    Q_INVOKABLE void select(const QString& agentId, ostrel::AppUI* ui);
    Q_INVOKABLE void searchChat(const QString& agentId, ostrel::AppUI* ui);
    Q_INVOKABLE void makeLead(const QString& agentId);
    // The settings sheet, opened on its environments page.
    Q_INVOKABLE static void manageEnvironments(ostrel::AppUI* ui);

signals:
    void storeChanged();
    void draggingChanged();

private:
    void setDragging(const QString& agentId);

    QPointer<OstrelStore> m_store;
    AgentRailRows m_rows;
    QString m_dragging;
};

} // namespace ostrel
