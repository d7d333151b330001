/*
 * Reports the desktop's light or dark preference from the settings portal through the schemeRead
 * signal, once for the value at start and again for each change signalled. start() subscribes and
 * then reads; the read tries ReadOne, then Read, then settles for light. Replies and change
 * signals both pass through schemeOf(), so they are judged alike.
 */
#include "PortalColorScheme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace ostrel {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

} // namespace

PortalColorScheme::PortalColorScheme(QDBusConnection bus, QObject* parent)
    : ColorSchemeSource(parent)
    , m_bus(std::move(bus))
{
}

void PortalColorScheme::start()
{
    // Without a bus no reply would ever arrive, so listeners get light at once.
    if (!m_bus.isConnected()) {
        emit schemeRead(ColorScheme::light);
        return;
    }
    // Subscribing before reading keeps a change made while the read is under way from being
    // missed.
    m_bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QDBusMessage)));
    read(QStringLiteral("ReadOne"));
}

void PortalColorScheme::read(const QString& method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call << appearanceNamespace << colorSchemeKey;
    // As a child of this object, the watcher goes away with it, and the handler cannot run on a
    // destroyed source.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, method](QDBusPendingCallWatcher* w) {
        // The watcher is still emitting finished here, so it is deleted later, from the event
        // loop.
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            emit schemeRead(schemeOf(reply.arguments().constFirst()));
            return;
        }
        // Portals older than ReadOne answer only the deprecated Read.
        if (method == u"ReadOne") {
            // The second round carries "Read" as its method, so another failure falls through to
            // light and does not loop.
            read(QStringLiteral("Read"));
            return;
        }
        emit schemeRead(ColorScheme::light);
    });
}

void PortalColorScheme::onSettingChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    // The portal sends this signal for every setting, with namespace, key and new value; other
    // settings are ignored.
    if (args.size() != 3 || args.at(0).toString() != appearanceNamespace || args.at(1).toString() != colorSchemeKey)
        return;
    emit schemeRead(schemeOf(args.at(2)));
}

ColorScheme PortalColorScheme::schemeOf(const QVariant& value)
{
    QVariant v = value;
    // Read wraps the value once more than ReadOne does; unwrap a few levels at most.
    for (int depth = 0; depth < 4 && v.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    // Only 1 means dark: 0, 2 or a value that is not a number gives light.
    return ok && scheme == 1 ? ColorScheme::dark : ColorScheme::light;
}

} // namespace ostrel
