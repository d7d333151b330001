/*
 * Builds one D-Bus method call and sends it on the session bus, leaving the outcome unknown to the
 * caller.
 */
#include "FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QUrl>

namespace ostrel {

void revealInFileManager(const QUrl& url)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs, so the address goes percent-encoded as its one element.
    message << QStringList{url.toString(QUrl::FullyEncoded)} << QString();
    QDBusConnection::sessionBus().send(message);
}

} // namespace ostrel
