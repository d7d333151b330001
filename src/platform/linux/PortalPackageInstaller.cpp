/*
 * Opens the package read-only, passes its descriptor to the portal in one asynchronous call and
 * turns the answer into a result, where no value means success and a text means failure. A file
 * that cannot be opened fails before the bus is used.
 */
#include "platform/linux/PortalPackageInstaller.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <qcoro/qcorodbuspendingcall.h>

namespace ostrel {

PortalPackageInstaller::PortalPackageInstaller(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

QCoro::Task<std::optional<QString>> PortalPackageInstaller::handOff(QString packagePath)
{
    const int fd = ::open(QFile::encodeName(packagePath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        co_return failedText;
    // The message keeps its own duplicate of the descriptor.
    const QDBusUnixFileDescriptor descriptor(fd);
    ::close(fd);
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                      QStringLiteral("/org/freedesktop/portal/desktop"),
                                                      QStringLiteral("org.freedesktop.portal.OpenURI"),
                                                      QStringLiteral("OpenFile"));
    call << QString() << QVariant::fromValue(descriptor) << QVariantMap{{QStringLiteral("ask"), true}};
    const QDBusMessage reply = co_await m_bus.asyncCall(call);
    // An ordinary reply says only that the portal took the request. It does not tell whether the
    // user agreed or the package was installed, so success here means handed over and no more.
    if (reply.type() != QDBusMessage::ReplyMessage)
        co_return failedText;
    co_return std::nullopt;
}

} // namespace ostrel
