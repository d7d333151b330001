#pragma once
// AppMenuModel: the app's menus for the menu bar and the window's keys. It
// follows the store on screen, the environments and the window's AppUI
// (none when no window of the app is in front), recomputes the menus on
// every change they read, and carries out the entry the user chose.
//
// `menus` is a list of {title, entries}; each entry a map with "action",
// "title", "shortcut" (the key as shown), "sequence" (the key sequence Qt
// obeys, empty for none), "enabled", "checkable", "checked" and "divider".
// Quitting and checking for updates are left to the view, which owns the
// windows and the updater. Main thread only.

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "commands/AppMenus.h"

namespace ostrel {

class AppUI;
class Environments;
class OstrelStore;

class AppMenuModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("store/OstrelStore.h")
    Q_MOC_INCLUDE("window/AppUI.h")
    Q_MOC_INCLUDE("environments/Environments.h")
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ostrel::AppUI* ui READ ui WRITE setUi NOTIFY uiChanged)
    Q_PROPERTY(ostrel::Environments* environments READ environments WRITE setEnvironments NOTIFY environmentsChanged)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates WRITE setCanCheckForUpdates NOTIFY inputsChanged)
    Q_PROPERTY(bool recordingShortcut READ recordingShortcut WRITE setRecordingShortcut NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList menus READ menus NOTIFY menusChanged)
    // Every entry with a key, for the window's key bindings.
    Q_PROPERTY(QVariantList keys READ keys NOTIFY menusChanged)

public:
    explicit AppMenuModel(QObject* parent = nullptr);

    OstrelStore* store() const { return m_store; }
    void setStore(OstrelStore* store);
    AppUI* ui() const { return m_ui; }
    void setUi(AppUI* ui);
    Environments* environments() const { return m_environments; }
    void setEnvironments(Environments* environments);
    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    void setCanCheckForUpdates(bool can);
    bool recordingShortcut() const { return m_recordingShortcut; }
    void setRecordingShortcut(bool recording);

    MenuInputs inputs() const;
    const QList<AppMenu>& appMenus() const { return m_menus; }
    QVariantList menus() const;
    QVariantList keys() const;

    // Carries out an entry's action, when that entry is there and enabled now.
    Q_INVOKABLE void trigger(const QString& action);

signals:
    void storeChanged();
    void uiChanged();
    void environmentsChanged();
    void inputsChanged();
    void menusChanged();
    void quitRequested();
    void checkForUpdatesRequested();

private:
    void follow();
    void recompute();
    bool isEnabled(const QString& action) const;

    QPointer<OstrelStore> m_store;
    QPointer<AppUI> m_ui;
    QPointer<Environments> m_environments;
    bool m_canCheckForUpdates = false;
    bool m_recordingShortcut = false;
    QList<AppMenu> m_menus;
    QList<QMetaObject::Connection> m_follows;
};

} // namespace ostrel
