#pragma once
// RestartServerButtonModel: the app's one restart control for the server on
// this computer. A press first works out what to ask (an agent at work, the
// port still held, no answer) and asks; only the confirmed restart forces
// it. When there is nothing to restart nothing is asked.
// Made by each button with the app's one manager of the local server; main
// thread. A question still being worked out when the button goes asks
// nothing.

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "common/Following.h"
#include "services/LocalServerControl.h"

namespace ostrel {

class RestartServerButtonModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrel::LocalServerControl* server READ server WRITE setServer NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool asking READ asking NOTIFY changed)
    Q_PROPERTY(QString question READ question NOTIFY changed)
    Q_PROPERTY(QString action READ action NOTIFY changed)
    Q_PROPERTY(QString message READ message CONSTANT)

public:
    explicit RestartServerButtonModel(QObject* parent = nullptr);

    static QString questionText(LocalServerControl::RestartQuestion question);
    static QString actionText(LocalServerControl::RestartQuestion question);

    LocalServerControl* server() const { return m_server; }
    void setServer(LocalServerControl* server);

    QString title() const;
    bool enabled() const;
    bool looking() const { return m_looking; }
    bool asking() const { return m_asking; }
    bool restarting() const { return m_restarting; }
    QString question() const;
    QString action() const;
    QString message() const
    {
        return QStringLiteral("Agents that are working are cut off, and other devices lose Ostrel until it is back. "
                              "Chats and the Workspace are kept.");
    }

    Q_INVOKABLE void press();
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void dismiss();

signals:
    void changed();

private:
    static QCoro::Task<> look(QPointer<RestartServerButtonModel> self, QPointer<LocalServerControl> server);
    static QCoro::Task<> force(QPointer<RestartServerButtonModel> self, QPointer<LocalServerControl> server);

    QPointer<LocalServerControl> m_server;
    Connections m_serverConnections;
    bool m_looking = false;
    bool m_asking = false;
    bool m_restarting = false;
};

} // namespace ostrel
