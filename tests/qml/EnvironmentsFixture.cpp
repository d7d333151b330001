/*
 * Makes saved environment lists and the fake servers they can connect to, and gives QML the means
 * to script both. Servers are known to a test by their address: the functions that make one return
 * it, and later calls look the server up by the same text, doing nothing or giving an empty result
 * when there is no match. Servers whose answers change with requests or time keep that state in
 * their route handlers. Rigs, servers, pairing kits and local servers stay in the fixture's lists,
 * so objects handed to QML remain valid as more are added.
 */
#include "EnvironmentsFixture.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUrlQuery>
#include <QTcpServer>
#include <QUuid>

#include "support/StoreKit.h"

using namespace ostrel;
using namespace ostrel::test;

// Writes the saved list into the rig's storage before the environments are made, so that they
// start out with it. Each entry gets a fresh id, so two entries with the same name and address
// still count as different ones.
Environments* EnvironmentsFixture::make(const QVariantList& saved)
{
    QJsonArray list;
    for (const QVariant& entry : saved) {
        const QVariantMap map = entry.toMap();
        list.append(savedJson(uuidText(QUuid::createUuid()), map.value(QStringLiteral("name")).toString(),
                              map.value(QStringLiteral("url")).toString()));
    }
    auto rig = std::make_unique<EnvironmentsRig>();
    rig->keep({{QStringLiteral("ostrel.environments"), list}});
    // Nothing answers at this computer's own address here.
    rig->probe.failure = OstrelError{QStringLiteral("Could not reach Ostrel at http://127.0.0.1:8800."), {}, {}};
    Environments* environments = &rig->make();
    QJSEngine::setObjectOwnership(environments, QJSEngine::CppOwnership);
    // The rig moves into the list as a pointer, so the environments returned here stay at the same
    // place when the list grows.
    m_rigs.push_back(std::move(rig));
    return environments;
}

// Returns an address that refuses connections at once, which is quicker for a test than one that
// times out.
QString EnvironmentsFixture::unreachableAddress()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free port; closing the listener then leaves nobody answering
    // on it.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

QString EnvironmentsFixture::serverWithAgents(const QStringList& names)
{
    auto server = std::make_unique<FakeServer>();
    QJsonArray agents;
    // Ids count from one in the order of the names: ["Ada", "Bo"] gives a1 for Ada and a2 for Bo.
    for (qsizetype i = 0; i < names.size(); ++i)
        agents.append(agentJson(QStringLiteral("a%1").arg(i + 1), names.at(i)));
    QJsonObject state = stateJson({});
    state.insert(QStringLiteral("agents"), agents);
    server->route("GET", "/api/events", FakeReply::eventStream());
    server->route("GET", "/api/state", FakeReply::json(200, bytes(state)));
    const QString address = server->address();
    m_servers.push_back(std::move(server));
    return address;
}

QString EnvironmentsFixture::serverWithSettings(const QVariantMap& settings, int saveDelayMs)
{
    auto server = std::make_unique<FakeServer>();
    // Shared by both handlers below, which outlive this function, so that a saved change shows up
    // in the next state the server gives. The given settings go on top of the defaults.
    auto current = std::make_shared<QJsonObject>(ServerSettings{}.toJson());
    for (auto it = settings.begin(); it != settings.end(); ++it)
        current->insert(it.key(), QJsonValue::fromVariant(it.value()));
    server->route("GET", "/api/events", FakeReply::eventStream());
    // The reply is built when the request comes, not now, so it holds the settings as they are at
    // that time.
    server->route("GET", "/api/state", [current](const RecordedRequest&) {
        return FakeReply::json(200, bytes(stateJson({}, std::nullopt, {{QStringLiteral("settings"), *current}})));
    });
    server->route("PATCH", "/api/settings", [current, saveDelayMs](const RecordedRequest& request) {
        // Merges key by key at the top level: a key left out keeps its value, while a nested
        // object is replaced whole. A body that is not a JSON object changes nothing.
        const QJsonObject change = QJsonDocument::fromJson(request.body).object();
        for (auto it = change.begin(); it != change.end(); ++it)
            current->insert(it.key(), it.value());
        // The delay holds back the reply, not the change. With saveDelayMs = 500 a state read
        // during that half second already has the new settings while the save still looks
        // unfinished to the client.
        return FakeReply::json(200, bytes(*current)).withDelay(std::chrono::milliseconds(saveDelayMs));
    });
    const QString address = server->address();
    m_servers.push_back(std::move(server));
    return address;
}

// Sets up a server that takes part in pairing and returns a code for it. The status stays
// "waiting" until answerPairing() changes it, so a test can look at the waiting view for as long
// as it needs.
QString EnvironmentsFixture::pairingCode(Environments* environments)
{
    // make() set the probe to fail; for the given environments that failure is lifted so that
    // pairing can get through. Other rigs keep theirs.
    for (auto& rig : m_rigs) {
        if (rig->environments.get() == environments)
            rig->probe.failure.reset();
    }
    auto server = std::make_unique<FakeServer>();
    auto kit = std::make_unique<PairingServerKit>(*server);
    // The claim ends ten minutes after the challenge.
    kit->claimEnds = QStringLiteral("2030-01-01T00:10:00.250Z");
    kit->serve();
    server->route("POST", "/api/pair/status", FakeReply::json(200, PairingServerKit::stateReply("waiting")));
    server->route("GET", "/api/events", FakeReply::eventStream());
    // Dividing by 1000.0 turns milliseconds into seconds and keeps the fraction: 1700000000500
    // becomes 1700000000.5.
    const QString code = kit->code(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    m_servers.push_back(std::move(server));
    // The kit holds on to the server it was built with, so both are kept. The last kit in this
    // list is the one that answerPairing() speaks for.
    m_pairing.push_back(std::move(kit));
    return code;
}

// Changes the status answer of the newest pairing server; older ones keep their answers. An empty
// state, or no pairing yet, leaves things as they are.
void EnvironmentsFixture::answerPairing(const QString& state)
{
    if (m_pairing.empty() || state.isEmpty())
        return;
    m_pairing.back()->server.route("POST", "/api/pair/status", FakeReply::json(200, PairingServerKit::stateReply(state)));
}

// The replies are fixed when the server is made. A new order or lead is accepted with an empty
// object, but the state still reports the old one, so a test that wants the change to show has to
// send it with pushEvent().
QString EnvironmentsFixture::serverWithRoster(const QVariantList& agents, const QString& lead)
{
    auto server = std::make_unique<FakeServer>();
    QJsonArray list;
    for (const QVariant& entry : agents) {
        const QVariantMap map = entry.toMap();
        const QString id = map.value(QStringLiteral("id")).toString();
        QJsonObject agent = agentJson(id, map.value(QStringLiteral("name")).toString(),
                                      map.value(QStringLiteral("state"), QStringLiteral("idle")).toString());
        // An agent without runsOn is sent without the field, not with an empty object.
        if (map.contains(QStringLiteral("runsOn")))
            agent.insert(QStringLiteral("runsOn"), QJsonObject::fromVariantMap(map.value(QStringLiteral("runsOn")).toMap()));
        list.append(agent);
        const QByteArray agentPath = "/api/agents/" + id.toUtf8();
        server->route("GET", agentPath + "/messages", FakeReply::json(200, bytes(pageJson({}))));
        server->route("POST", agentPath + "/clear", FakeReply::json(200, "{}"));
    }
    // An empty lead means that no agent leads, which is passed on as a missing value rather than
    // as an empty id.
    QJsonObject state = stateJson({}, lead.isEmpty() ? std::nullopt : std::optional<QString>(lead));
    state.insert(QStringLiteral("agents"), list);
    server->route("GET", "/api/events", FakeReply::eventStream());
    server->route("GET", "/api/state", FakeReply::json(200, bytes(state)));
    server->route("POST", "/api/agents/order", FakeReply::json(200, "{}"));
    server->route("POST", "/api/lead", FakeReply::json(200, "{}"));
    const QString address = server->address();
    m_servers.push_back(std::move(server));
    return address;
}

namespace {

// The number of extra paragraphs is the remainder of seq by 4: message 7 gets three, message 8
// none. The height depends on seq alone, so a row is the same each time it is loaded.
QString chatText(qint64 seq, bool needle)
{
    QString text = QStringLiteral("Message %1").arg(seq);
    if (needle)
        text += QStringLiteral(" with the needle in it");
    // Rows of different heights, as in a real chat.
    for (qint64 line = 0; line < seq % 4; ++line)
        text += QStringLiteral("\n\nA further paragraph that makes this row a little taller.");
    return text;
}

} // namespace

// Makes a chat of count messages for agent a1, numbered from 1, with odd ones from the user and
// even ones from the agent. The numbers in needles say which messages contain the word to search
// for. A second agent, a2, has an empty chat.
QString EnvironmentsFixture::serverWithChat(int count, int firstPage, const QVariantList& needles, const QString& mcpUrl,
                                            bool searchFails)
{
    auto server = std::make_unique<FakeServer>();
    QList<QJsonObject> chat;
    QSet<qint64> marked;
    for (const QVariant& n : needles)
        marked.insert(n.toLongLong());
    for (qint64 seq = 1; seq <= count; ++seq)
        chat.append(messageJson(QStringLiteral("m%1").arg(seq), QStringLiteral("a1"), seq,
                                chatText(seq, marked.contains(seq)),
                                seq % 2 ? QStringLiteral("user") : QStringLiteral("agent")));
    // The handler keeps its own copy of the chat, so it goes on working after this function
    // returns. A request can ask for messages before a number, from a number on, or, with neither,
    // for the newest page; if both are given, before wins.
    server->route("GET", "/api/agents/a1/messages", [chat, firstPage](const RecordedRequest& request) {
        const QUrlQuery query(QUrl(QString::fromUtf8(request.target)).query());
        QList<QJsonObject> page;
        bool more = false;
        if (query.hasQueryItem(QStringLiteral("before"))) {
            const qint64 before = query.queryItemValue(QStringLiteral("before")).toLongLong();
            for (const QJsonObject& m : chat) {
                if (m.value("seq").toInteger() < before)
                    page.append(m);
            }
            // Pages backwards hold at most the 50 messages nearest to the given one. In a chat of
            // 120, before=71 finds 70, so it sends 21 to 70 and reports more; before=21 then sends
            // 1 to 20 and reports none. The number itself is left out, so pages do not overlap.
            more = page.size() > 50;
            page = page.mid(std::max<qsizetype>(page.size() - 50, 0));
        } else if (query.hasQueryItem(QStringLiteral("since"))) {
            // Here the number itself is included and there is no page limit: since=100 in a chat
            // of 120 sends 100 to 120.
            const qint64 since = query.queryItemValue(QStringLiteral("since")).toLongLong();
            for (const QJsonObject& m : chat) {
                if (m.value("seq").toInteger() >= since)
                    page.append(m);
            }
            // Numbers start at 1, so anything above that means there are older messages ahead of
            // this page.
            more = since > 1;
        } else {
            // With 120 messages and firstPage = 20 this sends 101 to 120 and reports more. A
            // firstPage as large as the chat sends it whole and reports none.
            page = chat.mid(std::max<qsizetype>(chat.size() - firstPage, 0));
            more = chat.size() > firstPage;
        }
        return FakeReply::json(200, bytes(pageJson(page, more)));
    });
    if (searchFails) {
        server->route("GET", "/api/agents/a1/search", FakeReply::json(500, R"({"error":"Search is down."})"));
    } else {
        server->route("GET", "/api/agents/a1/search", [chat](const RecordedRequest& request) {
            // The query has to be fully decoded, or a search text with escaped characters would be
            // compared in its encoded form and miss.
            const QString q =
                QUrlQuery(QUrl(QString::fromUtf8(request.target)).query()).queryItemValue("q", QUrl::FullyDecoded);
            QJsonArray matches;
            for (const QJsonObject& m : chat) {
                // Ignores case and matches parts of words, so "message 1" also finds message 10.
                // An empty text matches the whole chat.
                if (m.value("text").toString().contains(q, Qt::CaseInsensitive))
                    matches.append(QJsonObject{{"id", m.value("id")}, {"seq", m.value("seq")}});
            }
            return FakeReply::json(200, bytes(QJsonObject{{"matches", matches}}));
        });
    }
    server->route("GET", "/api/agents/a2/messages", FakeReply::json(200, bytes(pageJson({}))));
    // A sent message is accepted but not added to the chat above, so loading a page again does not
    // show it.
    server->route("POST", "/api/agents/a1/messages", FakeReply::json(200, "{}"));
    QJsonObject notes = agentJson(QStringLiteral("a2"), QStringLiteral("Notes"));
    notes.insert(QStringLiteral("kind"), QStringLiteral("mcp"));
    if (!mcpUrl.isEmpty())
        notes.insert(QStringLiteral("mcpUrl"), mcpUrl);
    QJsonObject state = stateJson({});
    state.insert(QStringLiteral("agents"), QJsonArray{agentJson(QStringLiteral("a1"), QStringLiteral("Ada")), notes});
    server->route("GET", "/api/events", FakeReply::eventStream());
    server->route("GET", "/api/state", FakeReply::json(200, bytes(state)));
    const QString address = server->address();
    m_servers.push_back(std::move(server));
    return address;
}

// Queued for one GET on this path; later ones get the usual route again. The request stays open,
// which keeps a loading view on screen.
void EnvironmentsFixture::hangNext(const QString& address, const QString& path)
{
    if (FakeServer* server = serverAt(address))
        server->queue("GET", path.toUtf8(), FakeReply::hang());
}

// Sent to the streams of that server as compact JSON. Numbers in the map come from QML and are
// converted by Qt's usual variant rules.
void EnvironmentsFixture::pushEvent(const QString& address, const QString& name, const QVariantMap& data)
{
    if (FakeServer* server = serverAt(address))
        server->pushEvent(name.toUtf8(), QJsonDocument(QJsonObject::fromVariantMap(data)).toJson(QJsonDocument::Compact));
}

// Sets a lasting answer for GET, unlike hangNext(), which covers one request.
void EnvironmentsFixture::serveJson(const QString& address, const QString& path, const QVariantMap& json)
{
    if (FakeServer* server = serverAt(address))
        server->route("GET", path.toUtf8(),
                      FakeReply::json(200, QJsonDocument(QJsonObject::fromVariantMap(json)).toJson(QJsonDocument::Compact)));
}

void EnvironmentsFixture::routeJson(const QString& address, const QString& method, const QString& path,
                                    const QVariantMap& json)
{
    if (FakeServer* server = serverAt(address))
        server->route(method.toUtf8(), path.toUtf8(),
                      FakeReply::json(200, QJsonDocument(QJsonObject::fromVariantMap(json)).toJson(QJsonDocument::Compact)));
}

void EnvironmentsFixture::servePicture(const QString& address, const QString& path, int status, int delayMs)
{
    FakeServer* server = serverAt(address);
    if (!server)
        return;
    // With status 200 the body becomes a real 320 by 200 PNG that a view can decode and lay out.
    // Any other status keeps this small JSON body.
    QByteArray body = "{}";
    if (status == 200) {
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(QColor(0x40, 0x90, 0xc0));
        body.clear();
        QBuffer buffer(&body);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    server->route("GET", path.toUtf8(),
                  FakeReply::json(status, body).withDelay(std::chrono::milliseconds(delayMs)));
}

// An address without a server here gives false, so a mistyped address fails the test's check.
bool EnvironmentsFixture::barrier(const QString& address)
{
    FakeServer* server = serverAt(address);
    return server && server->barrier();
}

FakeServer* EnvironmentsFixture::serverAt(const QString& address) const
{
    for (const auto& server : m_servers) {
        if (server->address() == address)
            return server.get();
    }
    return nullptr;
}

// The target includes the query string, so a test can check paging and search parameters as they
// were sent. An unknown address gives an empty list, just like a server that was not asked
// anything.
QVariantList EnvironmentsFixture::requests(const QString& address) const
{
    QVariantList out;
    if (const FakeServer* server = serverAt(address)) {
        for (const RecordedRequest& request : server->requests()) {
            out.append(QVariantMap{{QStringLiteral("method"), QString::fromUtf8(request.method)},
                                   {QStringLiteral("target"), QString::fromUtf8(request.target)},
                                   {QStringLiteral("body"), QString::fromUtf8(request.body)}});
        }
    }
    return out;
}

// The server and its routes stay, so a store that connects again gets a new stream.
void EnvironmentsFixture::cutStreams(const QString& address)
{
    if (FakeServer* server = serverAt(address))
        server->dropStreams();
}

// Moves the clocks of all rigs made so far by the same amount, so retries and timeouts come due
// without real waiting. The fake servers' reply delays are not driven by these clocks.
void EnvironmentsFixture::advance(int milliseconds)
{
    for (const auto& rig : m_rigs)
        rig->scheduler.advance(std::chrono::milliseconds(milliseconds));
}

LocalServerControl* EnvironmentsFixture::makeLocalServer()
{
    m_localServers.push_back(std::make_unique<FakeLocalServer>());
    QJSEngine::setObjectOwnership(m_localServers.back().get(), QJSEngine::CppOwnership);
    return m_localServers.back().get();
}

// Describes the complete condition of the local server: a field left out goes back to its default,
// such as off, none, false or an empty text. The log is the exception and keeps its earlier text
// unless it is given.
void EnvironmentsFixture::setLocalServer(LocalServerControl* control, const QVariantMap& fields)
{
    // A control that did not come from makeLocalServer() is not the fake and is left alone.
    auto* server = qobject_cast<FakeLocalServer*>(control);
    if (!server)
        return;
    using State = LocalServerControl::State;
    using Phase = LocalServerControl::Phase;
    // Read when the fields below announce a change.
    server->logFile = fields.value(QStringLiteral("logFile")).toBool();
    const QString state = fields.value(QStringLiteral("state"), QStringLiteral("off")).toString();
    // Words other than these three mean off, so a misspelt state shows as a server that is off.
    server->setState(state == u"on"              ? State::on
                     : state == u"needsApproval" ? State::needsApproval
                     : state == u"missing"       ? State::missing
                                                 : State::off);
    const QString phase = fields.value(QStringLiteral("phase")).toString();
    server->setPhase(phase == u"starting" ? Phase::starting : phase == u"stopping" ? Phase::stopping : Phase::none);
    server->setStuck(fields.value(QStringLiteral("stuck")).toBool());
    server->setProblem(fields.value(QStringLiteral("problem")).toString());
    server->setStillStopping(fields.value(QStringLiteral("stillStopping")).toBool());
    server->setCanForceStop(fields.value(QStringLiteral("canForceStop")).toBool());
    server->setNeedsRestart(fields.value(QStringLiteral("needsRestart")).toBool());
    if (fields.contains(QStringLiteral("log")))
        server->log = fields.value(QStringLiteral("log")).toString();
    // The answering flag and the question are written directly, after the setters above, so code
    // that reacts to one of those changes still finds the earlier values.
    server->answering = fields.value(QStringLiteral("answering")).toBool();
    server->question = fields.value(QStringLiteral("question")).toString() == u"portInUse"
        ? LocalServerControl::RestartQuestion::portInUse
        : LocalServerControl::RestartQuestion::idle;
}

QString EnvironmentsFixture::screenshotPath(const QString& name) const
{
    return QStringLiteral(OSTREL_SCREENSHOT_DIR "/") + name;
}

// Stands in for the result of an update check: a version is reported as found, an empty one as no
// update. No network is involved in either case.
void EnvironmentsFixture::offerAppUpdate(ostrel::AppUpdater* updater, const QString& version)
{
    if (version.isEmpty()) {
        updater->noteNoUpdate();
        return;
    }
    ostrel::UpdateItem item;
    item.displayVersion = version;
    updater->noteFoundUpdate(item);
}

// The update counts as available whatever the version says, since the two numbers are not compared
// here: a latest of "1.0" is offered just like "1.2".
void EnvironmentsFixture::offerServerUpdate(ostrel::OstrelStore* store, const QString& latest)
{
    ostrel::UpdateInfo info;
    info.current = QStringLiteral("1.1");
    info.latest = latest;
    info.available = true;
    store->server()->showUpdate(info);
}
