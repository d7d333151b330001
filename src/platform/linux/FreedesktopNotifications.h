#pragma once
// The notification centre over org.freedesktop.Notifications on the session
// bus. The desktop gives no permission of its own: the app may notify while
// a notification service answers. Each notification carries the app's
// desktop entry and a default action; a click on it hands its user info to
// the response handler. Notifications posted under an identifier already
// shown replace it; withdrawing closes them.
//
// Server text is never read as markup: when the service reads markup in
// bodies, the body is escaped (the summary is always plain text to it).
//
// At most maxQueued requests wait to be posted; past that the oldest waiting
// one is dropped, so a burst cannot grow the queue without end.
//
// Main thread only; the bus connection outlives this object.

#include <deque>
#include <map>
#include <optional>

#include <QDBusConnection>
#include <QObject>

#include "platform/NotificationCenter.h"

namespace ostrel {

class FreedesktopNotifications : public QObject, public NotificationCenter {
    Q_OBJECT

public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString noServiceText
        = QStringLiteral("No notification service answers on this computer.");
    static constexpr std::size_t maxQueued = 32;

    FreedesktopNotifications(QDBusConnection bus, QString desktopEntry, QObject* parent = nullptr);

    QCoro::Task<NotificationPermission> readPermission() override;
    QCoro::Task<std::optional<QString>> requestAuthorization() override;
    void deliver(NotificationRequest request) override;
    void withdraw(QStringList identifiers) override;
    void removeAllDelivered() override;
    void setResponseHandler(std::function<void(const QVariantMap&)> handler) override;

    // Body text the service shows as it is, also when it reads markup.
    static QString escapeMarkup(const QString& text);

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    struct Shown {
        QString identifier;
        QVariantMap userInfo;
    };

    QCoro::Task<> postQueued();
    QCoro::Task<> post(NotificationRequest request);
    QCoro::Task<bool> readsMarkup();
    std::optional<uint> idOf(const QString& identifier) const;
    void close(uint id);

    QDBusConnection m_bus;
    QString m_desktopEntry;
    std::optional<bool> m_readsMarkup;
    std::map<uint, Shown> m_shown;
    // Posted one at a time, so a request that replaces an earlier one knows
    // the id the service gave it.
    std::deque<NotificationRequest> m_queue;
    bool m_posting = false;
    std::function<void(const QVariantMap&)> m_respond;
};

} // namespace ostrel
