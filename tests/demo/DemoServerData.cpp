// The demo server's answers beyond the chats: server settings, secrets,
// storage, usage, network, push, Health, agents' settings and runtimes, the
// Workspace's history and logs, files and uploads.

#include <QJsonArray>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>

#include "DemoChats.h"
#include "DemoReplies.h"
#include "DemoServer.h"

namespace ostrel::demo {

using test::FakeReply;
using test::RecordedRequest;
using test::bodyOf;

namespace {

// Answers the demo server's routes outside the chats from state held in memory, so a client can
// change settings, secrets, agents and uploads and read the result back. The route methods
// register handlers on m_api. A typical handler reads the JSON body, updates a member and returns
// the new state, and changes to settings, agents and messages are also pushed as events. Replies
// that depend on no state are registered as fixed values or built from constants. createAgent adds
// to m_agents, m_order and m_chats together and deleteAgent removes from them together, and
// storageReport walks m_order to total the chats and uploads.
const QStringList kColors{"#C8703A", "#3A7BC8", "#4E9A5B", "#8A5BB5", "#B5495B", "#3A9A9A"};

// The last segment of the request's path, percent-decoded.
QString lastSegment(const RecordedRequest& request)
{
    // The path is cut at its last slash before decoding, so an encoded slash inside a name stays
    // part of that name. "/api/secrets/A%20B" gives "A B".
    const QByteArray path = request.path();
    return QUrl::fromPercentEncoding(path.mid(path.lastIndexOf('/') + 1));
}

// Counts back from the current UTC time at each call, so the sample data keeps looking recent:
// daysAgo(2) is this same time of day two days earlier.
QString daysAgo(int days)
{
    return isoTime(QDateTime::currentDateTimeUtc().addDays(-days));
}

// The counterpart of daysAgo for times ahead, in seconds: fromNow(8400) is two hours and twenty
// minutes from the call.
QString fromNow(qint64 seconds)
{
    return isoTime(QDateTime::currentDateTimeUtc().addSecs(seconds));
}

// What the server offers an agent of `kind` and how its first check went.
QJsonObject checkOf(const QString& kind, const QJsonObject& config)
{
    const QJsonArray efforts{"low", "medium", "high"};
    // Both kinds get the same fixed list. The small model carries no "efforts" key, so a client
    // has to cope with a model that offers no choice of effort.
    if (kind == u"claude-code" || kind == u"codex") {
        return QJsonObject{
            {"ok", true},
            {"detail", "Signed in and ready."},
            {"models", QJsonArray{
                           QJsonObject{{"id", "large"}, {"label", "Large"}, {"description", "Most capable"},
                                       {"efforts", efforts}},
                           QJsonObject{{"id", "medium"}, {"label", "Medium"}, {"description", "Fast and able"},
                                       {"efforts", efforts}},
                           QJsonObject{{"id", "small"}, {"label", "Small"}, {"description", "Quickest"}},
                       }},
        };
    }
    // Here the answer follows the agent's own config: the one model listed is the configured one,
    // or "local-8b" when "model" is absent or not a string. The label falls back to the model's id
    // in the same way.
    if (kind == u"openai") {
        const QString model = config.value("model").toString(QStringLiteral("local-8b"));
        return QJsonObject{
            {"ok", true},
            {"detail", "The endpoint answered."},
            {"models", QJsonArray{QJsonObject{{"id", model},
                                              {"label", config.value("modelLabel").toString(model)}}}},
        };
    }
    // Any other kind passes its check with an empty model list, so "ok" alone does not mean there
    // are models to choose from.
    return QJsonObject{{"ok", true}, {"detail", "Ready."}, {"models", QJsonArray{}}};
}

// The program behind an agent of `kind`, for those that have one.
std::optional<QJsonObject> runtimeOf(const QString& kind)
{
    // An empty optional means the kind has no program. Callers then leave the "runtime" key out of
    // their reply.
    QString name;
    QString program;
    if (kind == u"claude-code") {
        name = QStringLiteral("Claude Code");
        program = QStringLiteral("claude");
    } else if (kind == u"codex") {
        name = QStringLiteral("Codex");
        program = QStringLiteral("codex");
    } else {
        return std::nullopt;
    }
    // The installed and latest versions are equal and "available" is false. The three must agree,
    // and the update route's "Already up to date." relies on the same state.
    return QJsonObject{
        {"name", name},       {"program", program}, {"installed", "1.4.2"}, {"latest", "1.4.2"},
        {"available", false}, {"checkedAt", now()},
    };
}

// An agent's settings as the server keeps them: keys it never gives back
// are left out and reported as set.
QJsonObject keptConfig(QJsonObject config, const QJsonObject& before)
{
    // The config passed in replaces the old one whole, so whatever must survive an edit is copied
    // over from `before`. createAgent passes an empty `before`, so there is nothing to carry over
    // for a new agent.
    for (const auto& [key, flag] : {std::pair{"apiKey", "apiKeySet"}, std::pair{"webhookKey", "webhookKeySet"}}) {
        // take() removes the key from the config whether or not it is usable, so the key itself is
        // neither stored nor pushed. Sending {"apiKey": "abc"} leaves {"apiKeySet": true}. A later
        // edit without a key, or with an empty one, keeps the flag already recorded.
        const QJsonValue secret = config.take(QLatin1String(key));
        if (secret.isString() && !secret.toString().isEmpty())
            config.insert(QLatin1String(flag), true);
        else if (before.contains(QLatin1String(flag)))
            config.insert(QLatin1String(flag), before.value(QLatin1String(flag)));
    }
    // These two flags are set through the "/look" route. Copying the earlier values over the sent
    // ones keeps a settings edit from changing an access level that was already recorded.
    for (const char* look : {"look", "lookHealth"}) {
        if (before.contains(QLatin1String(look)))
            config.insert(QLatin1String(look), before.value(QLatin1String(look)));
    }
    return config;
}

// The history reply is built once, when routeServerData runs, so these dates count from that
// moment and not from the request. The newest commit comes first.
QJsonArray commits()
{
    return QJsonArray{
        QJsonObject{{"hash", "4f1c2ab9e0d7c3b5a6f8e1d2c4b7a9e0f3d6c8b1"},
                    {"author", "Ada"},
                    {"date", daysAgo(0)},
                    {"subject", "Show the p95 latency chart on the dashboard"},
                    {"files", QJsonArray{QJsonObject{{"status", "M"}, {"path", "index.html"}},
                                         QJsonObject{{"status", "A"}, {"path", "chart.js"}}}}},
        QJsonObject{{"hash", "9b3e7d1f5a2c8e4b6d0f9a1c3e5b7d9f1a3c5e7b"},
                    {"author", "Kit"},
                    {"date", daysAgo(1)},
                    {"subject", "Tidy the page's styles"},
                    {"files", QJsonArray{QJsonObject{{"status", "M"}, {"path", "style.css"}},
                                         QJsonObject{{"status", "D"}, {"path", "old.css"}}}}},
        QJsonObject{{"hash", "1a2b3c4d5e6f7a8b9c0d1e2f3a4b5c6d7e8f9a0b"},
                    {"author", "Ada"},
                    {"date", daysAgo(3)},
                    {"subject", "Start the Workspace page"},
                    {"files", QJsonArray{QJsonObject{{"status", "A"}, {"path", "index.html"}}}}},
    };
}

// Every hash gets the same change to index.html; only the "commit" line differs. The hash is not
// looked up in commits(), so an unknown one gets a diff too.
QString diffOf(const QString& hash)
{
    return QStringLiteral("commit %1\n\n"
                          "--- a/index.html\n"
                          "+++ b/index.html\n"
                          "@@ -8,3 +8,4 @@\n"
                          "   <h1>Cache dashboard</h1>\n"
                          "+  <canvas id=\"p95\"></canvas>\n"
                          "   <p>Write-through is on.</p>\n")
        .arg(hash);
}

} // namespace

// Registers the routes that belong to no single agent and fills the secrets, push and network
// state they start from. A route given a ready reply repeats it unchanged, while one given a
// lambda reads the members at each request, so anything that can change needs a lambda.
void DemoServer::routeServerData()
{
    // Server settings.
    m_api.route("PATCH", "/api/settings", [this](const RecordedRequest& request) { return changeSettings(request); });
    m_api.route("PUT", "/api/settings/background", [this](const RecordedRequest& request) {
        // The request body is the picture itself, not JSON or a form, and is kept byte for byte.
        m_background = request.body;
        // A new name for every picture, so the app loads the new one.
        m_settings.insert("background", QStringLiteral("background-%1").arg(++m_lastUpload));
        push("settings", m_settings);
        return ok(m_settings);
    });
    m_api.route("DELETE", "/api/settings/background", [this](const RecordedRequest&) {
        // The bytes and the setting that names them go together, since the picture route checks
        // both.
        m_background.clear();
        m_settings.remove("background");
        push("settings", m_settings);
        return ok(m_settings);
    });
    m_api.route("GET", "/api/settings/background/*", [this](const RecordedRequest& request) {
        // Only the current name is served. After a second upload the first picture's name no
        // longer matches the setting and answers 404, though m_background holds data.
        if (m_background.isEmpty() || m_settings.value("background").toString() != lastSegment(request))
            return failure(404, QStringLiteral("There is no such picture."));
        FakeReply picture;
        picture.body = m_background;
        // The type is worked out from the picture's bytes, because the upload's own Content-Type
        // header is not kept.
        picture.headers.append(
            {QByteArray("Content-Type"), QMimeDatabase().mimeTypeForData(m_background).name().toUtf8()});
        return picture;
    });

    // Secrets.
    m_secrets.insert("GITHUB_TOKEN", QJsonObject{{"name", "GITHUB_TOKEN"},
                                                 {"description", "Read access to the demo repositories"},
                                                 {"updatedAt", daysAgo(12)}});
    // This sample has the "savedBy" and "shared" keys that the first one lacks, so both shapes of
    // record appear in the list.
    m_secrets.insert("STAGING_DB_URL", QJsonObject{{"name", "STAGING_DB_URL"},
                                                   {"description", "The staging database, for Kit's migrations"},
                                                   {"savedBy", "Kit"},
                                                   {"shared", true},
                                                   {"updatedAt", daysAgo(2)}});
    m_api.route("GET", "/api/secrets", [this](const RecordedRequest&) {
        QJsonArray list;
        // as_const keeps the loop from detaching the shared Qt container, which would copy it just
        // to read it.
        for (const QJsonObject& secret : std::as_const(m_secrets))
            list.append(secret);
        return ok({{"secrets", list}});
    });
    m_api.route("PUT", "/api/secrets/*", [this](const RecordedRequest& request) {
        const QString name = lastSegment(request);
        const QJsonObject body = bodyOf(request);
        // The value is checked and then dropped: the record built below has no field for it, so
        // the list route has no value to give back.
        if (body.value("value").toString().isEmpty())
            return failure(400, QStringLiteral("A secret needs a value."));
        // The record is built afresh. Of the old one only the description is carried over, and
        // only when the request does not mention it; an empty description that is sent replaces
        // the old text.
        QJsonObject secret{{"name", name}, {"updatedAt", now()}};
        if (body.contains("description"))
            secret.insert("description", body.value("description"));
        else if (m_secrets.contains(name) && m_secrets.value(name).contains("description"))
            secret.insert("description", m_secrets.value(name).value("description"));
        m_secrets.insert(name, secret);
        return ok({{"secret", secret}});
    });
    m_api.route("DELETE", "/api/secrets/*", [this](const RecordedRequest& request) {
        if (m_secrets.remove(lastSegment(request)) == 0)
            return failure(404, QStringLiteral("There is no such secret."));
        return ok();
    });

    // Storage and usage.
    m_api.route("GET", "/api/storage", [this](const RecordedRequest&) { return ok(storageReport()); });
    // The reply still includes a fresh storage report, so the client can redraw its figures
    // without a second request.
    m_api.route("POST", "/api/storage/prune", [this](const RecordedRequest&) {
        // Nothing in the demo is old enough to go.
        return ok({{"removed", QJsonObject{{"count", 0}, {"bytes", 0}}}, {"storage", storageReport()}});
    });
    m_api.route("GET", "/api/usage", [this](const RecordedRequest&) { return ok(usageReport()); });

    // Health, push, network and the server's updates.
    const QJsonObject health{{"devices", QJsonArray{}}, {"types", QJsonArray{}}};
    // Reading and deleting share one empty reply, since no health data is ever held here.
    m_api.route("GET", "/api/health", ok(health));
    m_api.route("DELETE", "/api/health", ok(health));

    m_push = QJsonObject{{"previews", false}, {"devices", QJsonArray{}}};
    m_api.route("GET", "/api/push", [this](const RecordedRequest&) { return ok(m_push); });
    m_api.route("PATCH", "/api/push", [this](const RecordedRequest& request) {
        // A missing "previews", or one that is not a boolean, counts as false.
        m_push.insert("previews", bodyOf(request).value("previews").toBool());
        return ok(m_push);
    });
    m_api.route("PUT", "/api/push/key", [this](const RecordedRequest& request) {
        const QJsonObject body = bodyOf(request);
        // The key must be present, but only its id and team are recorded. Every later push reply
        // therefore shows which key is set without containing it.
        if (body.value("keyId").toString().isEmpty() || body.value("key").toString().isEmpty())
            return failure(400, QStringLiteral("The key and its id are needed."));
        m_push.insert("key", QJsonObject{{"keyId", body.value("keyId")}, {"teamId", body.value("teamId")}});
        return ok(m_push);
    });
    m_api.route("DELETE", "/api/push/key", [this](const RecordedRequest&) {
        m_push.remove("key");
        return ok(m_push);
    });
    // The device list starts empty and no route here adds to it, so removing a device just returns
    // the unchanged status. The test route below reports no results for the same reason.
    m_api.route("DELETE", "/api/push/devices/*", [this](const RecordedRequest&) { return ok(m_push); });
    m_api.route("POST", "/api/push/test", [this](const RecordedRequest&) {
        return ok({{"results", QJsonArray{}}, {"status", m_push}});
    });

    m_network = QJsonObject{{"fixed", false}};
    m_api.route("GET", "/api/network", [this](const RecordedRequest&) { return ok(m_network); });
    m_api.route("PUT", "/api/network", [this](const RecordedRequest& request) {
        const QJsonObject body = bodyOf(request);
        // Each PUT describes both addresses. One that is missing counts as empty and is removed,
        // so sending only "publicUrl" also clears "workspacePublicUrl". The "fixed" flag is not
        // touched.
        for (const char* key : {"publicUrl", "workspacePublicUrl"}) {
            const QString address = body.value(QLatin1String(key)).toString();
            if (address.isEmpty())
                m_network.remove(QLatin1String(key));
            else
                m_network.insert(QLatin1String(key), address);
        }
        return ok(m_network);
    });

    // Current and latest are the same constant, so "available" is false on every channel. The
    // channel is read at request time and follows an earlier change of settings.
    m_api.route("POST", "/api/updates/check", [this](const RecordedRequest&) {
        return ok({{"current", kVersion},
                   {"channel", m_settings.value("updateChannel").toString(QStringLiteral("stable"))},
                   {"latest", kVersion},
                   {"available", false},
                   {"checkedAt", now()}});
    });

    // The Workspace.
    m_api.route("GET", "/api/workspace/history", ok({{"commits", commits()}}));
    m_api.route("GET", "/api/workspace/versions/*",
                [](const RecordedRequest& request) { return ok({{"diff", diffOf(lastSegment(request))}}); });
    m_api.route("POST", "/api/workspace/restore", ok());
    m_api.route("GET", "/api/workspace/logs",
                [](const RecordedRequest&) {
                    return ok({{"backend", QJsonObject{{"state", "none"}}},
                               {"logs", QJsonArray{"Serving the Workspace page from the demo server.",
                                                   "GET / 200"}},
                               {"pageErrors", QJsonArray{}}});
                });
    m_api.route("POST", "/api/workspace/looks/*", ok());

    // Files on the server's machine: the demo has none.
    m_api.route("POST", "/api/files/check", ok({{"files", QJsonObject{}}}));
    // The paths are returned as "checked" so the client can tell that they were looked at and
    // turned down, not skipped.
    m_api.route("POST", "/api/files/previewable", [](const RecordedRequest& request) {
        return ok({{"checked", bodyOf(request).value("paths").toArray()}, {"previewable", QJsonArray{}}});
    });
    m_api.route("POST", "/api/files/open", ok());
    m_api.route("POST", "/api/files/reveal", ok());
    m_api.route("GET", "/api/files/image", failure(404, QStringLiteral("There is no such file.")));

    // Files sent with messages.
    m_api.route("GET", "/api/attachments/*", [this](const RecordedRequest& request) {
        // The id is the one upload() returned. The type is also the one given then; unlike the
        // background picture's, it is not worked out from the data.
        const auto upload = m_uploads.constFind(lastSegment(request));
        if (upload == m_uploads.cend())
            return failure(404, QStringLiteral("There is no such file."));
        FakeReply file;
        file.body = upload->data;
        file.headers.append({QByteArray("Content-Type"), upload->type.toUtf8()});
        return file;
    });
    m_api.route("DELETE", "/api/attachments/*", [this](const RecordedRequest& request) {
        if (m_uploads.remove(lastSegment(request)) == 0)
            return failure(404, QStringLiteral("There is no such file."));
        return ok();
    });

    // Creating an agent also registers that agent's routes while the server runs, so its paths
    // answer as soon as this reply is out.
    m_api.route("POST", "/api/agents", [this](const RecordedRequest& request) { return createAgent(request); });
}

// Registers the routes under one agent's path. The lambdas capture the id, not the agent, and look
// it up at each request. After deleteAgent they answer 404, and they work again if a new agent
// takes the same id.
void DemoServer::routeAgentSettings(const QString& agentId)
{
    const QByteArray base = "/api/agents/" + agentId.toUtf8();
    // known() has to run before m_agents[agentId] in the handlers below: on a Qt map the index
    // operator inserts an empty entry for a missing key, which would bring a deleted agent back as
    // a blank one.
    auto known = [this, agentId] { return m_agents.contains(agentId); };
    const FakeReply unknown = failure(404, QStringLiteral("There is no such agent."));

    m_api.route("PATCH", base,
                [this, agentId](const RecordedRequest& request) { return updateAgent(agentId, request); });
    m_api.route("DELETE", base, [this, agentId](const RecordedRequest&) { return deleteAgent(agentId); });
    m_api.route("PUT", base + "/look", [this, agentId, known, unknown](const RecordedRequest& request) {
        if (!known())
            return unknown;
        QJsonObject& agent = m_agents[agentId];
        // This is a copy, so the changed config has to be put back into the agent before the push.
        QJsonObject config = agent.value("config").toObject();
        const QString access = bodyOf(request).value("access").toString();
        // Health access includes Workspace access: "health" sets both flags, "workspace" sets
        // "look" alone, and any other value, or none, clears both.
        config.insert("look", access == u"workspace" || access == u"health");
        config.insert("lookHealth", access == u"health");
        agent.insert("config", config);
        push("agent.upsert", agent);
        return ok(agent);
    });
    m_api.route("GET", base + "/models", [this, agentId, known, unknown](const RecordedRequest&) {
        if (!known())
            return unknown;
        const QJsonObject& agent = m_agents[agentId];
        return ok(checkOf(agent.value("kind").toString(), agent.value("config").toObject()));
    });
    m_api.route("GET", base + "/runtime", [this, agentId, known, unknown](const RecordedRequest&) {
        if (!known())
            return unknown;
        const std::optional<QJsonObject> runtime = runtimeOf(m_agents[agentId].value("kind").toString());
        // An agent without a program gets a plain success with no "runtime" key, which sets it
        // apart from the 404 for an unknown agent.
        return runtime ? ok({{"runtime", *runtime}}) : ok();
    });
    m_api.route("POST", base + "/runtime/update", [this, agentId, known, unknown](const RecordedRequest&) {
        if (!known())
            return unknown;
        QJsonObject reply{{"ok", true}, {"output", "Already up to date."}};
        if (const std::optional<QJsonObject> runtime = runtimeOf(m_agents[agentId].value("kind").toString()))
            reply.insert("runtime", *runtime);
        return ok(reply);
    });
    m_api.route("POST", base + "/attachments",
                [this, agentId](const RecordedRequest& request) { return upload(agentId, request); });
}

void DemoServer::routeMessageActions()
{
    // "/api/messages/<id>/<action>"; a prompt's answer has a route of its own.
    m_api.route("POST", "/api/messages/*", [this](const RecordedRequest& request) {
        // The leading slash gives an empty first piece: "/api/messages/m1/cancel" splits into "",
        // "api", "messages", "m1" and "cancel". That makes five, with the id at 3 and the action
        // at 4.
        const QList<QByteArray> segments = request.path().split('/');
        if (segments.size() != 5)
            return failure(404, QStringLiteral("That message is gone."));
        const QString messageId = QUrl::fromPercentEncoding(segments.at(3));
        const QByteArray action = segments.at(4);
        QString agentId;
        QJsonObject* message = nullptr;
        // The path does not name the agent, so each chat is searched in turn. The loop stops
        // before agentId is set again, which leaves it naming the chat that holds the message.
        for (auto it = m_chats.begin(); it != m_chats.end() && !message; ++it) {
            agentId = it.key();
            message = findMessage(agentId, messageId);
        }
        if (!message)
            return failure(404, QStringLiteral("That message is gone."));
        if (action == "cancel") {
            // The demo answers at once, so there is never a queue to take a
            // message back from: the message just goes.
            const QJsonObject taken = *message;
            // `taken` is a copy because the removal can leave `message` pointing at memory that is
            // gone or holds another message, and the reply still needs the content.
            m_chats[agentId].removeIf([&](const QJsonObject& m) { return m.value("id") == taken.value("id"); });
            push("message.remove", {{"id", messageId}, {"agentId", agentId}});
            return ok({{"message", taken}});
        }
        // These actions are accepted for any message that exists, and nothing in the chat changes.
        if (action == "send-now" || action == "resend" || action == "retry")
            return ok();
        return failure(404, QStringLiteral("That message is gone."));
    });
}

// Builds an agent from a name and a kind, stores it, registers its routes, announces it and
// replies with the agent and its first check. The kind is not limited to known ones, since checkOf
// answers for any.
FakeReply DemoServer::createAgent(const RecordedRequest& request)
{
    const QJsonObject body = bodyOf(request);
    const QString name = body.value("name").toString().trimmed();
    const QString kind = body.value("kind").toString();
    if (name.isEmpty() || kind.isEmpty())
        return failure(400, QStringLiteral("An agent needs a name and a kind."));
    QString id = name.toLower();
    // Each run of other characters becomes one dash, so "Cache Bot 2" turns into "cache-bot-2" and
    // the id can stand in a path without escaping.
    id.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    // A name with no usable character, such as "!!!", shrinks to a single dash and takes the plain
    // id "agent" instead.
    if (id.isEmpty() || id == u"-")
        id = QStringLiteral("agent");
    const QString stem = id;
    // Numbers are added to the stem, not to the last try, so a third "Kit" becomes "kit-3" and not
    // "kit-2-3". The id "order" is passed over even when free, which keeps an agent's routes from
    // landing on "/api/agents/order"; an agent named "Order" gets "order-2".
    for (int n = 2; m_agents.contains(id) || id == u"order"; ++n)
        id = stem + u'-' + QString::number(n);
    const QJsonObject config = keptConfig(body.value("config").toObject(), {});
    // The colour is picked by the number of agents before this one is added, wrapping at the end
    // of the list: with six agents already there, 6 % 6 is 0 and the first colour comes round
    // again.
    const QJsonObject agent{
        {"id", id},
        {"name", name},
        {"kind", kind},
        {"config", config},
        {"color", kColors.at(m_agents.size() % kColors.size())},
        {"busy", false},
        {"state", "idle"},
        {"runsOn", QJsonObject{}},
        {"createdAt", now()},
    };
    m_agents.insert(id, agent);
    m_order.append(id);
    m_chats.insert(id, {});
    routeAgent(id);
    // The agent is announced before the order that names it, so a client handling events in turn
    // already knows the id when the order arrives.
    push("agent.upsert", agent);
    push("agents.order", {{"ids", QJsonArray::fromStringList(m_order)}});
    return ok({{"agent", agent}, {"check", checkOf(kind, config)}});
}

// Changes the name and config only; the id, kind and colour stay, so a renamed agent keeps its
// paths and chat. The whole agent is pushed and returned even when nothing in the request applied.
FakeReply DemoServer::updateAgent(const QString& agentId, const RecordedRequest& request)
{
    auto it = m_agents.find(agentId);
    if (it == m_agents.end())
        return failure(404, QStringLiteral("There is no such agent."));
    const QJsonObject body = bodyOf(request);
    const QString name = body.value("name").toString().trimmed();
    // A blank or missing name leaves the old one in place, so a request can carry the config
    // alone.
    if (!name.isEmpty())
        it->insert("name", name);
    // The sent config replaces the old one, so ordinary settings left out are dropped. The old
    // config is passed along so that keptConfig can save the key and look flags.
    if (body.value("config").isObject())
        it->insert("config", keptConfig(body.value("config").toObject(), it->value("config").toObject()));
    push("agent.upsert", *it);
    return ok(*it);
}

FakeReply DemoServer::deleteAgent(const QString& agentId)
{
    if (!m_agents.contains(agentId))
        return failure(404, QStringLiteral("There is no such agent."));
    // This runs while the agent's entries are still in place, before they are removed below.
    stop(agentId);
    m_agents.remove(agentId);
    m_chats.remove(agentId);
    m_waiting.remove(agentId);
    m_order.removeAll(agentId);
    push("agent.remove", {{"id", agentId}});
    // The id has already left m_order, so first() is the first remaining agent and cannot be the
    // deleted one. The empty check matters because first() must not be called on an empty list.
    if (m_lead == agentId && !m_order.isEmpty()) {
        m_lead = m_order.first();
        push("lead", {{"leadAgentId", m_lead}});
    }
    return ok();
}

// Reads a multipart body that holds one file, keeps its bytes in m_uploads under a new id and
// returns the description a message can refer to. The size is that of the file alone, without the
// part's headers and boundary.
FakeReply DemoServer::upload(const QString& agentId, const RecordedRequest& request)
{
    if (!m_agents.contains(agentId))
        return failure(404, QStringLiteral("There is no such agent."));
    // One part: its headers, a blank line, the file, and the closing boundary.
    const QByteArray& body = request.body;
    const qsizetype headEnd = body.indexOf("\r\n\r\n");
    // The search runs from the end, so a file that itself contains a line starting with two dashes
    // is not cut short there.
    const qsizetype close = body.lastIndexOf("\r\n--");
    if (headEnd < 0 || close < headEnd)
        return failure(400, QStringLiteral("The upload could not be read."));
    const QByteArray head = body.left(headEnd);
    QString name = QStringLiteral("file");
    // The 10 is the length of the text searched for, from "filename" to its opening quote. Without
    // a file name the upload is still accepted and called "file".
    if (const qsizetype at = head.indexOf("filename=\""); at >= 0) {
        const qsizetype start = at + 10;
        name = QString::fromUtf8(head.mid(start, head.indexOf('"', start) - start));
    }
    QString type = QStringLiteral("application/octet-stream");
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    // The header name is compared in lower case, but the value is taken from the original line and
    // keeps its case.
    for (const QByteArray& line : head.split('\n')) {
        if (line.trimmed().toLower().startsWith("content-type:"))
            type = QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
    }
    // The 4 is the length of the blank-line marker. With headEnd at 120 and close at 200, the file
    // starts at 124 and is 76 bytes long; the line break before the boundary is not part of it.
    const QByteArray data = body.mid(headEnd + 4, close - headEnd - 4);
    // Background pictures draw on the same counter, so the numbers here can have gaps but do not
    // repeat.
    const QString id = QStringLiteral("att-upload-%1").arg(++m_lastUpload);
    m_uploads.insert(id, Upload{agentId, type, data});
    return ok({{"attachment", QJsonObject{{"id", id}, {"name", name}, {"type", type}, {"size", data.size()}}}});
}

// Applies the sent keys one by one and leaves the rest of the settings alone. Most values are
// stored as they come, but "panes" is merged and "shortcuts" replaced. "background" is ignored,
// because it must match the picture held in m_background and has its own routes.
FakeReply DemoServer::changeSettings(const RecordedRequest& request)
{
    const QJsonObject body = bodyOf(request);
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (it.key() == u"panes") {
            // Only the panes named change.
            QJsonObject panes = m_settings.value("panes").toObject();
            const QJsonObject changed = it.value().toObject();
            for (auto pane = changed.begin(); pane != changed.end(); ++pane)
                panes.insert(pane.key(), pane.value());
            m_settings.insert("panes", panes);
        } else if (it.key() == u"shortcuts") {
            // The whole map; a shortcut sent as null goes back to its default.
            QJsonObject shortcuts;
            // Starting from an empty map means a shortcut that is not sent is dropped just like
            // one sent as null.
            const QJsonObject sent = it.value().toObject();
            for (auto s = sent.begin(); s != sent.end(); ++s) {
                if (!s.value().isNull())
                    shortcuts.insert(s.key(), s.value());
            }
            m_settings.insert("shortcuts", shortcuts);
        } else if (it.key() != u"background") {
            m_settings.insert(it.key(), it.value());
        }
    }
    push("settings", m_settings);
    return ok(m_settings);
}

// Works the figures out afresh from the chats and uploads at each call, so they follow every
// message and upload. The database, Workspace and history sizes include fixed amounts that stand
// for what the demo does not store.
QJsonObject DemoServer::storageReport() const
{
    QJsonArray chats;
    qint64 database = 96 * 1024;
    qint64 fileCount = 0;
    qint64 fileBytes = 0;
    for (const QString& agentId : m_order) {
        const QList<QJsonObject> messages = m_chats.value(agentId);
        qint64 bytes = 0;
        // A message counts as the length of its compact JSON, close to what storing it as text
        // would take.
        for (const QJsonObject& message : messages)
            bytes += compact(message).size();
        qint64 files = 0;
        qint64 filesBytes = 0;
        for (const Upload& upload : m_uploads) {
            if (upload.agentId == agentId) {
                ++files;
                filesBytes += upload.data.size();
            }
        }
        // This picture is not in m_uploads, so the loop above misses it and it is added by hand.
        if (agentId == u"ada") { // the chart in Ada's chat
            ++files;
            filesBytes += picturePng().size();
        }
        // Message bytes go to the database total and file bytes to the files total, while the
        // chat's own "bytes" below holds both. Adding the chats' figures to the files total would
        // count the files twice.
        database += bytes;
        fileCount += files;
        fileBytes += filesBytes;
        chats.append(QJsonObject{
            {"agentId", agentId}, {"messages", messages.size()}, {"files", files}, {"bytes", bytes + filesBytes}});
    }
    const qint64 workspace = 18 * 1024;
    const qint64 history = 42 * 1024;
    // The parts in "breakdown" add up to its total. With 1,000 bytes of messages and no files that
    // is 98,304 + 1,000 + 18,432 + 43,008 = 160,744. The free space is computed as qint64 because
    // 182 GiB does not fit in an int.
    return QJsonObject{
        {"database", database},
        {"files", QJsonObject{{"count", fileCount}, {"bytes", fileBytes}}},
        {"chats", chats},
        {"removable", QJsonObject{{"count", 0}, {"bytes", 0}}},
        {"breakdown",
         QJsonObject{
             {"bytes", QJsonObject{{"chats", database},
                                   {"attachments", fileBytes},
                                   {"workspace", workspace},
                                   {"history", history}}},
             {"total", database + fileBytes + workspace + history},
             {"free", qint64(182) * 1024 * 1024 * 1024},
             {"database", "ostrel.db"},
         }},
    };
}

QJsonObject DemoServer::usageReport() const
{
    // The reset is given in seconds from now and the window's length in minutes: 300 is five hours
    // and 7 * 1440 is a week. Resets are worked out at each request, so they stay ahead however
    // long the server runs.
    auto window = [](const char* id, const char* label, double used, qint64 resetsIn, double minutes) {
        return QJsonObject{
            {"id", id}, {"label", label}, {"usedPercent", used}, {"resetsAt", fromNow(resetsIn)}, {"minutes", minutes}};
    };
    // The samples differ on purpose in what a client must handle: one runtime has no "plan" key,
    // and its week stands at 96 percent, close to its limit.
    return QJsonObject{
        {"runtimes",
         QJsonArray{
             QJsonObject{{"runtime", "claude"},
                         {"name", "Claude Code"},
                         {"plan", "Pro"},
                         {"windows", QJsonArray{window("session", "Session", 34, 2 * 3600 + 20 * 60, 300),
                                                window("week", "Week", 61, 3 * 86400 + 5 * 3600, 7 * 1440)}},
                         {"checkedAt", now()}},
             QJsonObject{{"runtime", "codex"},
                         {"name", "Codex"},
                         {"windows", QJsonArray{window("session", "Session", 12, 4 * 3600, 300),
                                                window("week", "Week", 96, 86400 + 7 * 3600, 7 * 1440)}},
                         {"checkedAt", now()}},
         }},
    };
}

} // namespace ostrel::demo
