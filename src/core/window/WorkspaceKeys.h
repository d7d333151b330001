#pragma once
// WorkspaceKeys: the shortcuts the Workspace page registered for itself, for
// one window, and the way key presses are handed into that page. The page
// registers them through its "ostrelKeys" bridge (the canvas lets only its
// own main frame through); the Workspace menu and the palette list them, and
// pressing one calls the page's `window.ostrel.press` with the key event.
// Every page commit empties the list, so a page registers again after each
// load.
//
// Owned by the window's AppUI (`workspaceKeys`); the page is held weakly and
// set by the Workspace canvas. Main thread only.

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "window/WorkspacePage.h"

namespace ostrel {

// A shortcut the page registered: its text as the page sent it, and its label.
struct WorkspaceShortcut {
    QString shortcut;
    QString label;
    bool operator==(const WorkspaceShortcut&) const = default;

    static constexpr int maxLabel = 80;
    // One entry of the page's list; none unless both are texts and the
    // shortcut holds "Mod" and "Shift" spelled exactly so. The label keeps
    // its first 80 characters as the user sees them.
    static std::optional<WorkspaceShortcut> fromEntry(const QJsonValue& entry);
};

class WorkspaceKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each window state has one.")
    // [{shortcut, label}], in the page's order.
    Q_PROPERTY(QVariantList named READ namedList NOTIFY namedChanged)

public:
    static constexpr int maxEntries = 100;

    explicit WorkspaceKeys(QObject* parent = nullptr);

    const QList<WorkspaceShortcut>& named() const { return m_named; }
    QVariantList namedList() const;
    // Silent when equal.
    void setNamed(QList<WorkspaceShortcut> named);

    // The body of an "ostrelKeys" message: {"shortcuts": [{shortcut, label}]}.
    // Anything else is ignored; at most the first 100 entries are read, bad
    // ones are left out, and a repeated shortcut keeps its first entry.
    void receiveShortcuts(const QJsonValue& body);

    // The item that shows the page; none before the canvas has a page.
    QObject* webView() const { return m_page ? m_page->view() : nullptr; }
    void setPage(WorkspacePage* page) { m_page = page; }

    // The script that hands `event` to the page; the event is JSON text, never
    // pieced together from key text.
    static QString pressScript(const QJsonObject& event);
    // Hands a page key event into the page's main frame; nothing without a page.
    void press(const QJsonObject& event);
    // Presses the shortcut `text` in the page.
    Q_INVOKABLE void pressShortcut(const QString& text);

signals:
    void namedChanged();

private:
    QList<WorkspaceShortcut> m_named;
    QPointer<WorkspacePage> m_page;
};

} // namespace ostrel
