#pragma once
// AppUI: the interface state of one window for the environment it shows. It
// owns the window's layout (`layout`: widths, hidden panes, the rail drawer,
// the side panel) and what shows over it (`sheets`: the open sheet, the
// palette, the switcher, the gallery), the shortcuts the Workspace page
// registered, and the chat's own window state: the open chat search, the
// hushed session notices, the commit the history panel should reveal.
// One-shot requests (focus the message box, focus the chat search, reload
// the Workspace) are signals that the views answer.
//
// Made with the window's state (shell/WindowState) and dropped when the
// selected environment changes; tests make their own. Main thread only.
// Every property notifies only when its value really changes.

#include <functional>

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "settings/Defaults.h"
#include "window/WindowLayout.h"
#include "window/WindowSheets.h"
#include "window/WorkspaceKeys.h"

namespace ostrel {

class AppUI : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrel::WindowLayout* layout READ layout CONSTANT)
    Q_PROPERTY(ostrel::WindowSheets* sheets READ sheets CONSTANT)
    // The shortcuts the Workspace page registered, and the way into the page.
    Q_PROPERTY(ostrel::WorkspaceKeys* workspaceKeys READ workspaceKeys CONSTANT)
    Q_PROPERTY(QString focusCommit READ focusCommit WRITE setFocusCommit NOTIFY focusCommitChanged)
    Q_PROPERTY(bool wantsMessageFocus READ wantsMessageFocus WRITE setWantsMessageFocus NOTIFY wantsMessageFocusChanged)
    Q_PROPERTY(QString searching READ searching WRITE setSearching NOTIFY searchingChanged)
    Q_PROPERTY(QStringList hushedSessions READ hushedSessionList WRITE setHushedSessionList NOTIFY hushedSessionsChanged)

public:
    // Keeps the layout in memory until `keepLayoutIn` gives it preferences.
    explicit AppUI(QObject* parent = nullptr);
    // Keeps the layout in `defaults`, which outlive this object.
    explicit AppUI(Defaults& defaults, QObject* parent = nullptr);

    WindowLayout* layout() const { return m_layout; }
    WindowSheets* sheets() const { return m_sheets; }
    WorkspaceKeys* workspaceKeys() const { return m_workspaceKeys; }
    void keepLayoutIn(Defaults& defaults) { m_layout->keepIn(defaults); }

    // Empty when no commit is asked for.
    QString focusCommit() const { return m_focusCommit; }
    void setFocusCommit(const QString& hash);
    bool wantsMessageFocus() const { return m_wantsMessageFocus; }
    void setWantsMessageFocus(bool wants);
    // The agent whose chat search is open; empty when closed.
    QString searching() const { return m_searching; }
    void setSearching(const QString& agentId);
    QSet<QString> hushedSessions() const { return m_hushedSessions; }
    void setHushedSessions(const QSet<QString>& ids);
    QStringList hushedSessionList() const;
    void setHushedSessionList(const QStringList& ids);

    // Opens the search in an agent's chat and asks its field for the keys;
    // `selectAgent` is the store's selection of that agent.
    void searchChat(const QString& agentId, const std::function<void(const QString&)>& selectAgent);
    // Opens the version history at a commit.
    Q_INVOKABLE void showVersion(const QString& hash);
    // Asks the message box for the keys; a message box made later takes
    // the request with `wantsMessageFocus`.
    Q_INVOKABLE void requestMessageFocus();
    // Asks the Workspace page to load again.
    Q_INVOKABLE void requestReload();

signals:
    void focusCommitChanged();
    void wantsMessageFocusChanged();
    void searchingChanged();
    void hushedSessionsChanged();
    // The one-shot requests.
    void messageFocusRequested();
    void searchRequested();
    void reloadRequested();

private:
    WindowLayout* m_layout;
    WindowSheets* m_sheets;
    WorkspaceKeys* m_workspaceKeys;
    QString m_focusCommit;
    bool m_wantsMessageFocus = false;
    QString m_searching;
    QSet<QString> m_hushedSessions;
};

} // namespace ostrel
