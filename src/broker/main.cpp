// ostrel-broker: runs the Ostrel server as its child and, in service mode,
// answers the app on its socket and confirms owner-only actions.

#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <unistd.h>

#include "broker/Broker.h"
#include "broker/BrokerListener.h"
#include "broker/CommandLine.h"
#include "broker/Lifecycle.h"
#include "broker/LoginShell.h"
#include "broker/PathAdoption.h"
#include "broker/PolkitOwnerCheck.h"
#include "broker/ServerChild.h"

using namespace ostrel;

namespace {

[[noreturn]] void fail(const QString& message, int status = 78)
{
    const QByteArray line = "ostrel-broker: " + message.toUtf8() + '\n';
    std::fflush(stdout);
    qsizetype written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(STDERR_FILENO, line.constData() + written, size_t(line.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    ::_exit(status);
}

// The folder of the broker's own executable, symbolic links resolved.
std::optional<QString> ownFolder()
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (self.isEmpty())
        return std::nullopt;
    return QFileInfo(self).path();
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // Before anything can start a thread, so that every thread keeps the stop
    // signals blocked for the signalfd.
    Lifecycle lifecycle;
    if (auto problem = lifecycle.install())
        fail(QStringLiteral("Cannot watch the stop signals: ") + *problem, 1);

    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    std::optional<BrokerCommand> command = parseCommandLine(arguments);
    if (!command)
        fail(QString::fromUtf8(brokerUsage), 64);

    const bool service = command->mode == BrokerCommand::Mode::service;
    Environment environment = processEnvironment();
    std::optional<QString> folder;
    if (service) {
        folder = ownFolder();
        if (!folder)
            fail(QStringLiteral("Cannot find where the broker is."), 78);
        command->executable = QFile::encodeName(*folder + QStringLiteral("/ostrel-server"));
        const LoginShell shell(LoginShell::Limits(), &lifecycle);
        environment = pathAdoption::serviceEnvironment(environment, shell);
    }

    QCoreApplication app(argc, argv);

    // The socket is opened before the server starts, so that a broker that
    // cannot offer it ends before it has a child to clean up.
    std::unique_ptr<BrokerListener> listener;
    if (service) {
        const auto path = BrokerListener::socketPath(environment);
        if (!path)
            fail(path.error().message, 78);
        listener = std::make_unique<BrokerListener>(*folder + QStringLiteral("/ostrel"));
        if (auto problem = listener->listen(*path))
            fail(problem->message, 78);
    }

    // A stop signal that came before the server exists ends the broker by
    // that signal, whatever it was doing meanwhile.
    lifecycle.handlePendingSignals();
    auto started = ServerChild::start(command->executable, command->arguments, environment);
    if (!started)
        fail(started.error().message, 1);
    std::unique_ptr<ServerChild> server = std::move(started).value();
    lifecycle.setServerPid(server->pid());

    QSocketNotifier stopSignals(lifecycle.signalFd(), QSocketNotifier::Read);
    QObject::connect(&stopSignals, &QSocketNotifier::activated, [&lifecycle] { lifecycle.handlePendingSignals(); });
    QObject::connect(server.get(), &ServerChild::exited, &app, [&](int status) {
        stopSignals.setEnabled(false);
        lifecycle.serverGone();
        QCoreApplication::exit(status);
    });

    PolkitOwnerCheck owner;
    Broker broker(*server, owner);
    if (listener)
        listener->setBroker(&broker);

    return app.exec();
}
