#pragma once
// SettingsSheetModel: the state and rules of the settings sheet's left
// column: the search text, the listed tabs under their group headers, the
// keyboard's moves through the list, "/" and Escape. The open tab is not its
// own: the window holds it, the view binds it to `tab`, and the model asks
// for a change with `tabChosen`, only when the tab differs. Made by the view
// for one shown sheet. Main thread.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "settings/SettingsSearch.h"

namespace ostrel {

class SettingsSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int tab READ tabIndex WRITE setTabIndex NOTIFY tabChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // [{header, headerText, tabs: [{tab, title, symbol}]}], one per section.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY queryChanged)
    Q_PROPERTY(bool nothingListed READ nothingListed NOTIFY queryChanged)
    Q_PROPERTY(QString title READ title NOTIFY tabChanged)
    Q_PROPERTY(bool keyed READ keyed NOTIFY keyedChanged)

public:
    explicit SettingsSheetModel(QObject* parent = nullptr);

    SettingsTab tab() const { return m_tab; }
    int tabIndex() const { return int(m_tab); }
    void setTabIndex(int tab);
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    QList<SettingsTab> listed() const { return m_listed; }
    QVariantList sections() const;
    bool nothingListed() const { return m_listed.isEmpty(); }
    QString title() const { return SettingsTabs::title(m_tab); }
    bool keyed() const { return m_keyed; }

    // Return in the search field: the first match, when it is not the open tab.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void clickTab(int tab);
    // Up, Down, Home or End in the list; false when the key is not used.
    Q_INVOKABLE bool pressListKey(int qtKey);
    // The list took or lost the focus; `byTabKey` when the Tab key moved it there.
    Q_INVOKABLE void listFocusChanged(bool focused, bool byTabKey);
    // Escape: empties the search, or answers true when the sheet should close.
    Q_INVOKABLE bool escape();
    // A page's link to another tab: empties the search, then opens the tab.
    Q_INVOKABLE void openTab(int tab);
    // What a key-down does with "/": 0 passes it on, 1 focuses the search, 2 uses it up.
    Q_INVOKABLE int slashKey(const QString& text, int modifiers, bool inTextField, bool recordingShortcut) const;
    // Pages are made again when this changes.
    Q_INVOKABLE QString pageIdentity(int tab, const QString& environmentId) const;
    // The sheet went away: the next opening shows General.
    Q_INVOKABLE void sheetClosed();

signals:
    void tabChanged();
    void queryChanged();
    void keyedChanged();
    // The view writes the window's open tab.
    void tabChosen(int tab);

private:
    void choose(SettingsTab tab);
    void setKeyed(bool keyed);

    SettingsTab m_tab = SettingsTab::general;
    QString m_query;
    QList<SettingsTab> m_listed;
    bool m_keyed = false;
};

} // namespace ostrel
