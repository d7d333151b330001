/*
 * Fills a LocalServerSystem with values and functions that reach the real machine. Facts about the
 * installation are read once, while the system is built; state, port, processes and clock are read
 * anew at each call. The launch mode gates it throughout: it decides whether there is a server to
 * offer, which addresses may be contacted and whether signals are sent.
 */
#include "platform/linux/LiveLocalServerSystem.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpSocket>
#include <qcoro/qcoroabstractsocket.h>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <sys/statvfs.h>

#include "platform/linux/ProcessTable.h"
#include "platform/LoginItem.h"

namespace ostrel {

using namespace std::chrono_literals;

QCoro::Task<std::optional<LocalServerRunning>> readLocalServerState(QNetworkAccessManager* network, QUrl address,
                                                                   LaunchGuard::Mode mode)
{
    // Checked before any request is built, so a forbidden address causes no network traffic.
    if (!LaunchGuard::allows(address, mode))
        co_return std::nullopt;
    QNetworkRequest request(QUrl(address.toString(QUrl::FullyEncoded) + QStringLiteral("/api/state")));
    request.setTransferTimeout(10000);
    // The state changes while the server runs, so a cached answer would be of no use.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    std::unique_ptr<QNetworkReply> reply(network->get(request));
    // A failed transfer also finishes the reply, including one aborted after 10 seconds without
    // progress, so this wait ends and the error check below handles it.
    co_await reply.get();
    if (reply->error() != QNetworkReply::NoError
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    co_return LocalServerRunning::fromJson(reply->readAll());
}

QCoro::Task<bool> probeLocalPort(QUrl address)
{
    const int port = std::clamp(address.port(8800), 0, 65535);
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    const bool connected = co_await qCoro(socket).waitForConnected(1000);
    if (connected)
        co_return true;
    // A timeout after one second is not a refusal, so it counts as a port in use.
    co_return socket.error() != QAbstractSocket::ConnectionRefusedError;
}

namespace {

bool volumeWritable(const QString& folder)
{
    struct statvfs info;
    // When the volume cannot be examined it counts as writable; only a mount known to be read-only
    // rules out replacement.
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return true;
    return (info.f_flag & ST_RDONLY) == 0;
}

std::optional<QString> readPackedBuild(const QString& appFolder)
{
    QFile file(appFolder + QStringLiteral("/ostrel-server.build"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most 4096 bytes are read, and trimming drops the line break at the end of the file.
    return QString::fromUtf8(file.read(4096)).trimmed();
}

} // namespace

LocalServerSystem makeLiveLocalServerSystem(LoginItem& item, Defaults& defaults, QNetworkAccessManager& network,
                                            const LaunchGuard::Mode& mode, const QString& appFolder,
                                            const QString& appVersion)
{
    LocalServerSystem system;
    const bool normal = mode.isNormal();
    system.item = &item;
    system.defaults = &defaults;
    system.normalLaunch = normal;
    const QFileInfo server(appFolder + QStringLiteral("/ostrel-server"));
    system.hasServer = normal && server.isFile() && server.isExecutable();
    if (system.hasServer)
        system.packed = readPackedBuild(appFolder);
    // App version and build joined by a space: "1.2" with build "abc" gives "1.2 abc". A "?"
    // stands in for either part that is unknown, which includes the build whenever hasServer is
    // false.
    system.version = (appVersion.isEmpty() ? QStringLiteral("?") : appVersion) + u' ' + system.packed.value_or(QStringLiteral("?"));
    system.mayReplace = normal && volumeWritable(appFolder);
    if (normal)
        system.logPath = QDir::homePath() + QStringLiteral("/.ostrel/app/server.log");

    // The functions below can be called long after this one returns, so they hold a guarded
    // pointer and their own copy of mode instead of the reference parameters.
    QPointer<QNetworkAccessManager> manager(&network);
    system.read = [manager, mode](QUrl url) -> QCoro::Task<std::optional<LocalServerRunning>> {
        if (!manager)
            co_return std::nullopt;
        co_return co_await readLocalServerState(manager.data(), url, mode);
    };
    system.listening = [mode](QUrl url) -> QCoro::Task<bool> {
        // Answering true without probing keeps the caller from taking a forbidden port for a free
        // one.
        if (!LaunchGuard::allows(url, mode))
            co_return true;
        co_return co_await probeLocalPort(url);
    };
    LoginItem* login = &item;
    system.job = [login]() -> QCoro::Task<LocalServerJob> {
        const LoginItem::Job job = co_await login->job();
        LocalServerJob out{job.running, {}};
        // Zero means no main process, so the list stays empty. The upper bound comes before the
        // cast, since 2147483648 would turn negative as a qint32.
        if (job.mainPid > 0 && job.mainPid <= std::numeric_limits<qint32>::max()) {
            const qint32 main = qint32(job.mainPid);
            // The main process may have ended since the job was read; it is then left out, but its
            // children are still looked up.
            if (const auto record = ProcessTable::read(main))
                out.processes.append(record->pid);
            out.processes.append(ProcessTable::children(main, "ostrel-server"));
        }
        co_return out;
    };
    system.alive = [](const LocalServerPid& pid) { return ProcessTable::isAlive(pid); };
    // Outside a normal launch the call does nothing and gives the caller no sign of it.
    system.signal = [normal](const LocalServerPid& pid, int signal) {
        if (normal)
            ProcessTable::signalChecked(pid, signal);
    };
    system.pause = [](std::chrono::milliseconds duration) -> QCoro::Task<> { co_await QCoro::sleepFor(duration); };
    system.now = [] {
        // Steady clock values have no calendar meaning; only the difference between two of them is
        // useful, and changes to the system time do not disturb it.
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    };
    system.open = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    return system;
}

} // namespace ostrel
