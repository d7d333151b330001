#pragma once
// WindowBarState: what the wide layout's window bar and the Workspace tools
// show and do: the chat and Workspace toggles with their labels and the
// chat toggle's waiting dot, the logs or backend button, the panel toggles
// and the Workspace reload.
//
// Made by the views that show those buttons; follows the store's agents,
// unread set and Workspace and the window's hidden panes. Main thread only.
// The rules are the static functions, which the tests call directly. The two
// toggles never leave the chat and the Workspace both hidden.

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "model/Agent.h"
#include "model/WorkspaceRecords.h"
#include "settings/Palette.h"
#include "window/AppUI.h"

namespace ostrel {

class OstrelStore;

class WindowBarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ostrel::AppUI* ui READ ui WRITE setUi NOTIFY uiChanged)
    Q_PROPERTY(bool waiting READ waiting NOTIFY changed)
    Q_PROPERTY(QString chatLabel READ chatLabel NOTIFY changed)
    Q_PROPERTY(QString workspaceLabel READ workspaceLabel NOTIFY changed)
    Q_PROPERTY(bool backendShown READ backendShown NOTIFY changed)
    Q_PROPERTY(ostrel::BackendStatus::State backendState READ backendState NOTIFY changed)
    Q_PROPERTY(QString backendLabel READ backendLabel NOTIFY changed)

public:
    explicit WindowBarState(QObject* parent = nullptr);

    // ---- rules ----------------------------------------------------------------

    // Some agent asks, or is idle with unread messages.
    static bool anyWaiting(const QList<Agent>& agents, const QSet<QString>& unread);
    // The Workspace counts as hidden only while the chat shows.
    static bool workspaceCountsHidden(bool chatHidden, bool workspaceHidden);
    static QString chatToggleLabel(bool chatHidden, bool waiting);
    static QString workspaceToggleLabel(bool countsHidden);
    static QString backendLabelFor(BackendStatus::State state);
    static QColor backendDotFor(const Palette& palette, BackendStatus::State state);
    static void toggleChat(AppUI& ui);
    static void toggleWorkspace(AppUI& ui);
    // Opens the panel, or closes it when it is open, and shows the Workspace.
    static void togglePanel(AppUI& ui, WindowLayout::Panel panel);
    static void reload(AppUI& ui);

    // ---- the view's side ---------------------------------------------------------

    OstrelStore* store() const;
    void setStore(OstrelStore* store);
    AppUI* ui() const { return m_ui; }
    void setUi(AppUI* ui);

    // The chat is hidden and some agent is waiting: the toggle carries a dot.
    bool waiting() const { return m_waiting; }
    QString chatLabel() const { return m_chatLabel; }
    QString workspaceLabel() const { return m_workspaceLabel; }
    // The store knows a Workspace whose backend exists; else "Logs" shows.
    bool backendShown() const { return m_backendShown; }
    BackendStatus::State backendState() const { return m_backendState; }
    QString backendLabel() const { return backendLabelFor(m_backendState); }

    Q_INVOKABLE QColor backendDot(const ostrel::Palette& palette) const;
    Q_INVOKABLE void toggleChat();
    Q_INVOKABLE void toggleWorkspace();
    Q_INVOKABLE void togglePanel(ostrel::WindowLayout::Panel panel);
    Q_INVOKABLE void reload();

signals:
    void storeChanged();
    void uiChanged();
    void changed();

private:
    void update();

    QPointer<OstrelStore> m_store;
    QPointer<AppUI> m_ui;
    QList<QMetaObject::Connection> m_storeConnections;
    QList<QMetaObject::Connection> m_uiConnections;
    bool m_waiting = false;
    QString m_chatLabel;
    QString m_workspaceLabel;
    bool m_backendShown = false;
    BackendStatus::State m_backendState = BackendStatus::State::absent;
};

} // namespace ostrel
