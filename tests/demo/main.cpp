// ostrel-demo-server: a stand-in Ostrel server to try the app with.
//
//   ostrel-demo-server [--pace <milliseconds between streamed pieces>]
//
// Prints its address ("http://127.0.0.1:<port>") on the first line of
// standard output once it listens, then serves until it is stopped.

#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

#include "DemoServer.h"

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    std::chrono::milliseconds pace(60);
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--pace")); at > 0 && at + 1 < arguments.size()) {
        bool ok = false;
        const int ms = arguments.at(at + 1).toInt(&ok);
        if (!ok || ms < 1 || ms > 10000) {
            std::fprintf(stderr, "usage: ostrel-demo-server [--pace <milliseconds>]\n");
            return 64;
        }
        pace = std::chrono::milliseconds(ms);
    }

    ostrel::demo::DemoServer server(pace);
    std::printf("%s\n", qPrintable(server.url().toString()));
    std::fflush(stdout);
    return app.exec();
}
