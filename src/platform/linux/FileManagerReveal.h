#pragma once
// Opens the desktop's file manager with files or folders selected, through
// org.freedesktop.FileManager1.ShowItems on the session bus (or `bus`). Sent
// without waiting for an answer; with no file manager on the bus nothing
// happens. No command is ever run for it.

#include <QList>
#include <QUrl>

class QDBusConnection;

namespace ostrel {

void revealInFileManager(const QUrl& url);
void revealInFileManager(const QList<QUrl>& urls, const QDBusConnection& bus);

} // namespace ostrel
