#pragma once
// ForceStopButtonModel: the app's one Force Stop control for an old server
// on this computer that will not end: a press asks first, the confirmed
// action ends it. Made by each button with the app's one manager of the
// local server; main thread.

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "common/Following.h"
#include "services/LocalServerControl.h"

namespace ostrel {

class ForceStopButtonModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrel::LocalServerControl* server READ server WRITE setServer NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool asking READ asking NOTIFY changed)
    Q_PROPERTY(QString question READ question CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString action READ action CONSTANT)

public:
    explicit ForceStopButtonModel(QObject* parent = nullptr);

    LocalServerControl* server() const { return m_server; }
    void setServer(LocalServerControl* server);

    QString title() const;
    bool enabled() const { return m_server && !m_server->forcing(); }
    bool asking() const { return m_asking; }
    QString question() const { return QStringLiteral("Force Ostrel’s old server to stop?"); }
    QString message() const
    {
        return QStringLiteral("Anything it is still saving may be lost. Saved chats and the Workspace are kept.");
    }
    QString action() const { return QStringLiteral("Force Stop"); }

    Q_INVOKABLE void press();
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void dismiss();

signals:
    void changed();

private:
    QPointer<LocalServerControl> m_server;
    Connections m_serverConnections;
    bool m_asking = false;
};

} // namespace ostrel
