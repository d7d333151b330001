/*
 * Gives QML tests real stores that talk to scripted servers. connect() sets up the answers, starts
 * a store and keeps it with its server, agents and lead in one Served entry, which the other store
 * methods find again by the store's pointer. The state answer is rebuilt from that entry, so
 * setInstalled() can change the tools and leave the rest as it was. It then drops the event stream
 * and moves the rig's clock to make the store read the state again.
 */
#include "AgentsFixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>

#include "support/StoreOpsFakes.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Only the first model lists efforts; the second has no such field, so views meet both cases.
const QByteArray kModels = R"({"ok":true,"detail":"Signed in with your subscription.","models":[)"
                           R"({"id":"big","label":"Big model","description":"The most capable.","efforts":["low","medium","high","xhigh"]},)"
                           R"({"id":"small","label":"Small model","description":"Quick and cheap."}]})";
const QByteArray kRuntime = R"({"runtime":{"name":"Codex CLI","program":"codex","installed":"0.41.0","latest":"0.42.1",)"
                            R"("available":true,"updateCommand":"npm install -g @example/codex","checkedAt":"2025-01-01T00:00:00Z",)"
                            R"("detail":"Installed with npm."}})";

// A negative number gives a time in the past: -3 is three minutes ago. The widening to qint64
// comes before the multiplication, so large values don't overflow an int.
QString isoFromNow(int minutes)
{
    return QDateTime::currentDateTimeUtc().addSecs(qint64(minutes) * 60).toString(Qt::ISODate);
}

} // namespace

// Each entry destroys its members in reverse order, so the rig with its store goes before the
// server it talks to.
AgentsFixture::~AgentsFixture() = default;

void AgentsFixture::routeState(Served& served, const QVariantMap& installed)
{
    // An empty lead is passed on as no lead, not as an empty ID. No agents are passed here,
    // because the full objects with their kind and config are inserted next.
    QJsonObject state = stateJson({}, served.lead.isEmpty() ? std::nullopt : std::optional<QString>(served.lead));
    state.insert(QStringLiteral("agents"), served.agents);
    state.insert(QStringLiteral("installed"), QJsonObject::fromVariantMap(installed));
    served.server->route("GET", "/api/state", FakeReply::json(200, bytes(state)));
}

OstrelStore* AgentsFixture::connect(const QVariantList& agents, const QString& lead, const QVariantMap& installed)
{
    auto served = std::make_unique<Served>();
    served->server = std::make_unique<FakeServer>();
    served->lead = lead;
    FakeServer& server = *served->server;
    for (const QVariant& entry : agents) {
        const QVariantMap map = entry.toMap();
        const QString id = map.value(QStringLiteral("id")).toString();
        QJsonObject agent = agentJson(id, map.value(QStringLiteral("name")).toString());
        // An entry without a kind counts as codex, and one without a config gets an empty object.
        agent.insert(QStringLiteral("kind"), map.value(QStringLiteral("kind"), QStringLiteral("codex")).toString());
        agent.insert(QStringLiteral("config"), QJsonObject::fromVariantMap(map.value(QStringLiteral("config")).toMap()));
        served->agents.append(agent);
        const QByteArray base = "/api/agents/" + id.toUtf8();
        server.route("GET", base + "/messages", FakeReply::json(200, bytes(pageJson({}))));
        server.route("GET", base + "/models", FakeReply::json(200, kModels));
        server.route("GET", base + "/runtime", FakeReply::json(200, kRuntime));
        // A change is answered with the agent as first described, not with the change applied. A
        // test that needs another answer sets it with serve().
        server.route("PATCH", base, FakeReply::json(200, bytes(agent)));
        server.route("PUT", base + "/look", FakeReply::json(200, bytes(agent)));
        server.route("DELETE", base, FakeReply::json(200, "{}"));
    }
    server.route("POST", "/api/lead", FakeReply::json(200, "{}"));
    server.route("GET", "/api/events", FakeReply::eventStream());
    // The state and the routes above must be in place before start(), as the store may ask for
    // them from then on.
    routeState(*served, installed);
    served->rig = std::make_unique<StoreRig>(server.url());
    OstrelStore* store = served->rig->store.get();
    // The rig owns the store: the views' garbage collector must not.
    QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
    store->start();
    // Moving the pointer leaves the entry itself where it is, so `store` stays valid here and when
    // the vector grows later.
    m_served.push_back(std::move(served));
    return store;
}

// Null for a store this fixture didn't make; callers then do nothing or return an empty list.
AgentsFixture::Served* AgentsFixture::servedOf(OstrelStore* store) const
{
    for (const auto& served : m_served) {
        if (served->rig->store.get() == store)
            return served.get();
    }
    return nullptr;
}

void AgentsFixture::serve(OstrelStore* store, const QString& method, const QString& path, int status,
                          const QString& body)
{
    if (Served* served = servedOf(store))
        served->server->route(method.toUtf8(), path.toUtf8(), FakeReply::json(status, body.toUtf8()));
}

QStringList AgentsFixture::requests(OstrelStore* store) const
{
    QStringList out;
    const Served* served = servedOf(store);
    if (!served)
        return out;
    for (const QString& line : requestLines(*served->server)) {
        // Message reads are found by what the line contains, because the agent's ID comes before
        // that part of the path. Reads of models and runtimes stay in the list.
        if (line.startsWith(u"GET /api/state") || line.contains(u"/messages") || line.startsWith(u"GET /api/health") ||
            line.startsWith(u"GET /api/push"))
            continue;
        out.append(line);
    }
    return out;
}

void AgentsFixture::setInstalled(OstrelStore* store, const QVariantMap& installed)
{
    Served* served = servedOf(store);
    if (!served)
        return;
    // The new answer goes in before the streams drop, so that the read after reconnecting finds
    // it.
    routeState(*served, installed);
    // The store reads the state again when its stream opens again, after its
    // wait on the rig's clock.
    served->server->dropStreams();
    QElapsedTimer waited;
    waited.start();
    // Events have to run for the store to notice the closed stream. Moving the clock before it is
    // offline could come before its wait has begun. After five real seconds the loop gives up, so
    // a test can't hang here.
    while (store->status() != OstrelStore::Status::offline && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    served->rig->scheduler.advance(std::chrono::seconds(3));
}

QString AgentsFixture::usageReport() const
{
    // The four entries cover a plain report, one at and over its limit, an error and a runtime
    // turned off. The second one's weekly window has 120 percent used and no length, so views must
    // cope with both. The first one's resets in 4 * 1440 + 200 = 5960 minutes, or 4 days, 3 hours
    // and 20 minutes.
    const QJsonArray runtimes{
        QJsonObject{
            {"runtime", "claude"},
            {"name", "Claude Code"},
            {"plan", "Max"},
            {"freeResets", 1},
            {"checkedAt", isoFromNow(-3)},
            {"windows", QJsonArray{
                QJsonObject{{"id", "session"}, {"label", "5-hour session"}, {"usedPercent", 72}, {"minutes", 300},
                            {"resetsAt", isoFromNow(150)}},
                QJsonObject{{"id", "week"}, {"label", "Weekly, all models"}, {"usedPercent", 31}, {"minutes", 10080},
                            {"resetsAt", isoFromNow(4 * 1440 + 200)}},
            }},
        },
        QJsonObject{
            {"runtime", "codex"},
            {"name", "Codex"},
            {"plan", "Plus"},
            {"freeResets", 3},
            {"checkedAt", isoFromNow(-1)},
            {"windows", QJsonArray{
                QJsonObject{{"id", "five"}, {"label", "5 hours"}, {"usedPercent", 97}, {"minutes", 300},
                            {"resetsAt", isoFromNow(40)}},
                QJsonObject{{"id", "week"}, {"label", "Weekly"}, {"usedPercent", 120}, {"resetsAt", isoFromNow(2000)},
                            {"resetsDay", true}},
            }},
        },
        QJsonObject{
            {"runtime", "cursor"},
            {"name", "Cursor"},
            {"windows", QJsonArray{}},
            {"checkedAt", isoFromNow(-2)},
            {"error", "Cursor did not answer."},
        },
        QJsonObject{
            {"runtime", "antigravity"},
            {"name", "Antigravity"},
            {"windows", QJsonArray{}},
            {"checkedAt", isoFromNow(-2)},
            {"off", "Reading Antigravity's limits is turned off in Settings."},
        },
    };
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"runtimes", runtimes}}).toJson(QJsonDocument::Compact));
}

QString AgentsFixture::screenshotPath(const QString& name) const
{
    // The folder is fixed at build time and joined as a string literal; neither it nor the file is
    // created or checked here.
    return QStringLiteral(OSTREL_SCREENSHOT_DIR "/") + name;
}
