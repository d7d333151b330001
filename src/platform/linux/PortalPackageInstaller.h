#pragma once
// Hands a verified update package to the desktop through the portal's
// OpenURI.OpenFile: the desktop opens it with the user's package installer,
// which asks the user before it installs anything. The file goes over as an
// open descriptor, never as a path or a command line.

#include <QDBusConnection>

#include "platform/PackageInstaller.h"

namespace ostrel {

class PortalPackageInstaller : public PackageInstaller {
public:
    explicit PortalPackageInstaller(QDBusConnection bus);

    QCoro::Task<std::optional<QString>> handOff(QString packagePath) override;

    static inline const QString failedText
        = QStringLiteral("Ostrel could not open the update with your package installer.");

private:
    QDBusConnection m_bus;
};

} // namespace ostrel
