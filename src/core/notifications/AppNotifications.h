#pragma once
// AppNotifications: the app's desktop notifications and presence reports,
// one instance for the app, made by main before the environments (whose
// stores hand it their notices) and living as long as the app.
//
// A notice becomes a notification only in an environment where the user
// turned notifications on (kept under "ostrel.notifications.environments")
// and while the desktop lets the app notify. A question is posted once per
// identifier and withdrawn once its agent no longer asks. Nothing is shown
// for the chat the user is looking at. A click names an environment and an
// agent in `opened`, which the windows bring forward and then clear.
//
// The presence heartbeat runs from the first `attach` for the rest of the
// app's life: every 30 seconds, while the user is at the app, the store of
// the selected environment reports presence.
//
// Main thread only. The notification centre, the activity source, the
// scheduler and the preferences outlive this object.

#include <chrono>
#include <functional>
#include <map>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include "model/Agent.h"
#include "notifications/NotificationTarget.h"
#include "platform/NotificationCenter.h"
#include "store/StoreServices.h"

class QQmlEngine;
class QJSEngine;

namespace ostrel {

class AppUI;
class Defaults;
class Environments;
class OstrelStore;
class Scheduler;
class UserActivity;

class AppNotifications : public QObject, public StoreNotifications {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int permission READ permissionValue NOTIFY permissionChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
    Q_PROPERTY(bool hasOpened READ hasOpened NOTIFY openedChanged)
    Q_PROPERTY(QStringList enabledIds READ enabledIds NOTIFY enabledChanged)
    Q_MOC_INCLUDE("window/AppUI.h")

public:
    static constexpr auto enabledKey = "ostrel.notifications.environments";
    static constexpr std::chrono::seconds heartbeatInterval{30};
    // At this many seconds without input the user counts as away.
    static constexpr double awayAfterSeconds = 120;

    struct Services {
        Defaults* defaults = nullptr;
        NotificationCenter* center = nullptr;
        UserActivity* activity = nullptr;
        Scheduler* scheduler = nullptr;
        // Sends the presence report of a store; by default its own report.
        std::function<void(OstrelStore&)> reportPresence;
        // Brings the app's window to the front after a click.
        std::function<void()> activateApp;
    };

    explicit AppNotifications(Services services, QObject* parent = nullptr);

    // What QML sees: the notifications of the engine's services.
    static AppNotifications* create(QQmlEngine* engine, QJSEngine*);

    const QSet<QUuid>& enabled() const { return m_enabled; }
    NotificationPermission permission() const { return m_permission; }
    const std::optional<NotificationTarget>& opened() const { return m_opened; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    bool allowed() const;

    QCoro::Task<> refreshPermission();
    // Turns notifications on for the environment once the desktop allows them.
    QCoro::Task<> requestPermission(QUuid environment);
    void disable(const QUuid& environment);
    // The same for views, which name environments by their id's text.
    QStringList enabledIds() const;
    Q_INVOKABLE void requestPermissionFor(const QString& environmentId);
    Q_INVOKABLE void disableFor(const QString& environmentId);
    void saveEnabled();

    // StoreNotifications
    void post(const ServerNotice& notice, const QString& environmentId) override;
    void withdrawQuestions(const QString& environmentId, const QList<Agent>& agents) override;
    void pingPresence() override;

    // The app is active and the user gave input less than 120 seconds ago.
    bool userPresent() const;
    // The target's chat is what the user is looking at now.
    bool isOnScreen(const NotificationTarget& target) const;
    void setOpened(std::optional<NotificationTarget> target);

    // Keeps the environments (weakly) and starts the one heartbeat.
    void attach(Environments* environments);
    // The app became active: reports presence, clears the posted
    // notifications and reads the permission again.
    Q_INVOKABLE void becameActive();
    // A window's share of a click: when `opened` names the environment on
    // screen (or none) and an agent that the store lists, or the store lists
    // no agents yet, shows that agent's chat; then clears `opened`.
    Q_INVOKABLE void bringForward(ostrel::AppUI* ui);

signals:
    void enabledChanged();
    void permissionChanged();
    void openedChanged();
    void lastErrorChanged();

private:
    int permissionValue() const { return int(m_permission); }
    QString lastErrorText() const { return m_lastError.value_or(QString()); }
    bool hasOpened() const { return m_opened.has_value(); }
    void setPermission(NotificationPermission permission);
    void setLastError(std::optional<QString> error);
    void present(NotificationRequest request);
    void respond(const QVariantMap& userInfo);
    // Selects a clicked notification's environment when it is saved.
    void followOpened();
    void beat();

    Services m_services;
    QSet<QUuid> m_enabled;
    NotificationPermission m_permission = NotificationPermission::notDetermined;
    std::optional<NotificationTarget> m_opened;
    std::optional<QString> m_lastError;
    QPointer<Environments> m_environments;
    bool m_heartbeat = false;
    // Question notifications posted and not yet withdrawn, by environment and agent.
    std::map<QUuid, std::map<QString, QStringList>> m_questions;
};

} // namespace ostrel
