#pragma once
// ConnectScreen: the state and texts of the screen that stands in for an
// environment that cannot be used yet: connecting, failing to connect, or no
// longer paired; plus the switch menu, add and remove.
//
// Made by the connect view; follows its ScreenState. It never connects
// anything itself. Main thread only.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "environments/ScreenState.h"

namespace ostrel {

class ConnectScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    enum class Status { Unpaired, LocalServer, Failed, Connecting };
    Q_ENUM(Status)

    // The address of the server on this computer.
    static QUrl localURL() { return QUrl(QStringLiteral("http://127.0.0.1:8800")); }

    // One entry of the environments menu.
    struct MenuEntry {
        QString id;
        QString title;
        QString symbol;
        bool selected = false;
        bool operator==(const MenuEntry&) const = default;
    };
    static QList<MenuEntry> menuEntries(const QList<EnvironmentEntry>& environments, const QString& selectedId);

private:
    Q_PROPERTY(ostrel::ScreenState* state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString footnote READ footnote NOTIFY changed)
    Q_PROPERTY(bool showsSwitch READ showsSwitch NOTIFY changed)
    Q_PROPERTY(bool showsAddRemove READ showsAddRemove NOTIFY changed)
    Q_PROPERTY(QString removeTitle READ removeTitle NOTIFY changed)
    Q_PROPERTY(QVariantList menu READ menu NOTIFY changed)
    Q_PROPERTY(QString pairTitle READ pairTitle CONSTANT)
    Q_PROPERTY(QString switchTitle READ switchTitle CONSTANT)
    Q_PROPERTY(QString addTitle READ addTitle CONSTANT)
    Q_PROPERTY(QString removeButtonTitle READ removeButtonTitle CONSTANT)
    Q_PROPERTY(QString removeMessage READ removeMessage CONSTANT)

public:
    explicit ConnectScreen(QObject* parent = nullptr);

    ScreenState* state() const { return m_state; }
    void setState(ScreenState* state);

    QString title() const;
    Status status() const;
    // The notice of the unpaired and failed cases, the connecting line otherwise.
    QString statusText() const;
    // The line under a failure notice; empty in the other cases.
    QString footnote() const;
    bool showsSwitch() const;
    bool showsAddRemove() const;
    QString removeTitle() const;
    // The menu entries as {id, title, symbol, selected}.
    QVariantList menu() const;

    QString pairTitle() const { return QStringLiteral("Pair with the Computer…"); }
    QString switchTitle() const { return QStringLiteral("Switch"); }
    QString addTitle() const { return QStringLiteral("Add Environment…"); }
    QString removeButtonTitle() const { return QStringLiteral("Remove"); }
    QString removeMessage() const
    {
        return QStringLiteral("Nothing on its server changes. You can add it again with its address at any time.");
    }

    // Removes the active environment; nothing when none is active.
    Q_INVOKABLE void removeActive();
    Q_INVOKABLE void select(const QString& id);

signals:
    void stateChanged();
    void changed();

private:
    QPointer<ScreenState> m_state;
    QList<QMetaObject::Connection> m_stateConnections;
};

} // namespace ostrel
