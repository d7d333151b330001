/*
 * Posts desktop notifications for the server's notices and leads a click on one back to its chat.
 * A notice passes `post`, where its environment must be enabled and the permission given, then
 * `present`, which drops it when its chat is on screen. A click goes through `respond` into
 * `m_opened`; `followOpened` selects the environment, and `bringForward`, once that one is
 * current, opens the chat and clears the target. Apart from this, a heartbeat reports the user's
 * presence. Until `attach` hands over the environments, no click is followed and no presence
 * reported.
 */
#include "notifications/AppNotifications.h"

#include <algorithm>

#include <QJsonArray>
#include <QJSEngine>

#include "environments/Environments.h"
#include "environments/SavedEnvironment.h"
#include "model/ServerState.h"
#include "platform/Scheduler.h"
#include "platform/UserActivity.h"
#include "settings/Defaults.h"
#include "settings/ViewServices.h"
#include "window/AppUI.h"
#include "store/OstrelStore.h"
#include "store/StoreChats.h"

namespace ostrel {

AppNotifications::AppNotifications(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    if (!m_services.reportPresence)
        m_services.reportPresence = [](OstrelStore& store) { store.reportPresence(); };
    if (m_services.defaults) {
        const QJsonValue saved = m_services.defaults->value(QString::fromLatin1(enabledKey));
        for (const QJsonValue& item : saved.toArray()) {
            if (const auto id = parseUuidText(item.toString()))
                m_enabled.insert(*id);
        }
    }
    if (m_services.center) {
        // The handler holds a QPointer, so a click that arrives after this object is gone does
        // nothing.
        m_services.center->setResponseHandler([self = QPointer<AppNotifications>(this)](const QVariantMap& info) {
            if (self)
                self->respond(info);
        });
    }
}

AppNotifications* AppNotifications::create(QQmlEngine* engine, QJSEngine*)
{
    // The engine's own services, not a search through parents.
    ViewServices* services = ViewServices::of(engine);
    if (AppNotifications* notifications = services ? services->notifications() : nullptr) {
        // Without this the engine would take ownership of the singleton it is handed and could
        // delete the app's own service.
        QJSEngine::setObjectOwnership(notifications, QJSEngine::CppOwnership);
        return notifications;
    }
    // Views loaded without the app (view tests) get a service that posts
    // nothing; the engine owns it.
    return new AppNotifications(Services{});
}

bool AppNotifications::allowed() const
{
    return m_permission == NotificationPermission::authorized || m_permission == NotificationPermission::provisional;
}

void AppNotifications::setPermission(NotificationPermission permission)
{
    if (m_permission == permission)
        return;
    m_permission = permission;
    emit permissionChanged();
}

void AppNotifications::setLastError(std::optional<QString> error)
{
    if (m_lastError == error)
        return;
    m_lastError = std::move(error);
    emit lastErrorChanged();
}

void AppNotifications::setOpened(std::optional<NotificationTarget> target)
{
    if (m_opened == target)
        return;
    m_opened = std::move(target);
    emit openedChanged();
}

QCoro::Task<> AppNotifications::refreshPermission()
{
    if (!m_services.center)
        co_return;
    // This object may be destroyed while the coroutine waits, hence the check before a member is
    // touched again.
    QPointer<AppNotifications> self(this);
    const NotificationPermission permission = co_await m_services.center->readPermission();
    if (self)
        self->setPermission(permission);
}

// `environment` is taken by value, so the coroutine keeps its own copy across the waits; a
// reference could dangle.
QCoro::Task<> AppNotifications::requestPermission(QUuid environment)
{
    QPointer<AppNotifications> self(this);
    setLastError(std::nullopt);
    if (!m_services.center)
        co_return;
    std::optional<QString> failure = co_await m_services.center->requestAuthorization();
    if (!self)
        co_return;
    if (failure)
        setLastError(std::move(failure));
    // Done even after a failure: the permission read back, not the request's outcome, decides
    // whether the environment is enabled.
    co_await refreshPermission();
    if (!self || !allowed() || m_enabled.contains(environment))
        co_return;
    m_enabled.insert(environment);
    emit enabledChanged();
    saveEnabled();
}

void AppNotifications::disable(const QUuid& environment)
{
    if (!m_enabled.remove(environment))
        return;
    emit enabledChanged();
    saveEnabled();
    setLastError(std::nullopt);
}

QStringList AppNotifications::enabledIds() const
{
    QStringList ids;
    for (const QUuid& id : m_enabled)
        ids.append(id.toString(QUuid::WithoutBraces));
    ids.sort();
    return ids;
}

void AppNotifications::requestPermissionFor(const QString& environmentId)
{
    // Text that is not an id gives a null QUuid and is ignored. The task is not awaited, so the
    // caller does not wait for the user's answer.
    const QUuid id(environmentId);
    if (!id.isNull())
        requestPermission(id);
}

void AppNotifications::disableFor(const QString& environmentId)
{
    const QUuid id(environmentId);
    if (!id.isNull())
        disable(id);
}

void AppNotifications::saveEnabled()
{
    if (!m_services.defaults)
        return;
    QStringList texts;
    for (const QUuid& id : std::as_const(m_enabled))
        texts.append(uuidText(id));
    std::sort(texts.begin(), texts.end());
    m_services.defaults->setValue(QString::fromLatin1(enabledKey), QJsonArray::fromStringList(texts));
}

void AppNotifications::post(const ServerNotice& notice, const QString& environmentId)
{
    const std::optional<QUuid> environment = parseUuidText(environmentId);
    if (!environment || !m_enabled.contains(*environment) || !allowed())
        return;

    NotificationRequest request;
    request.title = notice.title;
    if (m_environments && m_environments->list().size() >= 2) {
        for (const SavedEnvironment& saved : m_environments->list()) {
            if (saved.id == *environment) {
                request.subtitle = saved.name;
                break;
            }
        }
    }
    request.body = notice.body;
    request.threadIdentifier = notice.agentId;
    request.userInfo = NotificationTarget::userInfo(*environment, notice.agentId.value_or(QString()), notice.kind);
    // The prompt's id first, then the message's; a fresh id is used only when both are missing, so
    // such a notice matches no earlier one.
    request.identifier = notice.promptId.value_or(
        notice.messageId.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));

    // Questions are remembered per environment and agent so `withdrawQuestions` can take them
    // back, and a repeated one stops here. They are noted before `present`, so a question skipped
    // because its chat was on screen is not posted on a repeat either.
    if (notice.kind == u"question" && notice.agentId) {
        QStringList& asked = m_questions[*environment][*notice.agentId];
        if (asked.contains(request.identifier))
            return;
        asked.append(request.identifier);
    }
    present(std::move(request));
}

void AppNotifications::present(NotificationRequest request)
{
    // The desktop shows everything it is given, so the chat the user is
    // looking at is spared here.
    if (!m_services.center || isOnScreen(NotificationTarget::parse(request.userInfo)))
        return;
    m_services.center->deliver(std::move(request));
}

void AppNotifications::withdrawQuestions(const QString& environmentId, const QList<Agent>& listed)
{
    const std::optional<QUuid> environment = parseUuidText(environmentId);
    if (!environment)
        return;
    auto entry = m_questions.find(*environment);
    if (entry == m_questions.end())
        return;
    auto& agents = entry->second;
    for (auto it = agents.begin(); it != agents.end();) {
        // An agent missing from `listed` counts as no longer asking, like one in another state; an
        // empty list thus withdraws all the environment's questions.
        const bool asking = std::any_of(listed.begin(), listed.end(), [&](const Agent& agent) {
            return agent.id == it->first && agent.state == AgentState::asking;
        });
        if (asking) {
            ++it;
            continue;
        }
        if (m_services.center)
            m_services.center->withdraw(it->second);
        // `erase` gives the next iterator, as the erased one is invalid. With its ids forgotten,
        // the same question can be posted again.
        it = agents.erase(it);
    }
}

// Without an activity service the user counts as away, so no notification is held back and no
// presence is reported.
bool AppNotifications::userPresent() const
{
    return m_services.activity && m_services.activity->appIsActive()
        && m_services.activity->secondsSinceLastInput() < awayAfterSeconds;
}

bool AppNotifications::isOnScreen(const NotificationTarget& target) const
{
    if (!userPresent() || !m_environments || !target.agentID)
        return false;
    // A target that names no environment is taken to mean the selected one.
    if (target.environmentID && target.environmentID != m_environments->selection().id)
        return false;
    const OstrelStore* store = m_environments->currentStore();
    return store && store->onScreen() && store->chats()->selectedID() == target.agentID;
}

void AppNotifications::pingPresence()
{
    if (!userPresent() || !m_environments || !m_environments->activeEnvironment())
        return;
    if (OstrelStore* store = m_environments->currentStore())
        m_services.reportPresence(*store);
}

void AppNotifications::attach(Environments* environments)
{
    m_environments = environments;
    // A second call swaps the environments but must not start a second chain of beats.
    if (m_heartbeat || !m_services.scheduler)
        return;
    m_heartbeat = true;
    beat();
}

void AppNotifications::beat()
{
    pingPresence();
    // Each beat books the next, also when the ping had nothing to report, so the chain goes on
    // while the user is away.
    m_services.scheduler->after(heartbeatInterval, this, [this] { beat(); });
}

void AppNotifications::becameActive()
{
    pingPresence();
    if (m_services.center)
        m_services.center->removeAllDelivered();
    refreshPermission();
}

void AppNotifications::respond(const QVariantMap& userInfo)
{
    // Stored before the app is activated, so whatever that sets off already finds the target.
    setOpened(NotificationTarget::parse(userInfo));
    if (m_services.activateApp)
        m_services.activateApp();
    followOpened();
}

void AppNotifications::followOpened()
{
    if (!m_opened || !m_opened->environmentID || !m_environments)
        return;
    const QList<SavedEnvironment>& list = m_environments->list();
    const bool saved = std::any_of(list.begin(), list.end(),
                                   [&](const SavedEnvironment& e) { return e.id == *m_opened->environmentID; });
    // The environment is not in the list, so `bringForward` would wait for its selection in vain;
    // the target is dropped.
    if (!saved) {
        setOpened(std::nullopt);
        return;
    }
    if (m_environments->selection().id != m_opened->environmentID)
        m_environments->select(m_opened->environmentID);
}

void AppNotifications::bringForward(AppUI* ui)
{
    if (!m_opened || !m_environments)
        return;
    const NotificationTarget target = *m_opened;
    // A target of another environment waits until that one is selected.
    if (target.environmentID && target.environmentID != m_environments->selection().id)
        return;
    OstrelStore* store = m_environments->currentStore();
    if (store && target.agentID) {
        const QList<Agent>& agents = store->agents();
        const bool listed = std::any_of(agents.begin(), agents.end(),
                                        [&](const Agent& agent) { return agent.id == *target.agentID; });
        // An empty list cannot rule the agent out, so it is selected all the same; a filled list
        // without it leaves the chat as it is.
        if (listed || agents.isEmpty()) {
            store->chats()->selectAgent(target.agentID);
            if (ui) {
                ui->sheets()->close();
                ui->layout()->showPane(WindowLayout::NarrowView::Chat);
            }
        }
    }
    // Cleared also when no chat was opened, so a later call does not jump to an old click.
    setOpened(std::nullopt);
}

} // namespace ostrel
