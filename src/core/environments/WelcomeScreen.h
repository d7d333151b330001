#pragma once
// WelcomeScreen: the state and texts of the screen shown while no environment
// is saved: running the server on this computer, or connecting to another by
// its address.
//
// Made by the welcome view, which calls `start` when it is shown. One action
// runs at a time (`busy`); a failed action shows its sentence in `error` until
// the next one starts. Main thread only.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include "environments/ScreenState.h"

namespace ostrel {

class WelcomeScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrel::ScreenState* state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool looking READ looking NOTIFY lookingChanged)
    Q_PROPERTY(bool canRun READ canRun NOTIFY canRunChanged)
    Q_PROPERTY(bool canConnect READ canConnect NOTIFY canConnectChanged)
    Q_PROPERTY(QString runFootnote READ runFootnote NOTIFY runFootnoteChanged)
    Q_PROPERTY(QString connectTitle READ connectTitle NOTIFY busyChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString intro READ intro CONSTANT)
    Q_PROPERTY(QString runTitle READ runTitle CONSTANT)
    Q_PROPERTY(QString orText READ orText CONSTANT)
    Q_PROPERTY(QString addressLabel READ addressLabel CONSTANT)
    Q_PROPERTY(QString addressPlaceholder READ addressPlaceholder CONSTANT)

public:
    explicit WelcomeScreen(QObject* parent = nullptr);

    ScreenState* state() const { return m_state; }
    void setState(ScreenState* state);

    QString address() const { return m_address; }
    void setAddress(const QString& address);
    bool busy() const { return m_busy; }
    // Empty while no action has failed.
    QString error() const { return m_error; }
    bool looking() const { return m_looking; }

    bool canRun() const;
    bool canConnect() const;
    QString runFootnote() const;
    QString connectTitle() const;

    QString title() const { return QStringLiteral("Ostrel"); }
    QString intro() const;
    QString runTitle() const { return QStringLiteral("Run Ostrel on This Computer"); }
    QString orText() const { return QStringLiteral("or"); }
    QString addressLabel() const { return QStringLiteral("Another computer’s Ostrel address"); }
    QString addressPlaceholder() const { return QStringLiteral("https://studio.example.com:8800"); }

    // Looks for a server already running on this computer, once per showing.
    Q_INVOKABLE void start();
    Q_INVOKABLE void runOnThisComputer();
    // Also what Return in the address box does, even with the box empty.
    Q_INVOKABLE void connectToAddress();

signals:
    void stateChanged();
    void addressChanged();
    void busyChanged();
    void errorChanged();
    void lookingChanged();
    void canRunChanged();
    void canConnectChanged();
    void runFootnoteChanged();

private:
    enum class Action { runOnThisComputer, connect };
    void run(Action action);
    QCoro::Task<> perform(Action action, QString address);
    QCoro::Task<> lookForThisComputer();
    void setBusy(bool busy);
    void setError(const QString& error);
    void setLooking(bool looking);

    QPointer<ScreenState> m_state;
    QList<QMetaObject::Connection> m_stateConnections;
    QString m_address;
    bool m_busy = false;
    QString m_error;
    bool m_looking = true;
    bool m_started = false;
};

} // namespace ostrel
