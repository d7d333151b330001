#pragma once
// NotificationsPageModel: the Notifications page. Two things kept apart:
// whether this computer shows notifications for the selected environment
// (kept here by the app's notifications, with the desktop's permission: the
// view hands their state in and carries the switch's requests out), and what
// the server sends to the user's iPhones and iPads (the store's `push`:
// previews, registered devices, a test sending, and the key it signs with,
// edited by PushKeyModel when the server runs on this computer and shown read
// only elsewhere). The page keeps no copy of the push state; it draws from
// the store's each time. Made by the page; main thread.

#include <optional>

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "model/PushStatus.h"
#include "platform/NotificationCenter.h"
#include "settingspages/StorePageModel.h"

namespace ostrel {

class Environments;

class NotificationsPageModel : public StorePageModel {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("environments/Environments.h")
    Q_PROPERTY(ostrel::Environments* environments READ environments WRITE setEnvironments NOTIFY inputsChanged)
    Q_PROPERTY(int permission READ permissionValue WRITE setPermissionValue NOTIFY inputsChanged)
    Q_PROPERTY(QStringList enabledIds READ enabledIds WRITE setEnabledIds NOTIFY inputsChanged)
    Q_PROPERTY(QString notificationsError READ notificationsError WRITE setNotificationsError NOTIFY inputsChanged)
    Q_PROPERTY(bool switchOn READ switchOn NOTIFY changed)
    Q_PROPERTY(bool switchEnabled READ switchEnabled NOTIFY changed)
    Q_PROPERTY(bool denied READ denied NOTIFY changed)
    Q_PROPERTY(QString deniedText READ deniedText CONSTANT)
    Q_PROPERTY(bool hasPush READ hasPush NOTIFY changed)
    Q_PROPERTY(bool previews READ previews NOTIFY changed)
    Q_PROPERTY(QVariantList devices READ devices NOTIFY changed)
    Q_PROPERTY(bool showsNoDevices READ showsNoDevices NOTIFY changed)
    Q_PROPERTY(bool showsTestButton READ showsTestButton NOTIFY changed)
    Q_PROPERTY(bool testEnabled READ testEnabled NOTIFY changed)
    Q_PROPERTY(QVariantList notices READ notices NOTIFY changed)
    Q_PROPERTY(bool keyEditable READ keyEditable NOTIFY changed)
    Q_PROPERTY(QString keyText READ keyText NOTIFY changed)
    Q_PROPERTY(QString lockLine READ lockLine NOTIFY changed)

public:
    explicit NotificationsPageModel(QObject* parent = nullptr);

    // The switch shows on only for a selected environment this computer
    // notifies for, while the desktop lets the app notify.
    static bool switchOn(bool selected, bool enabledHere, NotificationPermission permission);
    // One {text, ok} per test result once a test ran, else the server's
    // last failed delivery, else none.
    static QVariantList noticesFor(const std::optional<QList<PushResult>>& results,
                                   const std::optional<QString>& lastError);
    // "Key <id>, team <team>", or "None".
    static QString keyText(const std::optional<PushKey>& key);
    // The key is edited where it is stored: on the server's own computer.
    static bool keyEditable(const QUrl& serverURL);

    Environments* environments() const { return m_environments; }
    void setEnvironments(Environments* environments);
    int permissionValue() const { return int(m_permission); }
    void setPermissionValue(int permission);
    QStringList enabledIds() const { return m_enabledIds; }
    void setEnabledIds(const QStringList& ids);
    QString notificationsError() const { return m_notificationsError; }
    void setNotificationsError(const QString& error);

    bool switchOn() const;
    bool switchEnabled() const;
    bool denied() const;
    static QString deniedText();
    bool hasPush() const { return push().has_value(); }
    bool previews() const { return push() && push()->previews; }
    QVariantList devices() const;
    bool showsNoDevices() const { return push() && push()->devices.isEmpty(); }
    bool showsTestButton() const { return push() && !push()->devices.isEmpty() && push()->key.has_value(); }
    bool testEnabled() const { return !busy(); }
    QVariantList notices() const;
    bool keyEditable() const;
    QString keyText() const { return keyText(push() ? push()->key : std::nullopt); }
    QString lockLine() const;
    const std::optional<QList<PushResult>>& results() const { return m_results; }

    // Asks, through `turnOn` or `turnOff`, for the selected environment.
    Q_INVOKABLE void setSwitch(bool on);
    Q_INVOKABLE void setPreviews(bool previews);
    Q_INVOKABLE void removeDevice(const QString& id);
    Q_INVOKABLE void sendTest();

signals:
    void turnOn(const QString& environmentId);
    void turnOff(const QString& environmentId);

protected:
    Connections followStore(OstrelStore& store) override;

private:
    std::optional<PushStatus> push() const;

    QPointer<Environments> m_environments;
    Connections m_environmentsConnections;
    NotificationPermission m_permission = NotificationPermission::notDetermined;
    QStringList m_enabledIds;
    QString m_notificationsError;
    std::optional<QList<PushResult>> m_results;
};

} // namespace ostrel
