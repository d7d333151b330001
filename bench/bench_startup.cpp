// Start-up, measured from outside: each launch below runs several times
// against a fake server on 127.0.0.1, in turn with the others, and the medians
// of its wall time, processor time and peak memory are set against its
// baseline from the same run:
//   a  a bare Qt Quick window (one Text, 1360 by 860) that quits on its first frame
//   b  `ostrel --width 700 --screenshot`: the narrow window, connected, Atlas's chat drawn
//   c  a bare Qt WebEngine Quick web view of the Workspace page, until the page is drawn
//   d  `ostrel`: the wide window, until its Workspace shows the same page drawn
// The page tells the server when it has been drawn (two animation frames
// after its load), which ends c and d; a and b end by themselves.
// Every launch draws offscreen with Qt Quick's software backend, in a home
// of its own. Run by hand in a Release build:
//   build-release/bench/bench_startup [runs]
//
// Wall time runs from the launch's fork to its end. Processor time and peak
// memory come from wait4() for launches that end by themselves (the process
// and the children it waited for) and from /proc for launches ended at the
// page's word (the process and all its descendants, the web engine's own
// processes among them). "peak" is the launched process's own VmHWM, "all"
// adds the peaks of its descendants.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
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

qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// Run as `bench_startup --measure program args...`: starts the program, says
// its pid and start time, waits for it and says what it cost.
int measure(char** argv)
{
    const qint64 start = monotonicNs();
    const pid_t pid = fork();
    if (pid < 0)
        return 1;
    if (pid == 0) {
        execv(argv[0], argv);
        _exit(127);
    }
    std::printf("started %d %lld\n", int(pid), static_cast<long long>(start));
    std::fflush(stdout);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return 1;
    const qint64 end = monotonicNs();
    std::printf("done %lld %.4f %ld %d\n", static_cast<long long>(end),
                seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss,
                WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    std::fflush(stdout);
    return 0;
}

// A process's fields after its command name in /proc/<pid>/stat.
QList<QByteArray> statFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

// `pid` and all its descendants.
QList<qint64> treeOf(qint64 pid)
{
    QMultiHash<qint64, qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 child = entry.toLongLong(&number);
        if (!number)
            continue;
        const QList<QByteArray> fields = statFields(child);
        if (fields.size() > 1)
            children.insert(fields.at(1).toLongLong(), child);
    }
    QList<qint64> tree{pid};
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree.append(children.values(tree.at(i)));
    return tree;
}

double cpuSecondsOf(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    if (fields.size() < 13)
        return 0;
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

double peakMiBOf(qint64 pid)
{
    return ostrel::bench::statusMB(pid, "VmHWM:");
}

void turn(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Launch {
    QString name;
    QString program;
    QStringList arguments; // "%shot" becomes a picture's path in the launch's home
    bool endsAtDrawnPage = false;
};

struct Figures {
    double wall = 0;
    double cpu = 0;
    double peak = 0; // MiB
    double all = 0;  // MiB
};

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

const char* const page = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Workspace</title>
<style>
body { font: 15px/1.5 sans-serif; margin: 32px; color: #222; background: #fafaf9; }
.card { border: 1px solid #ddd; border-radius: 8px; padding: 12px 16px; margin: 12px 0; background: white; }
</style></head>
<body>
<h1>Workspace</h1>
<p>What the agents made today.</p>
<div class="card"><h2>Notes</h2><ul><li>Logs checked</li><li>Two files changed</li><li>Tests pass</li></ul></div>
<div class="card"><h2>Numbers</h2><p>120 lines in a.cpp, 80 lines in b.cpp.</p></div>
<script>
addEventListener("load", () => requestAnimationFrame(() => requestAnimationFrame(() => fetch("/drawn"))));
</script>
</body></html>
)";

class Bench {
public:
    Bench()
    {
        QJsonObject state = stateJson({});
        state.insert(QStringLiteral("agents"), QJsonArray{agentJson(QStringLiteral("a1"), QStringLiteral("Atlas")),
                                                          agentJson(QStringLiteral("a2"), QStringLiteral("Grace"))});
        state.insert(QStringLiteral("workspace"),
                     QJsonObject{{QStringLiteral("url"), workspaceUrl()},
                                 {QStringLiteral("backend"), QJsonObject{{QStringLiteral("state"), QStringLiteral("none")}}}});
        QList<QJsonObject> messages;
        for (int i = 1; i <= 6; ++i) {
            messages.append(messageJson(QStringLiteral("m%1").arg(i), QStringLiteral("a1"), i,
                                        i % 2 ? QStringLiteral("Can you look at the **logs** from last night?")
                                              : QStringLiteral("The request to `/api/state` timed out after 30 seconds, "
                                                               "so the store retried.\n\n- first check\n- second check"),
                                        i % 2 ? QStringLiteral("user") : QStringLiteral("agent"),
                                        QStringLiteral("done")));
        }
        m_server.route("GET", "/api/events", FakeReply::eventStream());
        m_server.route("GET", "/api/state", FakeReply::json(200, bytes(state)));
        m_server.route("GET", "/api/agents/a1/messages", FakeReply::json(200, bytes(pageJson(messages))));
        FakeReply html;
        html.body = page;
        html.headers.append({QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")});
        m_server.route("GET", "/workspace/", html);
        m_server.route("GET", "/drawn", [this](const RecordedRequest&) {
            if (!m_drawnAt)
                m_drawnAt = monotonicNs();
            return FakeReply::empty(204);
        });
    }

    QString workspaceUrl() const { return m_server.address() + QStringLiteral("/workspace/"); }
    QString serverAddress() const { return m_server.address(); }

    std::optional<Figures> run(const Launch& launch)
    {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        QStringList arguments{QStringLiteral("--measure"), launch.program};
        for (const QString& a : launch.arguments)
            arguments.append(a == QStringLiteral("%shot") ? home.filePath(QStringLiteral("shot.png")) : a);

        m_drawnAt.reset();
        QProcess helper;
        helper.setProcessEnvironment(env);
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(QCoreApplication::applicationFilePath(), arguments);
        if (!helper.waitForStarted())
            return std::nullopt;
        qint64 pid = 0;
        qint64 startedAt = 0;
        QByteArray done;
        QElapsedTimer waited;
        waited.start();
        std::optional<Figures> drawn;
        while (waited.elapsed() < 60000) {
            while (helper.canReadLine()) {
                const QList<QByteArray> words = helper.readLine().trimmed().split(' ');
                if (words.value(0) == "started") {
                    pid = words.value(1).toLongLong();
                    startedAt = words.value(2).toLongLong();
                } else if (words.value(0) == "done") {
                    done = words.join(' ');
                }
            }
            if (!done.isEmpty() || helper.state() == QProcess::NotRunning)
                break;
            if (launch.endsAtDrawnPage && m_drawnAt && pid > 0 && !drawn) {
                const QList<qint64> tree = treeOf(pid);
                Figures f;
                f.wall = double(*m_drawnAt - startedAt) / 1e9;
                f.peak = peakMiBOf(pid);
                for (qint64 p : tree) {
                    f.cpu += cpuSecondsOf(p);
                    f.all += peakMiBOf(p);
                }
                drawn = f;
                for (qint64 p : tree)
                    ::kill(pid_t(p), SIGKILL);
            }
            turn(5);
        }
        helper.waitForFinished(10000);
        while (helper.canReadLine()) {
            const QByteArray line = helper.readLine().trimmed();
            if (line.startsWith("done"))
                done = line;
        }
        if (drawn)
            return drawn;
        const QList<QByteArray> words = done.split(' ');
        if (words.size() < 5 || launch.endsAtDrawnPage) {
            std::fprintf(stderr, "%s: no result%s\n", qPrintable(launch.name),
                         launch.endsAtDrawnPage ? " (the page never said it was drawn)" : "");
            if (pid > 0)
                for (qint64 p : treeOf(pid))
                    ::kill(pid_t(p), SIGKILL);
            return std::nullopt;
        }
        if (words.at(4) != "0")
            std::fprintf(stderr, "%s: ended with status %s\n", qPrintable(launch.name), words.at(4).constData());
        Figures f;
        f.wall = double(words.at(1).toLongLong() - startedAt) / 1e9;
        f.cpu = words.at(2).toDouble();
        f.peak = words.at(3).toDouble() / 1024.0;
        f.all = f.peak;
        return f;
    }

private:
    FakeServer m_server;
    std::optional<qint64> m_drawnAt;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string_view(argv[1]) == "--measure")
        return measure(argv + 2);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    Bench bench;
    const QList<Launch> launches{
        {QStringLiteral("a bare Qt Quick window"), QStringLiteral(BARE_WINDOW), {}, false},
        {QStringLiteral("ostrel --width 700: the connected chat"), QStringLiteral(OSTREL_APP),
         {QStringLiteral("-ostrel.serverURL"), bench.serverAddress(), QStringLiteral("--width"), QStringLiteral("700"),
          QStringLiteral("--screenshot"), QStringLiteral("%shot")},
         false},
        {QStringLiteral("a bare web view of the page"), QStringLiteral(BARE_WEBVIEW), {bench.workspaceUrl()}, true},
        {QStringLiteral("ostrel: the Workspace page drawn"), QStringLiteral(OSTREL_APP),
         {QStringLiteral("-ostrel.serverURL"), bench.serverAddress()},
         true},
    };
    QList<QList<Figures>> results(launches.size());
    for (int r = 0; r < runs; ++r) {
        for (qsizetype i = 0; i < launches.size(); ++i) {
            if (const std::optional<Figures> f = bench.run(launches.at(i))) {
                results[i].append(*f);
                std::fprintf(stderr, "run %d %c: %.3f s, CPU %.3f s, peak %.1f MiB, all %.1f MiB\n", r + 1,
                             char('a' + i), f->wall, f->cpu, f->peak, f->all);
            }
        }
    }

    QList<Figures> medians;
    for (const QList<Figures>& list : results) {
        auto pick = [&](double Figures::*field) {
            QList<double> values;
            for (const Figures& f : list)
                values.append(f.*field);
            return median(values);
        };
        medians.append({pick(&Figures::wall), pick(&Figures::cpu), pick(&Figures::peak), pick(&Figures::all)});
    }
    std::printf("medians of %d runs (offscreen, software backend)\n", runs);
    std::printf("| launch | wall | CPU | peak memory | with its processes |\n| --- | --- | --- | --- | --- |\n");
    for (qsizetype i = 0; i < launches.size(); ++i) {
        const Figures& f = medians.at(i);
        const Figures& base = medians.at(i & ~1);
        if (i % 2 == 0) {
            std::printf("| %c %s | %.3f s | %.3f s | %.1f MiB | %.1f MiB |\n", char('a' + i),
                        qPrintable(launches.at(i).name), f.wall, f.cpu, f.peak, f.all);
        } else {
            std::printf("| %c %s | %.3f s (%.2f ×) | %.3f s (%.2f ×) | %.1f MiB (%.2f ×) | %.1f MiB (%.2f ×) |\n",
                        char('a' + i), qPrintable(launches.at(i).name), f.wall, f.wall / base.wall, f.cpu,
                        f.cpu / base.cpu, f.peak, f.peak / base.peak, f.all, f.all / base.all);
        }
    }
    const Figures &bare = medians.at(0), &chat = medians.at(1), &web = medians.at(2), &workspace = medians.at(3);
    std::printf("aim: connected chat ≤ 2 × bare window: %s; ≤ 100 MiB: %s; Workspace page ≤ 1.3 × bare web view: %s\n",
                chat.wall <= 2 * bare.wall ? "met" : "missed", chat.peak <= 100 ? "met" : "missed",
                workspace.wall <= 1.3 * web.wall ? "met" : "missed");
    return 0;
}
