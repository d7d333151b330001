// The real chat view over a store's chat: an offscreen 1360 × 860 window
// shows ChatView for one agent of a store that holds 20 agents' chats, and
// prints, in one run:
//  - the time from selecting a chat of 10,000 messages to its first drawn
//    frame, beside the same for an empty chat;
//  - the times of drawn frames while scrolling from the newest message to
//    the oldest a screen at a time ("Show earlier messages" pressed whenever
//    the window's top is reached), 50th and 99th percentile and worst;
//  - the process's CPU time while 50 deltas a second stream into the last
//    message for 10 s, beside the same window idle;
//  - the resident memory with 20 agents × 2,000 messages loaded and one chat
//    shown.
// Frames are drawn synchronously (grabWindow), so a frame's time includes
// deleting the rows let go since the last frame, polish, layout,
// synchronisation and drawing.
// Run by hand:  QT_QPA_PLATFORM=offscreen build/bench/bench_chat_view [messages] [phases]
// where phases is a comma-separated choice of first, scroll and stream (all
// by default), so a profiler can watch one phase alone.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include "UiSetup.h"
#include "ProcessBench.h"
#include "ViewBench.h"
#include "chat/ChatViewState.h"
#include "platform/Scheduler.h"
#include "settings/Defaults.h"
#include "shell/AppServices.h"
#include "window/AppUI.h"
#include "store/OstrelStore.h"
#include "store/StoreDispatcher.h"
#include "store/StoreChats.h"

Q_IMPORT_QML_PLUGIN(Ostrel_CorePlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_UiPlugin)

using namespace ostrel;
using ostrel::bench::cpuSeconds;
using ostrel::bench::frameMs;
using ostrel::bench::residentMB;
using ostrel::bench::idleFor;
using ostrel::bench::runFor;

namespace {

const char* const scene = R"(
import QtQuick
import Ostrel.Core
import Ostrel.Ui

Window {
    id: window
    width: 1360
    height: 860
    visible: true
    property OstrelStore store: null
    property AppUI ui: null
    property string agentId: ""
    property Item chat: repeater.count > 0 ? repeater.itemAt(0) : null
    Themed { id: appTheme }
    Rectangle { anchors.fill: parent; color: appTheme.palette.bg }
    Repeater {
        id: repeater
        model: window.agentId !== "" && window.store ? [window.agentId] : []
        delegate: ChatView {
            required property string modelData
            width: window.width
            height: window.height
            theme: appTheme
            ui: window.ui
            store: window.store
            agentId: modelData
        }
    }
}
)";

constexpr int kAgents = 20;

QString agentId(int a)
{
    return QStringLiteral("a%1").arg(a);
}

QList<Message> makeChat(const QString& agent, int count)
{
    const QStringList texts{
        QStringLiteral("Here is what I found in **the logs**: the request to `/api/state` timed out after "
                       "[30 seconds](https://example.com/timeouts), so the store retried.\n\n- first check\n- second "
                       "check\n  1. nested\n\n```sh\ncurl -s http://127.0.0.1:8800/api/health\n```"),
        QStringLiteral("Can you look at the failing test?"),
        QStringLiteral("## Summary\n\nThe two files changed:\n\n- a.cpp, 120 lines\n- b.cpp, 80 lines\n\n> Note: the "
                       "numbers are approximate.\n\nDone."),
        QStringLiteral("A short answer with *emphasis* and a link to [the docs](https://example.com/docs)."),
    };
    QList<Message> chat;
    chat.reserve(count);
    for (int i = 0; i < count; ++i) {
        Message m;
        m.id = QStringLiteral("%1-m%2").arg(agent).arg(i);
        m.seq = i + 1;
        m.agentId = agent;
        m.createdAt = QStringLiteral("2026-01-02T10:00:00Z");
        m.text = texts[i % texts.size()] + QStringLiteral(" (%1)").arg(i);
        // The user asks, the agent answers: the newest message is a reply.
        m.role = i % 2 == 0 ? MessageRole::user : MessageRole::agent;
        chat.append(std::move(m));
    }
    return chat;
}

// Shows the chat of `agent` and draws until its first frame.
__attribute__((noinline)) double select(QQuickWindow& window, const QString& agent)
{
    window.setProperty("agentId", QString());
    QCoreApplication::processEvents();
    ostrel::bench::deleteReleased(); // the chat shown before goes now, not inside a measurement
    QElapsedTimer t;
    t.start();
    window.setProperty("agentId", agent);
    QCoreApplication::processEvents(); // the first scroll to the end is a queued call
    window.grabWindow();
    return double(t.nsecsElapsed()) / 1e6;
}

// The two first frames under names of their own, for a profiler to tell them
// apart (valgrind --toggle-collect='*selectLongChat*').
__attribute__((noinline)) double selectEmptyChat(QQuickWindow& window, const QString& agent)
{
    static volatile int calls = 0; // keeps the two from being folded into one
    calls = calls + 1;
    return select(window, agent);
}
__attribute__((noinline)) double selectLongChat(QQuickWindow& window, const QString& agent)
{
    return select(window, agent);
}

// From the newest to the oldest a screen at a time.
void scrollToOldest(QQuickWindow& window, QQuickItem* list, ChatViewState* state, int count)
{
    QList<double> frames;
    int presses = 0;
    for (int guard = 0; guard < 200000; ++guard) {
        const double y = list->property("contentY").toDouble();
        const double top = list->property("originY").toDouble() - list->property("topMargin").toDouble();
        if (y <= top + 0.5) {
            if (!state->earlierOffered())
                break;
            state->showEarlier();
            ++presses;
            QCoreApplication::processEvents();
            frames.append(frameMs(window));
            continue;
        }
        list->setProperty("contentY", std::max(top, y - list->height()));
        frames.append(frameMs(window));
    }
    std::sort(frames.begin(), frames.end());
    const auto at = [&](double q) { return frames[qsizetype(q * double(frames.size() - 1))]; };
    // What the measuring itself costs: grabbing a window where nothing changed
    // still copies the whole picture.
    QList<double> unchanged;
    for (int i = 0; i < 20; ++i)
        unchanged.append(frameMs(window));
    std::sort(unchanged.begin(), unchanged.end());
    std::printf("grabbing an unchanged window: median %.1f ms\n", unchanged[unchanged.size() / 2]);
    std::printf("scrolling to the oldest: %lld frames, %d presses of \"Show earlier messages\": p50 %.1f ms, p99 %.1f ms, "
                "worst %.1f ms\n",
                qlonglong(frames.size()), presses, at(0.5), at(0.99), frames.last());
    std::printf("resident memory after paging back through all %d: %.0f MB\n", count, residentMB());
}

// Streaming into the last message at 50 deltas a second, the view at the end.
void stream(QQuickWindow& window, OstrelStore& store)
{
    select(window, agentId(0));
    MessageListModel* thread = store.chats()->thread(agentId(0));
    const qsizetype last = thread->count() - 1;
    thread->editAt(last, [](Message& m) { m.status = MessageStatus::streaming; }, MessageListModel::Edited::anything);
    frameMs(window);
    const double idleStart = cpuSeconds();
    idleFor(10000);
    const double idle = cpuSeconds() - idleStart;
    int delta = 0;
    const double streamStart = cpuSeconds();
    runFor(10000, 20, [&] {
        thread->editAt(last, [&](Message& m) { m.text += QStringLiteral(" token%1").arg(delta++); },
                       MessageListModel::Edited::text);
    });
    const double streaming = cpuSeconds() - streamStart;
    std::printf("10 s of 50 deltas a second: CPU %.2f s (%.1f %% of a core), idle %.2f s (%.1f %%)\n", streaming,
                streaming / 10.0 * 100.0, idle, idle / 10.0 * 100.0);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const QStringList phases = QString::fromLocal8Bit(argc > 2 ? argv[2] : "first,scroll,stream").split(u',');
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    QTemporaryDir folder;
    AppServices appServices(std::make_unique<Defaults>(QStringLiteral("bench"), QStringList{}, folder.path()), {});
    Defaults& defaults = appServices.defaults();
    OstrelStore::Services services;
    services.defaults = &defaults;
    services.scheduler = &appServices.scheduler();
    services.launchMode = LaunchGuard::Mode::Kind::normal;
    OstrelStore store(std::nullopt, QString(), services);
    QJsonArray agents;
    for (int a = 0; a <= kAgents; ++a)
        agents.append(QJsonObject{{"id", agentId(a)}, {"name", agentId(a)}, {"kind", "codex"},
                                  {"config", QJsonObject{}}, {"color", "336699"}, {"busy", false},
                                  {"state", "idle"}, {"runsOn", QJsonObject{}}, {"createdAt", "2024-05-01T10:00:00Z"}});
    store.dispatcher().applyState(AppInfo::fromJson(QJsonObject{{"agents", agents},
                                                               {"settings", ServerSettings{}.toJson()},
                                                               {"workspace", QJsonObject{{"url", "http://127.0.0.1:8801"},
                                                                                         {"backend", QJsonObject{{"state", "none"}}}}},
                                                               {"installed", QJsonObject{}}})
                                     .value(),
                                 1);
    AppUI ui(defaults);

    QQmlEngine engine;
    setUpViews(engine, appServices);
    QQmlComponent component(&engine);
    component.setData(scene, QUrl::fromLocalFile(QStringLiteral("/bench/scene.qml")));
    QObject* root = component.create();
    auto* window = qobject_cast<QQuickWindow*>(root);
    if (!window) {
        for (const QQmlError& e : component.errors())
            std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
        return 1;
    }
    window->setProperty("store", QVariant::fromValue(&store));
    window->setProperty("ui", QVariant::fromValue(&ui));
    frameMs(*window);

    // a0 is the long chat, a20 the empty one; the others hold 2,000 each.
    store.chats()->setThread(agentId(0), makeChat(agentId(0), count), false);
    store.chats()->setThread(agentId(kAgents), {}, false);
    for (int a = 1; a < kAgents; ++a)
        store.chats()->setThread(agentId(a), makeChat(agentId(a), 2000), false);

    select(*window, agentId(1)); // warms the components up
    if (phases.contains(QStringLiteral("first"))) {
        double emptyMs = 1e9;
        double chatMs = 1e9;
        // OSTREL_BENCH_ROUNDS sets the rounds, for profiling.
        const int rounds = qEnvironmentVariableIsSet("OSTREL_BENCH_ROUNDS")
            ? std::max(1, qEnvironmentVariableIntValue("OSTREL_BENCH_ROUNDS")) : 3;
        for (int round = 0; round < rounds; ++round) {
            emptyMs = std::min(emptyMs, selectEmptyChat(*window, agentId(kAgents)));
            chatMs = std::min(chatMs, selectLongChat(*window, agentId(0)));
        }
        std::printf("first frame: empty chat %.1f ms, %d messages %.1f ms (%.2f x), best of %d\n", emptyMs, count,
                    chatMs, chatMs / std::max(emptyMs, 0.001), rounds);
    } else {
        select(*window, agentId(0));
    }

    auto* chat = window->property("chat").value<QQuickItem*>();
    auto* list = chat->property("list").value<QQuickItem*>();
    auto* state = chat->property("chat").value<ChatViewState*>();
    std::printf("resident memory, %d agents x 2,000 messages and one chat of %d shown: %.0f MB\n", kAgents - 1, count,
                residentMB());

    if (phases.contains(QStringLiteral("scroll")))
        scrollToOldest(*window, list, state, count);
    if (phases.contains(QStringLiteral("stream")))
        stream(*window, store);
    delete root;
    return 0;
}

