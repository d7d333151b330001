#pragma once
// The one place that makes the app's QNetworkAccessManagers. In a normal
// launch it gives a plain manager; in every other launch mode a LaunchGate, so
// that no request leaves the process except to the fixture's own addresses.
// Code that needs a manager never constructs one itself, and every QML engine
// gets NetworkAccessFactory, so images and other loads from QML are gated too.

#include <QQmlNetworkAccessManagerFactory>

class QNetworkAccessManager;
class QObject;

namespace ostrel {

class NetworkAccess {
public:
    NetworkAccess() = delete;

    // A new manager owned by `parent`, gated by the mode of this launch.
    static QNetworkAccessManager* make(QObject* parent);
};

// For QQmlEngine::setNetworkAccessManagerFactory; makes its managers with
// NetworkAccess::make. The engine may call it from its loader threads.
class NetworkAccessFactory : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override;
};

} // namespace ostrel
