#pragma once
// CommandPaletteModel: the state of one open command palette or environment
// switcher: its entries (built from the store, the environments and the
// window's AppUI, and built again whenever what they read changes), the
// typed text, the visible rows in ranked order and the highlighted row.
//
// Made by the palette view and dropped with it, so every opening starts with
// an empty field and the first row. Choosing an entry closes the palette
// first and runs the entry afterwards, as a later event of the main loop.
// Main thread only.

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include "commands/PaletteCommands.h"

namespace ostrel {

class AppUI;
class Environments;
class OstrelStore;

class CommandPaletteModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("store/OstrelStore.h")
    Q_MOC_INCLUDE("window/AppUI.h")
    Q_MOC_INCLUDE("environments/Environments.h")
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ostrel::AppUI* ui READ ui WRITE setUi NOTIFY uiChanged)
    Q_PROPERTY(ostrel::Environments* environments READ environments WRITE setEnvironments NOTIFY environmentsChanged)
    // The environment switcher rather than the palette.
    Q_PROPERTY(bool switcher READ switcher WRITE setSwitcher NOTIFY switcherChanged)
    // The palette offers a check for updates, with the version found if any.
    Q_PROPERTY(bool offersUpdateCheck READ offersUpdateCheck WRITE setOffersUpdateCheck NOTIFY inputsChanged)
    Q_PROPERTY(QString updateVersion READ updateVersion WRITE setUpdateVersion NOTIFY inputsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY rowsChanged)
    Q_PROPERTY(QString noMatchText READ noMatchText NOTIFY rowsChanged)
    Q_PROPERTY(QString prompt READ prompt NOTIFY switcherChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY switcherChanged)

public:
    enum Role { LabelRole = Qt::UserRole + 1, DetailRole, ShortcutRole, HeadingRole, IdRole };

    explicit CommandPaletteModel(QObject* parent = nullptr);

    OstrelStore* store() const { return m_store; }
    void setStore(OstrelStore* store);
    AppUI* ui() const { return m_ui; }
    void setUi(AppUI* ui);
    Environments* environments() const { return m_environments; }
    void setEnvironments(Environments* environments);
    bool switcher() const { return m_switcher; }
    void setSwitcher(bool switcher);
    bool offersUpdateCheck() const { return m_offersUpdateCheck; }
    void setOffersUpdateCheck(bool offers);
    QString updateVersion() const { return m_updateVersion; }
    void setUpdateVersion(const QString& version);

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    int active() const { return m_active; }
    void setActive(int active);
    // Empty while some row is visible.
    QString noMatchText() const;
    QString prompt() const;
    QString accessibleName() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Every entry and the visible ones, by id, for tests and the views.
    QStringList commandIds() const;
    Q_INVOKABLE QStringList visibleIds() const;
    Q_INVOKABLE void move(int step);
    // Runs the visible row after closing; a row outside the list does nothing.
    Q_INVOKABLE void choose(int row);
    Q_INVOKABLE void chooseActive() { choose(m_active); }
    Q_INVOKABLE void close();
    // The panel over a window of this size, for content this high.
    Q_INVOKABLE static QRectF panelFrame(double windowWidth, double windowHeight, double contentHeight);
    // Where the user checks for updates when no check can start now.
    Q_INVOKABLE void openUpdatesSettings();

signals:
    void storeChanged();
    void uiChanged();
    void environmentsChanged();
    void switcherChanged();
    void inputsChanged();
    void queryChanged();
    void activeChanged();
    void rowsChanged();
    // The palette's "Check for updates" was chosen.
    void checkForUpdatesRequested();

private:
    void rebuild();
    void rank();
    void follow();
    void openSettings();

    QPointer<OstrelStore> m_store;
    QPointer<AppUI> m_ui;
    QPointer<Environments> m_environments;
    bool m_switcher = false;
    bool m_offersUpdateCheck = false;
    QString m_updateVersion;
    QString m_query;
    int m_active = 0;
    int m_initialActive = 0;
    bool m_started = false; // the first list decides the first highlight
    QList<PaletteCommand> m_commands;
    QList<PaletteCommand> m_visible;
    QList<QMetaObject::Connection> m_follows;
};

} // namespace ostrel
