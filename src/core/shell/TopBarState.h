#pragma once
// TopBarState: what the narrow layout's top bar shows for the store on
// screen and the bar's width: the selected agent's name, dot, lead mark and
// state text, the badge for other agents, the agents button's accessibility
// label, and whether the view switch shows its labels.
//
// Made by the top bar view; follows the store's agents, selection, unread set
// and lead. Main thread only. `changed` fires only when something shown
// really changes. The rules themselves are the static functions, which are
// pure.

#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "model/Agent.h"
#include "window/ControlLooks.h"

namespace ostrel {

class OstrelStore;

class TopBarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(bool hasAgent READ hasAgent NOTIFY changed)
    Q_PROPERTY(QString agentName READ agentName NOTIFY changed)
    Q_PROPERTY(ostrel::ControlLooks::DotState dotState READ dotState NOTIFY changed)
    Q_PROPERTY(bool lead READ lead NOTIFY changed)
    Q_PROPERTY(QString stateText READ stateText NOTIFY changed)
    Q_PROPERTY(bool badge READ badge NOTIFY changed)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY changed)
    Q_PROPERTY(bool labels READ labels NOTIFY changed)

public:
    static constexpr double labelsAbove = 380;
    static constexpr double stateTextAbove = 600;

    struct Shown {
        std::optional<QString> agentName; // none without a selected agent
        ControlLooks::DotState dot = ControlLooks::DotState::Idle;
        bool lead = false;
        QString stateText;               // empty when none shows
        std::optional<QString> summary;  // about the other agents
        QString accessibleLabel;
        bool labels = false;
        bool operator==(const Shown&) const = default;
    };

    explicit TopBarState(QObject* parent = nullptr);

    // The state text beside the agent's name; empty for idle and unread.
    static QString stateTextFor(ControlLooks::DotState dot);
    static QString agentsButtonLabel(const std::optional<QString>& agentName, const std::optional<QString>& summary);
    // Everything the bar shows: for the selected agent (none when nothing is
    // selected or the selection is gone), whether it has unread replies and
    // is the lead, the summary of the other agents, at a width.
    static Shown shownFor(const Agent* selected, bool unread, bool lead, const std::optional<QString>& summary,
                          double width);

    OstrelStore* store() const;
    void setStore(OstrelStore* store);
    double width() const { return m_width; }
    void setWidth(double width);

    bool hasAgent() const { return m_shown.agentName.has_value(); }
    QString agentName() const { return m_shown.agentName.value_or(QString()); }
    ControlLooks::DotState dotState() const { return m_shown.dot; }
    bool lead() const { return m_shown.lead; }
    QString stateText() const { return m_shown.stateText; }
    bool badge() const { return m_shown.summary.has_value(); }
    QString accessibleLabel() const { return m_shown.accessibleLabel; }
    bool labels() const { return m_shown.labels; }

signals:
    void storeChanged();
    void widthChanged();
    void changed();

private:
    void update();

    QPointer<OstrelStore> m_store;
    QList<QMetaObject::Connection> m_connections;
    double m_width = 0;
    Shown m_shown;
};

} // namespace ostrel
