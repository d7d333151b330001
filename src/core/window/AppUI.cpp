/*
 * Holds a window's interface state and turns requests into changes of it. The setters compare,
 * store and then emit, so a handler reads the new value and a write of the same value ends there.
 * Larger actions combine those setters with the layout, and a request signal goes out last.
 */
#include "window/AppUI.h"

#include <algorithm>

namespace ostrel {

AppUI::AppUI(QObject* parent)
    : QObject(parent)
    , m_layout(new WindowLayout(nullptr, this))
    , m_sheets(new WindowSheets(*m_layout, this))
    , m_workspaceKeys(new WorkspaceKeys(this))
{
}

AppUI::AppUI(Defaults& defaults, QObject* parent)
    : QObject(parent)
    , m_layout(new WindowLayout(&defaults, this))
    , m_sheets(new WindowSheets(*m_layout, this))
    , m_workspaceKeys(new WorkspaceKeys(this))
{
}

void AppUI::setFocusCommit(const QString& hash)
{
    if (m_focusCommit == hash)
        return;
    m_focusCommit = hash;
    emit focusCommitChanged();
}

void AppUI::setWantsMessageFocus(bool wants)
{
    if (m_wantsMessageFocus == wants)
        return;
    m_wantsMessageFocus = wants;
    emit wantsMessageFocusChanged();
}

void AppUI::setSearching(const QString& agentId)
{
    if (m_searching == agentId)
        return;
    m_searching = agentId;
    emit searchingChanged();
}

void AppUI::setHushedSessions(const QSet<QString>& ids)
{
    if (m_hushedSessions == ids)
        return;
    m_hushedSessions = ids;
    emit hushedSessionsChanged();
}

QStringList AppUI::hushedSessionList() const
{
    QStringList list(m_hushedSessions.begin(), m_hushedSessions.end());
    // A set has no fixed order; sorting gives equal sets equal lists.
    std::sort(list.begin(), list.end());
    return list;
}

void AppUI::setHushedSessionList(const QStringList& ids)
{
    setHushedSessions(QSet<QString>(ids.begin(), ids.end()));
}

void AppUI::searchChat(const QString& agentId, const std::function<void(const QString&)>& selectAgent)
{
    // An empty `selectAgent` is allowed, but calling an empty std::function would throw.
    if (selectAgent)
        selectAgent(agentId);
    m_layout->showPane(WindowLayout::NarrowView::Chat);
    setSearching(agentId);
    // Emitted even when this agent's search is already open and `setSearching` stayed silent, so
    // the field is asked again.
    emit searchRequested();
}

void AppUI::showVersion(const QString& hash)
{
    setFocusCommit(hash);
    m_layout->showPanel(WindowLayout::Panel::History);
}

void AppUI::requestMessageFocus()
{
    // The flag is set before the signal, for handlers that read it.
    setWantsMessageFocus(true);
    emit messageFocusRequested();
}

void AppUI::requestReload()
{
    emit reloadRequested();
}

} // namespace ostrel
