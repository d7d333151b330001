// ostrel-demo-server: a stand-in Ostrel server to try the app with.
//
//   ostrel-demo-server [--pace <milliseconds between streamed pieces>]
//                      [--keep-alive <milliseconds between keep-alive comments>]
//
// Prints its address ("http://127.0.0.1:<port>") on the first line of
// standard output once it listens, then serves until it is stopped.

#include <cstdio>
#include <optional>

#include <QCoreApplication>
#include <QStringList>

#include "DemoServer.h"

namespace {

// The milliseconds given after `option`: the default when it is absent,
// none when what follows is not a number from 1 to `most`.
std::optional<std::chrono::milliseconds> millisecondsAfter(const QStringList& arguments, const QString& option,
                                                           std::chrono::milliseconds fallback, int most)
{
    const qsizetype at = arguments.indexOf(option);
    if (at < 0)
        return fallback;
    bool ok = false;
    const int ms = arguments.value(at + 1).toInt(&ok);
    if (!ok || ms < 1 || ms > most)
        return std::nullopt;
    return std::chrono::milliseconds(ms);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const auto pace = millisecondsAfter(arguments, QStringLiteral("--pace"), std::chrono::milliseconds(60), 10000);
    const auto keepAlive =
        millisecondsAfter(arguments, QStringLiteral("--keep-alive"), ostrel::test::FakeServer::kKeepAlive, 600000);
    if (!pace || !keepAlive) {
        std::fprintf(stderr, "usage: ostrel-demo-server [--pace <milliseconds>] [--keep-alive <milliseconds>]\n");
        return 64;
    }

    ostrel::demo::DemoServer server(*pace, *keepAlive);
    std::printf("%s\n", qPrintable(server.url().toString()));
    std::fflush(stdout);
    return app.exec();
}
