#pragma once
// The records the local server manager works with, and `LocalServerSystem`,
// the seam through which it touches the computer: the login item, the
// server's HTTP state, its port, its processes, signals, the clock.
//
// The live system is made by main (platform/LiveLocalServerSystem); tests
// give their own. Every function is called on the main thread.

#include <chrono>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

namespace ostrel {

class Defaults;
class LoginItem;

// One process, named by its id and the time it started. An id alone is never
// trusted: a reused id has another start time.
struct LocalServerPid {
    qint32 id = 0;
    quint64 started = 0; // microseconds since 1970
    bool operator==(const LocalServerPid&) const = default;
};

// The service's job: whether it runs, and its processes (its main process
// first, then that one's children named ostrel-server).
struct LocalServerJob {
    bool running = true;
    QList<LocalServerPid> processes;
    bool operator==(const LocalServerJob&) const = default;
};

// What a server says of itself in GET /api/state.
struct LocalServerRunning {
    std::optional<QString> build;
    std::optional<bool> service; // started as the login item's service
    std::optional<bool> busy;    // one of its agents is busy
    bool operator==(const LocalServerRunning&) const = default;

    // None unless the body is a JSON object; a field of the wrong type is
    // left out without spoiling the others.
    static std::optional<LocalServerRunning> fromJson(const QByteArray& body);
};

struct LocalServerSystem {
    LoginItem* item = nullptr;       // required; outlives the manager
    Defaults* defaults = nullptr;    // required; outlives the manager
    bool normalLaunch = false;
    bool hasServer = false;          // ostrel-server is installed beside the app
    std::optional<QString> packed;   // the build of that server
    QString version;                 // the app's version, a space, the packed build
    bool mayReplace = false;         // the installed server may be replaced by an update
    QString logPath;                 // the server's log; empty outside a normal launch

    std::function<QCoro::Task<std::optional<LocalServerRunning>>(QUrl)> read;
    // True when something holds the address's port.
    std::function<QCoro::Task<bool>(QUrl)> listening;
    std::function<QCoro::Task<LocalServerJob>()> job;
    std::function<bool(const LocalServerPid&)> alive;
    // Sends the signal only after checking the process again.
    std::function<void(const LocalServerPid&, int)> signal;
    // Sleeps on the monotonic clock; `now` reads that clock.
    std::function<QCoro::Task<>(std::chrono::milliseconds)> pause;
    std::function<std::chrono::milliseconds()> now;
    // Opens a file with the desktop's default application.
    std::function<void(const QString&)> open;

    // The processes kept under "ostrel.server.leaving": pairs [pid, started];
    // anything but an array of integer arrays gives none, and a pair out of
    // range is skipped.
    static QList<LocalServerPid> readLeavingPids(const QJsonValue& stored);
    static QJsonArray writeLeavingPids(const QList<LocalServerPid>& pids);
};

} // namespace ostrel
