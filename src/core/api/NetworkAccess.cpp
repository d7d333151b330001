/*
 * Picks the network manager for this launch, a plain one or a gated one; the factory takes the
 * same path for QML engines.
 */
#include "api/NetworkAccess.h"

#include "api/LaunchGate.h"
#include "settings/LaunchGuard.h"

namespace ostrel {

QNetworkAccessManager* NetworkAccess::make(QObject* parent)
{
    const LaunchGuard::Mode& mode = LaunchGuard::current();
    if (mode.isNormal())
        return new QNetworkAccessManager(parent);
    return new LaunchGate(mode, parent);
}

QNetworkAccessManager* NetworkAccessFactory::create(QObject* parent)
{
    return NetworkAccess::make(parent);
}

} // namespace ostrel
