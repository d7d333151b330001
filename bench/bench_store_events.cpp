// The store under a busy server. Run by hand:
//   build/bench/bench_store_events [events] [page messages]
//
// 1. Pushes a generated event stream (mostly "message.delta", with upserts,
//    parts and activity across 20 agents whose chats are loaded) through the
//    stream parser, the store's dispatcher and its list models, and prints
//    events per second beside the time it takes only to parse the same JSON
//    payloads.
// 2. Merges a page of messages into a loaded chat that holds most of them
//    (some changed, some new), and prints the time beside the time it takes
//    only to decode the page.
// Each figure is the best of a few rounds. Build with
// -DCMAKE_BUILD_TYPE=Release for figures worth comparing.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "api/EventStreamParser.h"
#include "common/Json.h"
#include "model/Message.h"
#include "model/ServerState.h"
#include "platform/Scheduler.h"
#include "settings/Defaults.h"
#include "store/AgentListModel.h"
#include "store/MessageListModel.h"
#include "store/OstrelStore.h"
#include "store/StoreDispatcher.h"
#include "store/StoreChats.h"

using namespace ostrel;

namespace {

constexpr int kAgents = 20;

QString agentId(int i)
{
    return QStringLiteral("agent-%1").arg(i);
}

QJsonObject messageJson(const QString& id, const QString& agent, qint64 seq, const QString& text,
                        const QString& status)
{
    return QJsonObject{{"id", id},          {"seq", seq},       {"agentId", agent},
                       {"role", "agent"},   {"text", text},     {"status", status},
                       {"createdAt", QStringLiteral("2024-05-01T10:%1:00Z").arg(seq % 60, 2, 10, QChar(u'0'))}};
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject agentJson(const QString& id)
{
    return QJsonObject{{"id", id},         {"name", id},      {"kind", "codex"},   {"config", QJsonObject{}},
                       {"color", "336699"}, {"busy", true},   {"state", "working"}, {"runsOn", QJsonObject{}},
                       {"createdAt", "2024-05-01T10:00:00Z"}};
}

struct Stream {
    QByteArray bytes;
    QList<QByteArray> payloads; // the data of every event, for the parse-only pass
};

// Each agent streams a reply: deltas, now and then an activity line or a
// part, and every 40 events a finished reply is upserted and a new one starts.
Stream makeStream(int events)
{
    Stream out;
    out.bytes.reserve(qsizetype(events) * 160);
    out.payloads.reserve(events);
    QList<int> reply(kAgents, 0);
    for (int i = 0; i < events; ++i) {
        const int a = i % kAgents;
        const QString agent = agentId(a);
        const QString message = QStringLiteral("%1-reply-%2").arg(agent).arg(reply[a]);
        QByteArray name;
        QByteArray data;
        const int step = (i / kAgents) % 40;
        if (step == 39) {
            name = "message.upsert";
            data = compact(messageJson(message, agent, 1000 + reply[a], QStringLiteral("finished reply"), "done"));
            ++reply[a];
        } else if (step == 0) {
            name = "message.upsert";
            data = compact(messageJson(message, agent, 1000 + reply[a], QString(), "streaming"));
        } else if (step % 13 == 0) {
            name = "message.activity";
            data = compact(QJsonObject{{"id", message},
                                       {"agentId", agent},
                                       {"activity", QJsonObject{{"label", "Reading"}, {"detail", "src/main.cpp"}}}});
        } else if (step % 17 == 0) {
            name = "message.part";
            data = compact(QJsonObject{
                {"id", message},
                {"agentId", agent},
                {"part", QJsonObject{{"type", "code"}, {"id", QStringLiteral("c%1").arg(step)}, {"at", 0},
                                     {"code", "int main() { return 0; }"}, {"language", "cpp"}}}});
        } else {
            name = "message.delta";
            data = compact(QJsonObject{{"id", message}, {"agentId", agent}, {"delta", QStringLiteral("token %1 ").arg(i)}});
        }
        out.bytes += "event: " + name + "\nid: " + QByteArray::number(i + 1) + "\ndata: " + data + "\n\n";
        out.payloads.append(data);
    }
    return out;
}

std::unique_ptr<OstrelStore> makeStore(Defaults& defaults, Scheduler& scheduler)
{
    OstrelStore::Services services;
    services.defaults = &defaults;
    services.scheduler = &scheduler;
    services.launchMode = LaunchGuard::Mode::Kind::normal;
    auto store = std::make_unique<OstrelStore>(std::nullopt, QString(), services);

    QJsonArray agents;
    for (int a = 0; a < kAgents; ++a)
        agents.append(agentJson(agentId(a)));
    QJsonObject state{{"agents", agents},
                      {"settings", ServerSettings{}.toJson()},
                      {"workspace", QJsonObject{{"url", "http://127.0.0.1:8801"},
                                                {"backend", QJsonObject{{"state", "none"}}}}},
                      {"installed", QJsonObject{}}};
    store->dispatcher().applyState(AppInfo::fromJson(state).value(), 1);
    for (int a = 0; a < kAgents; ++a) {
        QList<Message> thread;
        for (int m = 0; m < 200; ++m)
            thread.append(Message::fromJson(messageJson(QStringLiteral("old-%1-%2").arg(a).arg(m), agentId(a), m,
                                                         QStringLiteral("an earlier message"), "done"))
                              .value());
        store->chats()->setThread(agentId(a), thread, true);
    }
    return store;
}

// The best of a few rounds: the machine's other work only ever adds time.
constexpr int kRounds = 5;

void benchEvents(int events, Defaults& defaults, Scheduler& scheduler)
{
    const Stream stream = makeStream(events);
    double fullS = 0;
    qsizetype handled = 0;
    qint64 rowSignals = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto store = makeStore(defaults, scheduler);
        // Something listening, as a view would.
        qint64 signalsThisRound = 0;
        for (int a = 0; a < kAgents; ++a) {
            MessageListModel* model = store->chats()->thread(agentId(a));
            QObject::connect(model, &QAbstractItemModel::dataChanged, [&signalsThisRound] { ++signalsThisRound; });
            QObject::connect(model, &QAbstractItemModel::rowsInserted, [&signalsThisRound] { ++signalsThisRound; });
        }

        QElapsedTimer timer;
        timer.start();
        EventStreamParser parser;
        QList<ServerEvent> parsed;
        handled = 0;
        constexpr qsizetype chunk = 16384;
        for (qsizetype at = 0; at < stream.bytes.size(); at += chunk) {
            parser.feed(QByteArrayView(stream.bytes).sliced(at, std::min(chunk, stream.bytes.size() - at)), parsed);
            for (const ServerEvent& event : parsed)
                store->dispatcher().handleEvent(event);
            handled += parsed.size();
            parsed.clear();
        }
        const double s = double(timer.nsecsElapsed()) / 1e9;
        fullS = round == 0 ? s : std::min(fullS, s);
        rowSignals = signalsThisRound;
    }

    double parseS = 0;
    qsizetype objects = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        objects = 0;
        for (const QByteArray& data : stream.payloads)
            objects += json::parse(data).ok() ? 1 : 0;
        const double s = double(timer.nsecsElapsed()) / 1e9;
        parseS = round == 0 ? s : std::min(parseS, s);
    }
    if (handled != events || objects != events) {
        std::fprintf(stderr, "handled %lld and parsed %lld of %d events\n", qlonglong(handled), qlonglong(objects),
                     events);
        std::exit(1);
    }
    std::printf("events: %d across %d agents, %.1f MiB\n", events, kAgents,
                double(stream.bytes.size()) / (1024.0 * 1024.0));
    std::printf("  stream + dispatch + models: %8.1f ms  %12.0f events/s  (%lld row signals)\n", fullS * 1e3,
                double(events) / fullS, qlonglong(rowSignals));
    std::printf("  JSON parse only:            %8.1f ms  %12.0f events/s\n", parseS * 1e3, double(events) / parseS);
    // What the store adds to parsing the payloads: framing, decoding the
    // records, the sequence gate, dispatch and the model signals.
    std::printf("  full / parse: %.2f   (full - parse) / parse: %.2f\n", fullS / parseS, (fullS - parseS) / parseS);
}

void benchMerge(int messages, Defaults& defaults, Scheduler& scheduler)
{
    const QString agent = agentId(0);
    // The chat holds the window as it was; the page has it as it is now:
    // one in fifty messages changed, the last tenth new.
    QJsonArray pageMessages;
    QList<Message> held;
    const int heldCount = messages - messages / 10;
    for (int m = 0; m < messages; ++m) {
        const QString id = QStringLiteral("msg-%1").arg(m);
        const QString text = QStringLiteral("message %1 with a little text in it").arg(m);
        pageMessages.append(messageJson(id, agent, m + 1, m % 50 == 0 ? text + " (edited)" : text, "done"));
        if (m < heldCount)
            held.append(Message::fromJson(messageJson(id, agent, m + 1, text, "done")).value());
    }
    const QByteArray pageBytes = compact(QJsonObject{{"messages", pageMessages}, {"more", true}, {"event", 99}});

    auto store = makeStore(defaults, scheduler);
    store->chats()->setThread(agent, held, true);
    qint64 rowSignals = 0;
    MessageListModel* model = store->chats()->thread(agent);
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&rowSignals] { ++rowSignals; });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&rowSignals] { ++rowSignals; });

    QElapsedTimer timer;
    timer.start();
    auto page = json::decode<MessagePage>(pageBytes);
    const double decodeS = double(timer.nsecsElapsed()) / 1e9;
    if (!page) {
        std::fprintf(stderr, "the page did not decode: %s\n", qPrintable(page.error().describe()));
        std::exit(1);
    }

    timer.restart();
    store->dispatcher().mergePage(agent, *page, 1, {});
    const double mergeS = double(timer.nsecsElapsed()) / 1e9;

    if (model->count() != messages) {
        std::fprintf(stderr, "merged %d messages, expected %d\n", model->count(), messages);
        std::exit(1);
    }
    std::printf("page: %d messages (%d held, %d changed, %d new), %.1f KiB\n", messages, heldCount,
                (heldCount + 49) / 50, messages - heldCount, double(pageBytes.size()) / 1024.0);
    std::printf("  merge into the chat: %8.2f ms  (%lld row signals)\n", mergeS * 1e3, qlonglong(rowSignals));
    std::printf("  decode only:         %8.2f ms\n", decodeS * 1e3);
    std::printf("  merge / decode: %.2f\n", mergeS / decodeS);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int events = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int messages = argc > 2 ? std::max(10, std::atoi(argv[2])) : 5000;

    QTemporaryDir folder;
    Defaults defaults(QStringLiteral("bench"), {}, folder.path());
    const std::unique_ptr<Scheduler> realTime = Scheduler::makeSystem();
    benchEvents(events, defaults, *realTime);
    benchMerge(messages, defaults, *realTime);
    return 0;
}
