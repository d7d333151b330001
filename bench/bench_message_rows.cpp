// The message rows in a real list view: an offscreen 1360 × 860 window shows
// a chat of generated messages (paragraphs, lists, code blocks, links, parts,
// peer and queued messages) through MessageRow delegates and prints, in one
// run:
//  - the time from handing the chat to the view to its first drawn frame,
//    beside the same for an empty chat;
//  - the times of drawn frames while scrolling from the newest message to
//    the oldest a screen at a time (50th, 99th percentile, worst);
//  - the process's CPU time while 50 deltas a second stream into the last
//    message for 5 s, beside the same time idle.
// Frames are drawn synchronously (grabWindow), so a frame's time includes
// polish, layout, synchronisation and drawing.
// Run by hand:  QT_QPA_PLATFORM=offscreen build/bench/bench_message_rows [messages]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include "UiSetup.h"
#include "ViewBench.h"
#include "model/Agent.h"
#include "settings/Defaults.h"
#include "shell/AppServices.h"
#include "store/MessageListModel.h"

Q_IMPORT_QML_PLUGIN(Ostrel_CorePlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_UiPlugin)

using namespace ostrel;
using ostrel::bench::cpuSeconds;
using ostrel::bench::frameMs;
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
    property var messages: null
    property agent chatAgent
    property alias list: list
    Themed { id: appTheme }
    Rectangle { anchors.fill: parent; color: appTheme.palette.bg }
    ListView {
        id: list
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        model: window.messages
        spacing: 18
        reuseItems: true
        cacheBuffer: 400
        delegate: MessageRow {
            width: ListView.view.width
            theme: appTheme
            agent: window.chatAgent
        }
    }
}
)";

QList<Message> makeChat(int count)
{
    const QStringList texts{
        QStringLiteral("Here is what I found in **the logs**: the request to `/api/state` timed out after "
                       "[30 seconds](https://example.com/timeouts), so the store retried.\n\n- first check\n- second "
                       "check\n  1. nested\n\n```sh\ncurl -s http://127.0.0.1:8800/api/health\n```"),
        QStringLiteral("Can you look at the failing test?"),
        QStringLiteral("## Summary\n\n| file | lines |\n|---|---|\n| a.cpp | 120 |\n| b.cpp | 80 |\n\n> Note: the "
                       "numbers are approximate.\n\n---\n\nDone."),
        QStringLiteral("A short answer with *emphasis* and a picture ![plot](out/plot.png)."),
    };
    QList<Message> chat;
    chat.reserve(count);
    for (int i = 0; i < count; ++i) {
        Message m;
        m.id = QStringLiteral("m%1").arg(i);
        m.seq = i;
        m.agentId = QStringLiteral("a1");
        m.createdAt = QStringLiteral("2026-01-02T10:00:00Z");
        m.text = texts[i % texts.size()] + QStringLiteral(" (%1)").arg(i);
        m.role = i % 2 == 1 ? MessageRole::user : MessageRole::agent;
        if (i % 7 == 3)
            m.role = MessageRole::peer;
        if (i % 11 == 5) {
            m.parts.append(PlacedPart{CodePart{QStringLiteral("k%1").arg(i), QStringLiteral("make -j3"), QStringLiteral("sh"), {}}, 0});
            m.activity = {Activity{QStringLiteral("Read"), QStringLiteral("a.cpp")}, Activity{QStringLiteral("Edit"), {}}};
        }
        chat.append(std::move(m));
    }
    return chat;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;

    AppServices services(std::make_unique<Defaults>(QString()), {});
    QQmlEngine engine;
    setUpViews(engine, services);
    QQmlComponent component(&engine);
    component.setData(scene, QUrl::fromLocalFile(QStringLiteral("/bench/scene.qml")));
    QObject* root = component.create();
    auto* window = qobject_cast<QQuickWindow*>(root);
    if (!window) {
        for (const QQmlError& e : component.errors())
            std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
        return 1;
    }
    Agent agent;
    agent.id = QStringLiteral("a1");
    agent.name = QStringLiteral("Ada");
    window->setProperty("chatAgent", QVariant::fromValue(agent));
    frameMs(*window);

    MessageListModel empty(QStringLiteral("a1"));
    empty.setMessages({});
    MessageListModel chat(QStringLiteral("a1"));
    chat.setMessages(makeChat(count));
    auto* list = window->property("list").value<QQuickItem*>();

    QElapsedTimer t;
    t.start();
    window->setProperty("messages", QVariant::fromValue<QObject*>(&empty));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    frameMs(*window);
    const double emptyMs = double(t.nsecsElapsed()) / 1e6;

    t.restart();
    window->setProperty("messages", QVariant::fromValue<QObject*>(&chat));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    frameMs(*window);
    const double chatMs = double(t.nsecsElapsed()) / 1e6;
    std::printf("first frame: empty chat %.1f ms, %d messages %.1f ms (%.1f x)\n", emptyMs, count, chatMs,
                chatMs / std::max(emptyMs, 0.001));

    // Scroll from the newest to the oldest a screen at a time.
    QList<double> frames;
    const int screens = std::min(count, 400);
    for (int i = 0; i < screens; ++i) {
        const double y = list->property("contentY").toDouble();
        list->setProperty("contentY", y - window->height());
        frames.append(frameMs(*window));
    }
    std::sort(frames.begin(), frames.end());
    const auto at = [&](double q) { return frames[qsizetype(q * double(frames.size() - 1))]; };
    std::printf("scrolling %lld screens: frame p50 %.1f ms, p99 %.1f ms, worst %.1f ms\n", qlonglong(frames.size()),
                at(0.5), at(0.99), frames.last());

    // Streaming into the last message at 50 deltas a second, the view at the end.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    frameMs(*window);
    const double idleStart = cpuSeconds();
    idleFor(5000);
    const double idle = cpuSeconds() - idleStart;
    const qsizetype last = chat.count() - 1;
    int delta = 0;
    const double streamStart = cpuSeconds();
    runFor(5000, 20, [&] {
        chat.editAt(last, [&](Message& m) { m.text += QStringLiteral(" token%1").arg(delta++); },
                    MessageListModel::Edited::text);
        window->update();
    });
    const double streaming = cpuSeconds() - streamStart;
    std::printf("5 s of 50 deltas a second: CPU %.2f s (%.1f %% of a core), idle %.2f s\n", streaming,
                streaming / 5.0 * 100.0, idle);
    delete root;
    return 0;
}
