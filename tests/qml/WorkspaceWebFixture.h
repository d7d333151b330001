#pragma once
// What the Workspace web view tests need: pages served on 127.0.0.1 with a
// count of their requests, an opener that records what would leave for the
// desktop's browser, and a bridge handler that answers what it was sent.

#include <memory>
#include <vector>

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include "support/FakeLocationManager.h"
#include "support/FakeScheduler.h"
#include "support/FakeServer.h"
#include "workspace/WorkspaceLocation.h"
#include "workspace/WorkspaceCanvas.h"

class WorkspaceWebFixture : public QObject {
    Q_OBJECT

public:
    // Serves `html` at `path` of a new server; its address.
    Q_INVOKABLE QString servePage(const QString& html, const QString& path = QStringLiteral("/"));
    // The next request for `path` of the server at `address` loses its connection.
    Q_INVOKABLE void dropNext(const QString& address, const QString& path = QStringLiteral("/"));
    Q_INVOKABLE int requestCount(const QString& address, const QString& path = QStringLiteral("/")) const;
    Q_INVOKABLE bool barrier(const QString& address);

    // Starts the records afresh, makes `canvas` open outside addresses here and gives it the test
    // handler "ostrelTest", which answers {"echo", "pageUrl", "frameUrl"} and
    // is refused in subframes with {"state": "refused"}.
    Q_INVOKABLE void prepare(ostrel::WorkspaceCanvas* canvas);
    Q_INVOKABLE QStringList opened() const { return m_opened; }
    // The web engine can't start for `canvas`, as in an app run as root.
    Q_INVOKABLE void refuseWebEngine(ostrel::WorkspaceCanvas* canvas);
    Q_INVOKABLE int handled() const { return m_handled; }
    // Haptic feedback the prepared canvas played.
    Q_INVOKABLE int hapticsPlayed() const { return m_hapticsPlayed; }

    // Asks the canvas where the user is in its page when it shows the
    // Workspace at `workspace`; `placed` holds the answer once it comes:
    // {"found", "path", "width", "height", "x", "y", "windowWidth", "kept"}.
    Q_INVOKABLE void askPlace(ostrel::WorkspaceCanvas* canvas, const QUrl& workspace);
    Q_INVOKABLE QVariantMap placed() const { return m_placed; }

    // Gives `canvas` a location service over a fake source and a clock of
    // its own, both driven from here.
    Q_INVOKABLE void useFakeLocation(ostrel::WorkspaceCanvas* canvas);
    // A position reaches the service: {latitude, longitude, accuracy}.
    Q_INVOKABLE void deliverPosition(double latitude, double longitude, double accuracy);
    Q_INVOKABLE void setLocationStatus(int status);
    Q_INVOKABLE void advanceLocationClock(int milliseconds);
    // Fixes asked of the source; requests the service holds.
    Q_INVOKABLE int locationRequests() const { return m_source ? m_source->locationRequests : 0; }
    Q_INVOKABLE int locationOutstanding() const { return m_location ? m_location->outstanding() : 0; }

private:
    ostrel::test::FakeServer* serverAt(const QString& address) const;

    std::vector<std::unique_ptr<ostrel::test::FakeServer>> m_servers;
    QStringList m_opened;
    int m_handled = 0;
    int m_hapticsPlayed = 0;
    QVariantMap m_placed;
    ostrel::test::FakeScheduler m_locationClock;
    std::unique_ptr<ostrel::WorkspaceLocation> m_location;
    ostrel::test::FakeLocationManager* m_source = nullptr;
    int m_locationStatus = ostrel::LocationManaging::authorized;
};
