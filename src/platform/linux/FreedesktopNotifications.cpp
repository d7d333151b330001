/*
 * Posts notifications through a bounded queue that one coroutine drains, waiting for each Notify
 * reply before it takes the next request. The id from the reply goes into m_shown, the map that
 * ties the service's numbers to the app's identifiers and user info. Replacement, withdrawal and
 * click handling look things up there, and the service's two signals come back by id. The object
 * may be deleted while a coroutine waits on the bus, so each one that touches members after a wait
 * checks a QPointer first.
 */
#include "platform/linux/FreedesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QPointer>
#include <qcoro/qcorodbuspendingcall.h>

namespace ostrel {

namespace {

const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage method(const QString& name)
{
    return QDBusMessage::createMethodCall(FreedesktopNotifications::service, FreedesktopNotifications::path,
                                          interfaceName, name);
}

} // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, QString desktopEntry, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_desktopEntry(std::move(desktopEntry))
{
    // String-based connections match by signature text, so these parameter lists must stay equal
    // to the slots' declarations and to the signals' D-Bus types.
    m_bus.connect(service, path, interfaceName, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(uint, QString)));
    m_bus.connect(service, path, interfaceName, QStringLiteral("NotificationClosed"), this,
                  SLOT(notificationClosed(uint, uint)));
}

QString FreedesktopNotifications::escapeMarkup(const QString& text)
{
    return text.toHtmlEscaped();
}

QCoro::Task<NotificationPermission> FreedesktopNotifications::readPermission()
{
    const QDBusMessage reply = co_await m_bus.asyncCall(method(QStringLiteral("GetServerInformation")));
    // The content of the answer does not matter; an error reply, such as for a missing service,
    // means denied.
    co_return reply.type() == QDBusMessage::ReplyMessage ? NotificationPermission::authorized
                                                         : NotificationPermission::denied;
}

QCoro::Task<std::optional<QString>> FreedesktopNotifications::requestAuthorization()
{
    // Nothing to ask: the answer is whether a service is there.
    const NotificationPermission permission = co_await readPermission();
    if (permission == NotificationPermission::authorized)
        co_return std::nullopt;
    co_return noServiceText;
}

QCoro::Task<bool> FreedesktopNotifications::readsMarkup()
{
    // A real answer is remembered, so the capabilities are asked for again only after a failed
    // call.
    if (m_readsMarkup)
        co_return *m_readsMarkup;
    QPointer<FreedesktopNotifications> self(this);
    const QDBusMessage reply = co_await m_bus.asyncCall(method(QStringLiteral("GetCapabilities")));
    if (reply.type() != QDBusMessage::ReplyMessage)
        co_return true; // unknown: escaping is the safe side
    const bool markup = reply.arguments().value(0).toStringList().contains(QStringLiteral("body-markup"));
    // The result is a local, so it can still be returned when the object went away during the
    // wait; only the cache needs the object.
    if (self)
        self->m_readsMarkup = markup;
    co_return markup;
}

void FreedesktopNotifications::deliver(NotificationRequest request)
{
    m_queue.push_back(std::move(request));
    // With 32 requests waiting, a 33rd pushes out the one at the front, and the newest is kept.
    while (m_queue.size() > maxQueued)
        m_queue.pop_front();
    // A running loop picks up the new request by itself; a second loop would break the
    // one-at-a-time order that replacement depends on.
    if (!m_posting)
        postQueued();
}

QCoro::Task<> FreedesktopNotifications::postQueued()
{
    QPointer<FreedesktopNotifications> self(this);
    // Set before the first wait, so a deliver during that wait does not start another loop.
    m_posting = true;
    while (self && !self->m_queue.empty()) {
        // Taken out of the queue before the wait, because deliver, withdraw and removeAllDelivered
        // may change the deque while post is suspended.
        NotificationRequest next = std::move(self->m_queue.front());
        self->m_queue.pop_front();
        co_await self->post(std::move(next));
    }
    if (self)
        self->m_posting = false;
}

QCoro::Task<> FreedesktopNotifications::post(NotificationRequest request)
{
    QPointer<FreedesktopNotifications> self(this);
    const bool markup = co_await readsMarkup();
    if (!self)
        co_return;
    // The service has no subtitle: it heads the body.
    QString body = request.body;
    // A subtitle "Anna" with the body "Hi" gives two lines, "Anna" and "Hi"; without a body the
    // subtitle stands alone, with no trailing line break.
    if (request.subtitle && !request.subtitle->isEmpty())
        body = body.isEmpty() ? *request.subtitle : *request.subtitle + u'\n' + body;
    const QString summary = request.title;
    // Escaping comes after the join, so the subtitle is covered too.
    if (markup)
        body = escapeMarkup(body);
    QVariantMap hints{{QStringLiteral("desktop-entry"), m_desktopEntry}};
    QDBusMessage call = method(QStringLiteral("Notify"));
    // The second argument is the id to replace, where 0 asks for a new notification. Actions are
    // pairs of key and label, so "default" is the key that actionInvoked compares with. The final
    // -1 leaves the display time to the service.
    call << QStringLiteral("Ostrel") << idOf(request.identifier).value_or(0u) << m_desktopEntry << summary << body
         << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << hints << qint32(-1);
    const QDBusMessage reply = co_await m_bus.asyncCall(call);
    if (!self || reply.type() != QDBusMessage::ReplyMessage)
        co_return;
    const uint id = reply.arguments().value(0).toUInt();
    // A replaced notification may come back under a new id.
    if (const auto old = self->idOf(request.identifier); old && *old != id)
        self->m_shown.erase(*old);
    self->m_shown[id] = Shown{request.identifier, request.userInfo};
}

std::optional<uint> FreedesktopNotifications::idOf(const QString& identifier) const
{
    // The map is ordered by the service's id, so a search by identifier walks through it.
    for (const auto& [id, shown] : m_shown) {
        if (shown.identifier == identifier)
            return id;
    }
    return std::nullopt;
}

void FreedesktopNotifications::close(uint id)
{
    QDBusMessage call = method(QStringLiteral("CloseNotification"));
    call << id;
    m_bus.asyncCall(call);
    // The entry goes at once, without waiting for the service; the NotificationClosed signal that
    // follows then finds nothing to erase.
    m_shown.erase(id);
}

void FreedesktopNotifications::withdraw(QStringList identifiers)
{
    // Requests still waiting are removed as well, or they would appear after their withdrawal.
    std::erase_if(m_queue, [&](const NotificationRequest& queued) { return identifiers.contains(queued.identifier); });
    for (const QString& identifier : identifiers) {
        if (const auto id = idOf(identifier))
            close(*id);
    }
}

void FreedesktopNotifications::removeAllDelivered()
{
    m_queue.clear();
    // close erases the entry it is given, so the map shrinks on each pass and the loop ends.
    while (!m_shown.empty())
        close(m_shown.begin()->first);
}

void FreedesktopNotifications::setResponseHandler(std::function<void(const QVariantMap&)> handler)
{
    m_respond = std::move(handler);
}

void FreedesktopNotifications::actionInvoked(uint id, const QString& action)
{
    auto it = m_shown.find(id);
    // Ids missing from the map, such as those of another program's notifications, are ignored.
    if (it == m_shown.end() || action != u"default")
        return;
    // Copied first, because the handler may withdraw this notification and so erase the entry that
    // it points to.
    const QVariantMap info = it->second.userInfo;
    if (m_respond)
        m_respond(info);
}

void FreedesktopNotifications::notificationClosed(uint id, uint)
{
    m_shown.erase(id);
}

} // namespace ostrel
