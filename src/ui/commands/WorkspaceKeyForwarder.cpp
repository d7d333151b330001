/*
 * Watches the application's key events and passes some of them to the page as shortcut text. For
 * each event, eventFilter() finds the window concerned, inputs() gathers the state of that moment,
 * and WorkspaceKeyForwarding decides from it alone. A key it gives no text for continues on its
 * usual way.
 */
#include "WorkspaceKeyForwarder.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include "commands/WorkspaceKeyForwarding.h"
#include "window/Shortcuts.h"

namespace ostrel {

WorkspaceKeyForwarder::WorkspaceKeyForwarder(QObject* parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

WorkspaceKeyForwarder::~WorkspaceKeyForwarder()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void WorkspaceKeyForwarder::setStore(OstrelStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    emit inputsChanged();
}

void WorkspaceKeyForwarder::setUi(AppUI* ui)
{
    if (ui == m_ui)
        return;
    m_ui = ui;
    emit inputsChanged();
}

KeyForwardInputs WorkspaceKeyForwarder::inputs(QWindow* window, const QKeyEvent& key) const
{
    KeyForwardInputs in;
    in.qtKey = key.key();
    in.qtModifiers = int(key.modifiers());
    auto* webView = m_ui ? qobject_cast<QQuickItem*>(m_ui->workspaceKeys()->webView()) : nullptr;
    // The reads below go through all three pointers, so a missing one ends the gathering here,
    // with the other fields left at their defaults.
    in.alive = m_store && m_ui && webView;
    if (!in.alive)
        return in;
    // The filter sees the keys of every window in the application; this tells those of the web
    // view's own window from the rest.
    in.sameWindow = window && webView->window() == window;
    in.recordingShortcut = m_store->recordingShortcut();
    in.paletteOpen = m_ui->sheets()->paletteOpen();
    in.environmentSwitcherOpen = m_ui->sheets()->environmentSwitcherOpen();
    in.sheetOpen = m_ui->sheets()->sheet().has_value();
    const QQuickItem* focus = webView->window() ? webView->window()->activeFocusItem() : nullptr;
    // Focus may rest on an item inside the web view and not on the view itself; both count as
    // being in it.
    in.focusInWebView = focus && (focus == webView || webView->isAncestorOf(focus));
    return in;
}

bool WorkspaceKeyForwarder::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // A press comes to its window first; the shortcut check may go to the
    // focused item instead.
    QWindow* window = nullptr;
    if (watched->isWindowType())
        window = static_cast<QWindow*>(watched);
    else if (auto* item = qobject_cast<QQuickItem*>(watched); item && type == QEvent::ShortcutOverride)
        window = item->window();
    if (!window)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const std::optional<QString> text = WorkspaceKeyForwarding::forwarded(inputs(window, *key));
    if (!text)
        return QObject::eventFilter(watched, event);
    // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary press instead of
    // matching it against shortcuts. The text is sent on that press alone, so one stroke does not
    // reach the page twice.
    event->accept();
    if (type == QEvent::KeyPress)
        m_ui->workspaceKeys()->pressShortcut(*text);
    return true;
}

} // namespace ostrel
