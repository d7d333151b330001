#pragma once
// The live LocalServerSystem of this computer: the server installed beside
// the app, its log under ~/.ostrel/app, its HTTP state, its port, its
// processes in /proc, and the monotonic clock. Outside a normal launch there
// is no server, no log and no signal, and an address the launch may not
// reach counts as a port in use.

#include <QString>

#include "platform/LocalServerSystem.h"
#include "settings/LaunchGuard.h"

class QNetworkAccessManager;

namespace ostrel {

// `item`, `defaults` and `network` must outlive the manager made with it.
LocalServerSystem makeLiveLocalServerSystem(LoginItem& item, Defaults& defaults, QNetworkAccessManager& network,
                                            const LaunchGuard::Mode& mode, const QString& appFolder,
                                            const QString& appVersion);

// GET <address>/api/state: what the server says of itself; none for any
// failure, any status but 200, or an address the launch may not reach.
QCoro::Task<std::optional<LocalServerRunning>> readLocalServerState(QNetworkAccessManager* network, QUrl address,
                                                                   LaunchGuard::Mode mode);
// Whether something holds the address's port on 127.0.0.1: only a refused
// connection says it is free.
QCoro::Task<bool> probeLocalPort(QUrl address);

} // namespace ostrel
