#pragma once
// The desktop's notification service, as the app's notifications use it:
// post a notification at once, withdraw posted ones by identifier, read and
// ask for the permission to notify, and hear which notification the user
// clicked. The Linux implementation talks to org.freedesktop.Notifications;
// tests use a fake. Used on the main thread only.

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QCoroTask>

namespace ostrel {

// Whether the app may notify, as the desktop answers.
enum class NotificationPermission { notDetermined = 0, denied = 1, authorized = 2, provisional = 3, ephemeral = 4 };

// One notification as the app hands it over. `userInfo` travels with it and
// comes back when the user clicks it.
struct NotificationRequest {
    QString identifier;
    QString title;
    std::optional<QString> subtitle;
    QString body;
    std::optional<QString> threadIdentifier; // groups notifications of one agent
    QVariantMap userInfo;
    bool operator==(const NotificationRequest&) const = default;
};

class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;

    virtual QCoro::Task<NotificationPermission> readPermission() = 0;
    // Asks to notify; gives the sentence of a failed request, else none.
    virtual QCoro::Task<std::optional<QString>> requestAuthorization() = 0;
    // Shows the notification now; the outcome is not reported.
    virtual void deliver(NotificationRequest request) = 0;
    virtual void withdraw(QStringList identifiers) = 0;
    virtual void removeAllDelivered() = 0;
    // Called with a notification's user info when the user clicks it.
    virtual void setResponseHandler(std::function<void(const QVariantMap&)> handler) = 0;
};

} // namespace ostrel
