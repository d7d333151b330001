/*
 * Sends setting reads as asynchronous calls and hands each outcome to the caller's callback, while
 * change signals from the bus are checked, unwrapped and passed on as a Qt signal. Both paths go
 * through the same unwrapping, so receivers get plain values whichever portal method answered.
 * Pending calls belong to this object: if it is destroyed first, their callbacks are never run.
 */
#include "platform/linux/PortalSettings.h"

#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace ostrel {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");

} // namespace

PortalSettings::PortalSettings(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

void PortalSettings::read(const QString& group, const QString& key, std::function<void(std::optional<QVariant>)> done)
{
    // Without a bus the callback runs before read returns, whereas otherwise it runs later from
    // the event loop; callers must cope with both.
    if (!m_bus.isConnected()) {
        done(std::nullopt);
        return;
    }
    call(QStringLiteral("ReadOne"), group, key, std::move(done));
}

void PortalSettings::call(const QString& method, const QString& group, const QString& key,
                          std::function<void(std::optional<QVariant>)> done)
{
    QDBusMessage message = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, method);
    message << group << key;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, method, group, key, done = std::move(done)](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusMessage reply = w->reply();
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                    done(unwrap(reply.arguments().constFirst()));
                    return;
                }
                // Portals older than ReadOne answer only the deprecated Read.
                if (method == u"ReadOne") {
                    // Any failure of ReadOne leads here, a missing setting included. The second
                    // round carries the name Read, so it cannot retry again and a read costs two
                    // calls at most.
                    call(QStringLiteral("Read"), group, key, done);
                    return;
                }
                done(std::nullopt);
            });
}

void PortalSettings::watch()
{
    if (m_watching || !m_bus.isConnected())
        return;
    // The flag holds the result of connecting, so a failed attempt leaves it false and a later
    // watch can try again, while a successful one is never doubled.
    m_watching = m_bus.connect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"), this,
                               SLOT(onSettingChanged(QDBusMessage)));
}

void PortalSettings::onSettingChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (args.size() != 3)
        return;
    emit changed(args.at(0).toString(), args.at(1).toString(), unwrap(args.at(2)));
}

QVariant PortalSettings::unwrap(const QVariant& value)
{
    // A ReadOne answer holding 1 takes one turn of the loop and a Read answer takes two. A plain
    // value takes none, so unwrapping twice does no harm.
    QVariant v = value;
    // Read wraps the value once more than ReadOne does; unwrap a few levels at most.
    for (int depth = 0; depth < 4 && v.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        v = v.value<QDBusVariant>().variant();
    return v;
}

} // namespace ostrel
