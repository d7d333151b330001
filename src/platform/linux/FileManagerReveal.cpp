/*
 * Turns a list of URLs into one ShowItems call, so several files go out in a single message; the
 * one-URL overload wraps its argument and uses the session bus.
 */
#include "platform/linux/FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QUrl>

namespace ostrel {

void revealInFileManager(const QUrl& url)
{
    revealInFileManager(QList<QUrl>{url}, QDBusConnection::sessionBus());
}

void revealInFileManager(const QList<QUrl>& urls, const QDBusConnection& bus)
{
    QStringList uris;
    // Percent-encoding keeps each URI valid: a space in a file name travels as %20.
    for (const QUrl& url : urls)
        uris.append(url.toString(QUrl::FullyEncoded));
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    message << uris << QString();
    QDBusConnection(bus).send(message);
}

} // namespace ostrel
