#pragma once
// The network access manager of every launch other than a normal one: a
// request the launch mode does not allow never leaves the process and fails
// as a refused connection; an allowed one goes out with Qt's automatic
// redirects turned off, so that a redirect cannot carry it past the gate.
//
// Made only by NetworkAccess::make. Main thread, like any manager.

#include <QNetworkAccessManager>

#include "settings/LaunchGuard.h"

namespace ostrel {

class LaunchGate : public QNetworkAccessManager {
    Q_OBJECT
public:
    LaunchGate(LaunchGuard::Mode mode, QObject* parent = nullptr);

    const LaunchGuard::Mode& mode() const { return m_mode; }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    LaunchGuard::Mode m_mode;
};

} // namespace ostrel
