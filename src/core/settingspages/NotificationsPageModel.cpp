/*
 * Turns the store's push status and the values the view hands in (permission, enabled ids, error
 * text) into what the Notifications page shows. The property setters store a value and emit
 * inputsChanged, then changed; the getters compute from the current state at each read. Server
 * requests go through work(), and with no store they only set its error. The on/off switch sends
 * nothing to the server: it emits a signal and shows whatever enabled ids are handed back later.
 */
#include "settingspages/NotificationsPageModel.h"

#include <QDateTime>
#include <QVariantMap>

#include "api/OstrelClient.h"
#include "environments/Environments.h"
#include "model/TimeTexts.h"
#include "settingspages/PageTexts.h"
#include "store/ServerDataOperations.h"
#include "store/StoreServer.h"

namespace ostrel {

namespace {

QVariantMap noticeOf(const QString& text, bool ok)
{
    return {{QStringLiteral("text"), text}, {QStringLiteral("ok"), ok}};
}

} // namespace

NotificationsPageModel::NotificationsPageModel(QObject* parent) : StorePageModel(parent) {}

bool NotificationsPageModel::switchOn(bool selected, bool enabledHere, NotificationPermission permission)
{
    // The starting value, notDetermined, is not one of the two, so the switch stays off until a
    // permission is handed in.
    const bool allowed
        = permission == NotificationPermission::authorized || permission == NotificationPermission::provisional;
    return selected && enabledHere && allowed;
}

QVariantList NotificationsPageModel::noticesFor(const std::optional<QList<PushResult>>& results,
                                                const std::optional<QString>& lastError)
{
    QVariantList out;
    // A list that is present but empty still wins: a test with no results gives no notices, and
    // the server's earlier error is not shown.
    if (results) {
        for (const PushResult& result : *results)
            out.append(noticeOf(result.device + QStringLiteral(": ") + result.detail, result.ok));
    } else if (lastError) {
        out.append(noticeOf(QStringLiteral("The last notification did not arrive. ") + *lastError, false));
    }
    return out;
}

QString NotificationsPageModel::keyText(const std::optional<PushKey>& key)
{
    if (!key)
        return QStringLiteral("None");
    return QStringLiteral("Key ") + key->keyId + QStringLiteral(", team ") + key->teamId;
}

bool NotificationsPageModel::keyEditable(const QUrl& serverURL)
{
    return OstrelClient::isLoopback(serverURL);
}

void NotificationsPageModel::setEnvironments(Environments* environments)
{
    if (environments == m_environments)
        return;
    m_environments = environments;
    follow(m_environmentsConnections, environments, this, &NotificationsPageModel::changed,
           &Environments::selectionChanged, &Environments::listChanged);
    emit inputsChanged();
    emit changed();
}

void NotificationsPageModel::setPermissionValue(int permission)
{
    const auto value = NotificationPermission(permission);
    if (value == m_permission)
        return;
    m_permission = value;
    emit inputsChanged();
    emit changed();
}

void NotificationsPageModel::setEnabledIds(const QStringList& ids)
{
    if (ids == m_enabledIds)
        return;
    m_enabledIds = ids;
    emit inputsChanged();
    emit changed();
}

void NotificationsPageModel::setNotificationsError(const QString& error)
{
    if (error == m_notificationsError)
        return;
    m_notificationsError = error;
    emit inputsChanged();
    emit changed();
}

Connections NotificationsPageModel::followStore(OstrelStore& store)
{
    // The address decides keyEditable and the machine name enters lockLine, so both need a redraw
    // as much as the push status does.
    return redrawOn(store, &StoreServer::pushChanged, &OstrelStore::serverURLChanged,
                    &StoreServer::machineChanged);
}

std::optional<PushStatus> NotificationsPageModel::push() const
{
    // Empty both without a store and when the server object has no push status, so callers treat
    // the two alike.
    return store() ? store()->server()->push() : std::nullopt;
}

bool NotificationsPageModel::switchOn() const
{
    // Ids in m_enabledIds must be written without braces to match here; setSwitch sends them out
    // in the same form.
    const std::optional<QUuid> selected = m_environments ? m_environments->selection().id : std::nullopt;
    return switchOn(selected.has_value(),
                    selected && m_enabledIds.contains(selected->toString(QUuid::WithoutBraces)), m_permission);
}

bool NotificationsPageModel::switchEnabled() const
{
    // The same condition under which setSwitch emits a request; without an active environment that
    // call does nothing.
    return m_environments && m_environments->activeEnvironment().has_value();
}

bool NotificationsPageModel::denied() const
{
    return m_permission == NotificationPermission::denied;
}

QString NotificationsPageModel::deniedText()
{
    return QStringLiteral("Notifications are turned off for Ostrel in this computer’s own settings.");
}

QVariantList NotificationsPageModel::devices() const
{
    QVariantList out;
    const std::optional<PushStatus> status = push();
    if (!status)
        return out;
    // Taken once before the loop, so that lastSeen in each row is measured from the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const CalendarSettings calendar = CalendarSettings::current();
    for (const PushDevice& device : status->devices) {
        out.append(QVariantMap{
            {QStringLiteral("id"), device.id},
            {QStringLiteral("name"), device.name},
            {QStringLiteral("symbol"), deviceSymbol(device.name)},
            {QStringLiteral("lastSeen"), relativeTimeText(device.lastSeen, now, calendar)},
            {QStringLiteral("removeLabel"), QStringLiteral("Stop notifying ") + device.name},
        });
    }
    return out;
}

QVariantList NotificationsPageModel::notices() const
{
    const std::optional<PushStatus> status = push();
    // m_results needs no push status, and only a successful test writes it, so a later failed test
    // leaves the earlier results listed.
    return noticesFor(m_results, status ? status->lastError : std::nullopt);
}

bool NotificationsPageModel::keyEditable() const
{
    return store() && keyEditable(store()->serverURL());
}

QString NotificationsPageModel::lockLine() const
{
    return QStringLiteral("Added and removed in Ostrel on ") + serverMachineName(store(), m_environments) + u'.';
}

void NotificationsPageModel::setSwitch(bool on)
{
    if (!m_environments)
        return;
    const std::optional<SavedEnvironment> active = m_environments->activeEnvironment();
    if (!active)
        return;
    const QString id = active->id.toString(QUuid::WithoutBraces);
    if (on)
        emit turnOn(id);
    else
        emit turnOff(id);
    // The switch shows what is kept, which may not follow the tap.
    emit changed();
}

void NotificationsPageModel::setPreviews(bool previews)
{
    if (!store()) {
        work().setError(OstrelError::notConnected().message);
        return;
    }
    // The reply's value is not needed: the rows and the previews flag are read from the store,
    // whose pushChanged redraws the page.
    work().run(store()->serverData()->setPushPreviews(previews), [](Ignored) {});
}

void NotificationsPageModel::removeDevice(const QString& id)
{
    if (!store()) {
        work().setError(OstrelError::notConnected().message);
        return;
    }
    work().run(store()->serverData()->removePushDevice(id), [](Ignored) {});
}

void NotificationsPageModel::sendTest()
{
    // Repeats testEnabled's condition, because QML can invoke this without the button.
    if (busy())
        return;
    if (!store()) {
        work().setError(OstrelError::notConnected().message);
        return;
    }
    // PageWork runs this callback only while it lives, which is why it may capture this. It runs
    // before the request is counted as ended, so that request still counts as running when this
    // changed goes out.
    work().run(store()->serverData()->sendTestPush(), [this](QList<PushResult> results) {
        m_results = std::move(results);
        emit changed();
    });
}

} // namespace ostrel
