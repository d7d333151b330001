/*
 * Asks systemd's hostname service for one property over the given bus, suspending instead of
 * blocking, and hands the answer together with the machine's host name to computerNameFrom for the
 * choice.
 */
#include "platform/linux/ComputerName.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QSysInfo>
#include <qcoro/qcorodbuspendingcall.h>

#include "model/ThisComputer.h"

namespace ostrel {

QCoro::Task<QString> readComputerName(QDBusConnection systemBus)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.hostname1"), QStringLiteral("/org/freedesktop/hostname1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.hostname1") << QStringLiteral("PrettyHostname");
    const QDBusMessage reply = co_await systemBus.asyncCall(call);
    QString pretty;
    // An error reply leaves pretty empty; Get wraps the string in a D-Bus variant, so it is
    // unwrapped first.
    if (reply.type() == QDBusMessage::ReplyMessage)
        pretty = reply.arguments().value(0).value<QDBusVariant>().variant().toString();
    co_return computerNameFrom(pretty, QSysInfo::machineHostName());
}

} // namespace ostrel
