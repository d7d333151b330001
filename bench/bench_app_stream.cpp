// The whole program while replies stream in: `ostrel` is started against a
// fake server with one agent, whose chat opens first, and the server streams
// one markdown reply a second into it (a start, ten deltas 50 ms apart, the
// finished message). After a few seconds to settle, the program's processor
// time and resident memory are read from /proc for the given time.
// Run by hand on the display to measure, for example under a virtual one:
//   xvfb-run -s "-screen 0 1360x860x24" build/bench/bench_app_stream [seconds]
// The program draws as it would on its own; set QT_QUICK_BACKEND in the
// environment to choose the scene graph's backend instead.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "ProcessBench.h"
#include "support/FakeServer.h"
#include "support/StoreKit.h"

using namespace ostrel::test;

namespace {

// The process's user and system time in seconds; negative when unreadable.
double cpuSecondsOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name may hold spaces; the fields after it are fixed.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

void turn(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

const QStringList chunks{
    QStringLiteral("Here is what I found in **the logs**: "),
    QStringLiteral("the request to `/api/state` timed out "),
    QStringLiteral("after [30 seconds](https://example.com/t), "),
    QStringLiteral("so the store retried.\n\n- first check\n"),
    QStringLiteral("- second check\n  1. nested\n\n"),
    QStringLiteral("```sh\ncurl -s http://127.0.0.1:8800/api/health\n```\n\n"),
    QStringLiteral("## Summary\n\nThe two files changed: "),
    QStringLiteral("a.cpp, 120 lines, and b.cpp, 80 lines.\n\n"),
    QStringLiteral("> Note: the numbers are approximate.\n\n"),
    QStringLiteral("Done."),
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    FakeServer server;
    QJsonObject state = stateJson({});
    state.insert(QStringLiteral("agents"), QJsonArray{agentJson(QStringLiteral("a1"), QStringLiteral("Ada"))});
    server.route("GET", "/api/events", FakeReply::eventStream());
    server.route("GET", "/api/state", FakeReply::json(200, bytes(state)));
    server.route("GET", "/api/agents/a1/messages", FakeReply::json(200, bytes(pageJson({}))));

    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("no-bus")));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    // The web engine refuses to start as root inside its sandbox.
    if (geteuid() == 0)
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    QProcess ostrel;
    ostrel.setProcessEnvironment(env);
    ostrel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ostrel.start(QStringLiteral(OSTREL_APP), {QStringLiteral("-ostrel.serverURL"), server.address()});
    if (!ostrel.waitForStarted()) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    QElapsedTimer waited;
    waited.start();
    while (server.openStreams() == 0 && waited.elapsed() < 60000)
        turn(100);
    if (server.openStreams() == 0) {
        std::fprintf(stderr, "the program did not open the event stream\n");
        return 1;
    }

    int reply = 0;
    int step = 0;
    qint64 seq = 0;
    QString text;
    // Every 50 ms: a new reply on the second, its deltas, then the finished message.
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(50);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const QString id = QStringLiteral("r%1").arg(reply);
        if (step == 0) {
            text.clear();
            server.pushEvent("message.upsert", bytes(messageJson(id, QStringLiteral("a1"), ++seq, QString(),
                                                                 QStringLiteral("agent"), QStringLiteral("streaming"))));
        } else if (step <= chunks.size()) {
            text += chunks.at(step - 1);
            server.pushEvent("message.delta", bytes(QJsonObject{{QStringLiteral("id"), id},
                                                                {QStringLiteral("agentId"), QStringLiteral("a1")},
                                                                {QStringLiteral("delta"), chunks.at(step - 1)}}));
        } else if (step == chunks.size() + 1) {
            server.pushEvent("message.upsert", bytes(messageJson(id, QStringLiteral("a1"), seq, text)));
        }
        if (++step == 20) {
            step = 0;
            ++reply;
        }
    });
    ticker.start();

    turn(5000);
    const qint64 pid = ostrel.processId();
    const double cpuStart = cpuSecondsOf(pid);
    if (ostrel.state() != QProcess::Running || cpuStart < 0) {
        std::fprintf(stderr, "the program is not running\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    double lowMB = 1e9;
    double highMB = 0;
    for (int s = 0; s < seconds; ++s) {
        turn(1000);
        const double mb = ostrel::bench::residentMB(pid);
        lowMB = std::min(lowMB, mb);
        highMB = std::max(highMB, mb);
    }
    const double cpu = cpuSecondsOf(pid) - cpuStart;
    const double wall = double(clock.elapsed()) / 1000.0;
    ticker.stop();
    std::printf("%d s of one streamed markdown reply a second (%d replies): CPU %.1f %% of a core, resident %.0f–%.0f MB\n",
                seconds, reply, cpu / wall * 100.0, lowMB, highMB);

    ostrel.terminate();
    if (!ostrel.waitForFinished(10000))
        ostrel.kill();
    return 0;
}
