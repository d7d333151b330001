#pragma once
// The desktop's FileDesk: opens addresses and files with the user's default
// application (xdg's own rules through Qt) and reveals files through the
// file manager's D-Bus service. Main thread.

#include <QDBusConnection>

#include "platform/FileDesk.h"

namespace ostrel {

class DesktopFileDesk : public FileDesk {
public:
    explicit DesktopFileDesk(QDBusConnection bus = QDBusConnection::sessionBus()) : m_bus(std::move(bus)) {}
    void open(const QUrl& url) override;
    void reveal(const QList<QUrl>& files) override;
    // Web pages and local files only; never another scheme's handler.
    static bool opens(const QUrl& url);

private:
    QDBusConnection m_bus;
};

} // namespace ostrel
