#pragma once
// AddEnvironmentForm: the state and texts of the form that adds another
// server by its address and an optional name.
//
// Made afresh, empty and idle, each time the form is shown. One add runs at
// a time (`busy`); a failed add shows its sentence in `error` and keeps what
// the user typed; a successful one (or an address that is saved already,
// which is selected at once) emits `finished`, and the form's sheet closes.
// An add still running when the sheet closes completes. Main thread only.

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include "environments/Environments.h"

namespace ostrel {

class AddEnvironmentForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrel::Environments* environments READ environments WRITE setEnvironments NOTIFY environmentsChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY canAddChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString footer READ footer CONSTANT)
    Q_PROPERTY(QString addressPlaceholder READ addressPlaceholder CONSTANT)

public:
    explicit AddEnvironmentForm(QObject* parent = nullptr);

    Environments* environments() const;
    void setEnvironments(Environments* environments);
    QString address() const { return m_address; }
    void setAddress(const QString& address);
    QString name() const { return m_name; }
    void setName(const QString& name);
    bool busy() const { return m_busy; }
    // Empty while no add has failed.
    QString error() const { return m_error; }
    // Not while busy, nor with a blank address.
    bool canAdd() const;

    // Also what Return in the address field does; nothing unless `canAdd`.
    Q_INVOKABLE void add();

    QString title() const { return QStringLiteral("Add Environment"); }
    QString footer() const;
    QString addressPlaceholder() const { return QStringLiteral("https://studio.example.com:8800"); }

signals:
    void environmentsChanged();
    void addressChanged();
    void nameChanged();
    void busyChanged();
    void errorChanged();
    void canAddChanged();
    void finished();

private:
    QCoro::Task<> perform(QString address, QString name);
    void setBusy(bool busy);
    void setError(const QString& error);

    QPointer<Environments> m_environments;
    QString m_address;
    QString m_name;
    bool m_busy = false;
    QString m_error;
};

} // namespace ostrel
