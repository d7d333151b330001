/*
 * Plays a chat server out of in-memory hashes, with a timer that writes the replies. The
 * constructor seeds the chats and registers the routes, whose handlers read or change the shared
 * state and push numbered events for the changes. A prompt goes through answer() into the agent's
 * queue, startNextReply() turns it into an empty streaming message, tick() fills that message in,
 * and finishReply() closes it and takes up the next prompt. Each agent writes at most one reply at
 * a time, while several agents can write side by side on the one timer.
 */
#include "DemoServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include "DemoChats.h"
#include "DemoReplies.h"

namespace ostrel::demo {

using test::FakeReply;
using test::RecordedRequest;
using test::bodyOf;

namespace {

// The most messages one answer of messages() holds, except when the request gives "since".
constexpr int kPageSize = 50;
// A step stays the latest one for this many ticks before the next comes.
constexpr int kStepTicks = 8;

// The reply's text cut into pieces of a few words, spaces kept, so that
// joining them gives the text back.
QStringList piecesOf(const QString& text)
{
    QStringList out;
    QString piece;
    int words = 0;
    for (const QChar c : text) {
        piece += c;
        // Counts whitespace characters, and every second one closes a piece: "one two three"
        // becomes "one two " and "three". Since cuts fall only after whitespace, no surrogate pair
        // is split between two pieces.
        if (c.isSpace() && ++words == 2) {
            out.append(piece);
            piece.clear();
            words = 0;
        }
    }
    // The tail after the last cut. Empty text gives an empty list, which tick() copes with.
    if (!piece.isEmpty())
        out.append(piece);
    return out;
}

// Gives nullopt both for a missing key and for a value that is not a whole number, because
// toLongLong() fails on the empty string too. Callers therefore treat a malformed number as if it
// had not been sent.
std::optional<qint64> queryNumber(const RecordedRequest& request, const QString& key)
{
    const QUrlQuery query(QUrl(QString::fromUtf8(request.target)));
    bool ok = false;
    const qint64 value = query.queryItemValue(key).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

DemoServer::DemoServer(std::chrono::milliseconds pace, std::chrono::milliseconds keepAlive, QObject* parent)
    : QObject(parent)
{
    m_api.setKeepAlive(keepAlive);
    m_settings = QJsonObject{
        {"theme", "mono"}, {"showRunsOn", true}, {"workspaceUpdates", "automatic"}, {"cursorUsage", false}};
    m_ticker.setInterval(pace);
    connect(&m_ticker, &QTimer::timeout, this, &DemoServer::tick);
    // Fills the hashes and adds the routes that depend on seeded ids: one set per agent, one per
    // prompt, and the picture.
    seed();

    m_api.route("GET", "/api/state", [this](const RecordedRequest&) { return state(); });
    m_api.route("GET", "/api/events", FakeReply::eventStream());
    m_api.route("POST", "/api/presence", ok());
    // Unknown and repeated ids are dropped, and agents the request leaves out follow in their old
    // order, so no agent falls off the list. With a, b, c, d held, a request for c, x, c gives c,
    // a, b, d.
    m_api.route("POST", "/api/agents/order", [this](const RecordedRequest& request) {
        QStringList order;
        for (const QJsonValue& id : bodyOf(request).value("ids").toArray()) {
            if (m_agents.contains(id.toString()) && !order.contains(id.toString()))
                order.append(id.toString());
        }
        for (const QString& id : std::as_const(m_order)) {
            if (!order.contains(id))
                order.append(id);
        }
        m_order = order;
        push("agents.order", {{"ids", QJsonArray::fromStringList(m_order)}});
        return ok();
    });
    m_api.route("POST", "/api/lead", [this](const RecordedRequest& request) {
        const QString id = bodyOf(request).value("agentId").toString();
        if (!m_agents.contains(id))
            return failure(404, QStringLiteral("There is no such agent."));
        m_lead = id;
        push("lead", {{"leadAgentId", m_lead}});
        return ok();
    });

    // A fixed reply, built once here; requests for the page run no handler.
    FakeReply page;
    page.body = workspacePage();
    page.headers.append({QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")});
    m_workspace.route("GET", "/", page);

    routeServerData();
    routeMessageActions();
}

QUrl DemoServer::workspaceURL() const
{
    QUrl url = m_workspace.url();
    url.setPath(QStringLiteral("/"));
    return url;
}

void DemoServer::seed()
{
    // One starting time for all chats, so that the ages of the seeded messages agree with each
    // other.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (const SeedAgent& seed : seedAgents()) {
        const QString agentId = seed.record.value("id").toString();
        m_order.append(agentId);
        m_agents.insert(agentId, seed.record);
        if (m_lead.isEmpty())
            m_lead = agentId;
        QList<QJsonObject>& chat = m_chats[agentId];
        // A copy, because the fields are changed before storing. Messages go straight into the
        // chat without putMessage(), so seeding pushes no events.
        for (QJsonObject message : seed.messages) {
            // take() also removes the field, so clients never see it. A value of 90 puts createdAt
            // 5400 seconds before the start.
            const int minutesAgo = message.take("minutesAgo").toInt();
            // Ids and seqs come from counters shared by all agents and continued by newMessage().
            // An id is thus unique across chats, and within one chat seq rises but may have gaps.
            message.insert("id", QStringLiteral("m%1").arg(++m_lastId));
            message.insert("seq", ++m_lastSeq);
            message.insert("agentId", agentId);
            message.insert("createdAt", isoTime(start.addSecs(-60LL * minutesAgo)));
            // Must come after the id is set, since the prompt's route is built from it.
            for (const QJsonValue& part : message.value("parts").toArray()) {
                if (part.toObject().value("type").toString() == u"prompt")
                    routePrompt(agentId, message.value("id").toString(), part.toObject().value("id").toString());
            }
            chat.append(message);
        }
        routeAgent(agentId);
    }
    routePicture(kPictureId, picturePng());
}

void DemoServer::routeAgent(const QString& agentId)
{
    const QByteArray base = "/api/agents/" + agentId.toUtf8();
    m_api.route("GET", base + "/messages",
                [this, agentId](const RecordedRequest& request) { return messages(agentId, request); });
    m_api.route("GET", base + "/search",
                [this, agentId](const RecordedRequest& request) { return search(agentId, request); });
    m_api.route("POST", base + "/messages",
                [this, agentId](const RecordedRequest& request) { return send(agentId, request); });
    m_api.route("POST", base + "/stop", [this, agentId](const RecordedRequest&) { return stop(agentId); });
    m_api.route("POST", base + "/session",
                [this, agentId](const RecordedRequest& request) { return newSession(agentId, request); });
    m_api.route("POST", base + "/clear", [this, agentId](const RecordedRequest&) { return clear(agentId); });
    routeAgentSettings(agentId);
}

void DemoServer::routePrompt(const QString& agentId, const QString& messageId, const QString& promptId)
{
    // Captures ids rather than a pointer to the message: the chat may grow or be cleared before
    // the user answers, so answerPrompt() looks the message up again.
    m_api.route("POST", "/api/messages/" + messageId.toUtf8() + "/prompts/" + promptId.toUtf8(),
                [this, agentId, messageId, promptId](const RecordedRequest& request) {
                    return answerPrompt(agentId, messageId, promptId, request);
                });
}

void DemoServer::routePicture(const QString& attachmentId, const QByteArray& png)
{
    FakeReply picture;
    picture.body = png;
    picture.headers.append({QByteArray("Content-Type"), QByteArray("image/png")});
    m_api.route("GET", "/api/attachments/" + attachmentId.toUtf8(), picture);
}

FakeReply DemoServer::state() const
{
    QJsonArray agents;
    // Goes by m_order because m_agents is a hash and has no useful order of its own.
    for (const QString& id : m_order)
        agents.append(m_agents.value(id));
    return ok({
        {"agents", agents},
        {"leadAgentId", m_lead},
        {"settings", m_settings},
        {"version", kVersion},
        {"workspace", QJsonObject{{"url", workspaceURL().toString()}, {"backend", QJsonObject{{"state", "none"}}}}},
        {"installed", QJsonObject{{"claude", true}, {"codex", true}}},
    });
}

FakeReply DemoServer::messages(const QString& agentId, const RecordedRequest& request) const
{
    const QList<QJsonObject>& chat = m_chats.value(agentId);
    // Newest page by default; from a seq on when catching up; the page
    // before a seq when paging back.
    const std::optional<qint64> since = queryNumber(request, QStringLiteral("since"));
    const std::optional<qint64> before = queryNumber(request, QStringLiteral("before"));
    QList<QJsonObject> picked;
    for (const QJsonObject& message : chat) {
        const qint64 seq = message.value("seq").toInteger();
        // "since" includes the message with that seq and wins over "before", which leaves its own
        // out. With neither, the whole chat is picked and then cut down below.
        if (since ? seq >= *since : (!before || seq < *before))
            picked.append(message);
    }
    bool more = false;
    // Keeps the newest of the picked messages: 120 picked leaves the last 50 and sets "more",
    // while exactly 50 leaves it false. Catching up is not cut, so such a client gets everything
    // from its seq on in one answer.
    if (!since && picked.size() > kPageSize) {
        picked = picked.mid(picked.size() - kPageSize);
        more = true;
    }
    QJsonArray list;
    for (const QJsonObject& message : std::as_const(picked))
        list.append(message);
    // "event" is the number of the last event pushed so far, which places this snapshot in the
    // event stream.
    return ok({{"messages", list}, {"more", more}, {"event", m_lastEvent}});
}

FakeReply DemoServer::search(const QString& agentId, const RecordedRequest& request) const
{
    const QUrlQuery query(QUrl(QString::fromUtf8(request.target)));
    const QString text = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    QJsonArray matches;
    // Every string contains the empty one, so without this check an empty search would match the
    // whole chat.
    if (!text.trimmed().isEmpty()) {
        for (const QJsonObject& message : m_chats.value(agentId)) {
            if (message.value("text").toString().contains(text, Qt::CaseInsensitive))
                matches.append(QJsonObject{{"id", message.value("id")}, {"seq", message.value("seq")}});
        }
    }
    return ok({{"matches", matches}});
}

FakeReply DemoServer::send(const QString& agentId, const RecordedRequest& request)
{
    const QJsonObject body = bodyOf(request);
    const QString text = body.value("text").toString();
    QJsonObject message = newMessage(agentId, QStringLiteral("user"), text, QStringLiteral("done"));
    const QJsonObject quote = body.value("quote").toObject();
    // A request without a quote gives an empty id, for which findMessage() returns null. The
    // pointer is only good until putMessage() below appends to the same chat, so the quote is
    // copied out first.
    if (const QJsonObject* quoted = findMessage(agentId, quote.value("id").toString())) {
        // Text sent with the quote is taken as an excerpt; otherwise the whole text of the quoted
        // message is used.
        QJsonObject q{{"id", quoted->value("id")},
                      {"role", quoted->value("role")},
                      {"text", quote.contains("text") ? quote.value("text") : quoted->value("text")},
                      {"excerpt", quote.contains("text")}};
        if (quoted->contains("fromAgentId"))
            q.insert("fromAgentId", quoted->value("fromAgentId"));
        message.insert("quote", q);
    }
    // Stored before answer(), which may append the reply's message at once; this keeps the chat in
    // seq order, with the question ahead of its reply.
    putMessage(message);
    answer(agentId, text);
    // Returns as soon as the prompt is queued; the reply's text arrives later through events from
    // tick().
    return ok({{"message", message}});
}

FakeReply DemoServer::stop(const QString& agentId)
{
    // The queue has to go first: finishReply() ends in startNextReply(), which would otherwise
    // begin on the next waiting prompt instead of going idle.
    m_waiting.remove(agentId);
    if (m_writing.contains(agentId))
        finishReply(agentId, QStringLiteral("stopped"));
    return ok();
}

FakeReply DemoServer::newSession(const QString& agentId, const RecordedRequest& request)
{
    const bool notes = bodyOf(request).value("notes").toBool();
    const QString text = notes ? QStringLiteral("Notes from the last session: the demo went well. Nothing is "
                                                "left to do.")
                               : QString();
    // The mark is an ordinary message with its own role, so paging, search and events treat it
    // like the others. Earlier messages stay in the chat.
    const QJsonObject mark = newMessage(agentId, QStringLiteral("session"), text, QStringLiteral("done"));
    putMessage(mark);
    return ok({{"message", mark}});
}

FakeReply DemoServer::clear(const QString& agentId)
{
    // Ends the reply and empties the queue while the message still exists, so that nothing goes on
    // writing into the cleared chat.
    stop(agentId);
    m_chats[agentId].clear();
    push("chat.cleared", {{"agentId", agentId}});
    // Needed even after stop(): an open question in the old chat may have left the agent "asking",
    // and only now that the messages are gone does the check in setAgentState() come out as idle.
    setAgentState(agentId, false, QStringLiteral("idle"));
    return ok();
}

FakeReply DemoServer::answerPrompt(const QString& agentId, const QString& messageId, const QString& promptId,
                                   const RecordedRequest& request)
{
    QJsonObject* message = findMessage(agentId, messageId);
    if (!message)
        return failure(404, QStringLiteral("That message is gone."));
    QJsonArray parts = message->value("parts").toArray();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QJsonObject part = parts.at(i).toObject();
        if (part.value("id").toString() != promptId)
            continue;
        // A prompt leaves "open" once, whether answered or dismissed, so a second client answering
        // the same one gets 409 and starts no second reply.
        if (part.value("state").toString() != u"open")
            return failure(409, QStringLiteral("This question was already answered."));
        const QJsonObject body = bodyOf(request);
        QStringList picked;
        if (body.value("dismiss").toBool()) {
            part.insert("state", "dismissed");
        } else {
            const QJsonObject answers = body.value("answers").toObject();
            part.insert("state", "answered");
            part.insert("answers", answers);
            part.insert("answeredAt", now());
            // The labels of the picked options, and any typed text.
            for (const QJsonValue& question : part.value("questions").toArray()) {
                const QJsonObject answer = answers.value(question.toObject().value("id").toString()).toObject();
                const QJsonArray ids = answer.value("options").toArray();
                for (const QJsonValue& option : question.toObject().value("options").toArray()) {
                    // Walks the question's own options, so labels come out in the order shown
                    // rather than the order picked, and unknown option ids are ignored.
                    if (ids.contains(option.toObject().value("id")))
                        picked.append(option.toObject().value("label").toString());
                }
                if (!answer.value("text").toString().isEmpty())
                    picked.append(answer.value("text").toString());
            }
        }
        // QJsonArray and QJsonObject hold values, so the changed part has to be put back into the
        // array and the array into the message. This happens before answer(), which may append to
        // the chat and make the message pointer invalid.
        parts.replace(i, part);
        message->insert("parts", parts);
        push("message.part", {{"id", messageId}, {"agentId", agentId}, {"part", part}});
        // The picks become the next prompt, such as "Blue, Large". With none, as after a
        // dismissal, no reply follows, so the state is worked out anew to take the agent out of
        // "asking".
        if (!picked.isEmpty())
            answer(agentId, picked.join(QStringLiteral(", ")));
        else
            setAgentState(agentId, m_writing.contains(agentId), m_writing.contains(agentId) ? "working" : "idle");
        return ok({{"part", part}});
    }
    return failure(404, QStringLiteral("That question is gone."));
}

void DemoServer::answer(const QString& agentId, const QString& prompt)
{
    m_waiting[agentId].append(prompt);
    // If a reply is under way, finishReply() will get to this prompt later.
    if (!m_writing.contains(agentId))
        startNextReply(agentId);
}

void DemoServer::startNextReply(const QString& agentId)
{
    QStringList& waiting = m_waiting[agentId];
    // The end of the chain from finishReply(): with no prompt left the agent goes idle, or
    // "asking" if a question is still open.
    if (waiting.isEmpty()) {
        setAgentState(agentId, false, QStringLiteral("idle"));
        return;
    }
    const QString prompt = waiting.takeFirst();
    const QString name = m_agents.value(agentId).value("name").toString();
    QJsonObject message = newMessage(agentId, QStringLiteral("agent"), QString(), QStringLiteral("streaming"));
    // Clients get the empty message before any event that adds to it by id.
    putMessage(message);
    setAgentState(agentId, true, QStringLiteral("working"));

    Reply reply;
    reply.messageId = message.value("id").toString();
    for (const auto& [label, detail] : replySteps(prompt))
        reply.steps.append(QJsonObject{{"label", label}, {"detail", detail}});
    reply.pieces = piecesOf(replyText(name, prompt));
    // An entry in m_writing is what marks the agent as occupied for answer(), stop() and tick().
    m_writing.insert(agentId, reply);
    if (!m_ticker.isActive())
        m_ticker.start();
}

void DemoServer::tick()
{
    // Works on a copy of the keys because the loop removes entries, and finishReply() may insert
    // the agent's next reply.
    const QStringList writing = m_writing.keys();
    for (const QString& agentId : writing) {
        Reply& reply = m_writing[agentId];
        QJsonObject* message = findMessage(agentId, reply.messageId);
        if (!message) { // the chat was cleared meanwhile
            m_writing.remove(agentId);
            continue;
        }
        // With a pause of 8, a step shown on tick 1 is followed by the next step or the first
        // piece on tick 10.
        if (reply.pause > 0) {
            --reply.pause;
            continue;
        }
        if (reply.next < reply.steps.size()) {
            const QJsonObject step = reply.steps.at(reply.next++);
            QJsonArray activity = message->value("activity").toArray();
            activity.append(step);
            message->insert("activity", activity);
            push("message.activity", {{"id", reply.messageId}, {"agentId", agentId}, {"activity", step}});
            reply.pause = kStepTicks;
            continue;
        }
        // The counter runs on from the steps into the pieces: with 2 steps and 3 pieces, next
        // values 2, 3 and 4 give pieces 0, 1 and 2.
        const qsizetype at = reply.next++ - reply.steps.size();
        if (at < reply.pieces.size()) {
            const QString piece = reply.pieces.at(at);
            // The stored message grows along with the events, so a client that loads the chat
            // midway gets the text written so far.
            message->insert("text", message->value("text").toString() + piece);
            push("message.delta", {{"id", reply.messageId}, {"agentId", agentId}, {"delta", piece}});
        }
        // Finishes on the same tick as the last piece. A reply without pieces also ends here, at
        // position 0. After this call the reply reference must not be used, as its entry has been
        // taken out of the hash.
        if (at + 1 >= reply.pieces.size())
            finishReply(agentId, QStringLiteral("done"));
    }
    // startNextReply() starts the timer again when there is something to write.
    if (m_writing.isEmpty())
        m_ticker.stop();
}

void DemoServer::finishReply(const QString& agentId, const QString& status)
{
    // Taken out before startNextReply(), which may insert a new entry under the same agent. The
    // copy keeps the message id usable afterwards.
    const Reply reply = m_writing.take(agentId);
    if (QJsonObject* message = findMessage(agentId, reply.messageId)) {
        message->insert("status", status);
        // Sends the whole message with its final status; a stopped reply keeps the text it had
        // reached.
        putMessage(*message);
    }
    startNextReply(agentId);
}

void DemoServer::setAgentState(const QString& agentId, bool busy, const QString& state)
{
    auto it = m_agents.find(agentId);
    if (it == m_agents.end())
        return;
    QString shown = state;
    if (shown == u"idle") {
        // An open question keeps the agent waiting for the user.
        for (const QJsonObject& message : m_chats.value(agentId)) {
            for (const QJsonValue& part : message.value("parts").toArray()) {
                if (part.toObject().value("type").toString() == u"prompt" && part.toObject().value("state").toString() == u"open")
                    shown = QStringLiteral("asking");
            }
        }
    }
    // Pushes only real changes, so callers may set the state freely without sending clients
    // needless events.
    if (it->value("busy").toBool() == busy && it->value("state").toString() == shown)
        return;
    it->insert("busy", busy);
    it->insert("state", shown);
    push("agent.upsert", *it);
}

QJsonObject DemoServer::newMessage(const QString& agentId, const QString& role, const QString& text,
                                   const QString& status)
{
    // Uses up an id and a seq but stores nothing; the caller completes the message and passes it
    // to putMessage().
    return QJsonObject{
        {"id", QStringLiteral("m%1").arg(++m_lastId)},
        {"seq", ++m_lastSeq},
        {"agentId", agentId},
        {"role", role},
        {"text", text},
        {"status", status},
        {"createdAt", now()},
    };
}

// Returns a pointer into the chat's list, or null for an unknown agent, an empty id or no match.
// Appending to the chat or clearing it makes the pointer invalid, so use it first or look it up
// again.
QJsonObject* DemoServer::findMessage(const QString& agentId, const QString& messageId)
{
    auto chat = m_chats.find(agentId);
    if (chat == m_chats.end() || messageId.isEmpty())
        return nullptr;
    for (QJsonObject& message : *chat) {
        if (message.value("id").toString() == messageId)
            return &message;
    }
    return nullptr;
}

void DemoServer::putMessage(const QJsonObject& message)
{
    const QString agentId = message.value("agentId").toString();
    // Replacing in place keeps the message's position; a new one goes to the end, which is in seq
    // order as long as messages are stored in the order newMessage() made them.
    if (QJsonObject* held = findMessage(agentId, message.value("id").toString()))
        *held = message;
    else
        m_chats[agentId].append(message);
    push("message.upsert", message);
}

void DemoServer::push(const QByteArray& name, const QJsonObject& data)
{
    // Numbers start at 1 and rise by one per event over all agents; messages() reports the latest.
    m_api.pushEvent(name, compact(data), ++m_lastEvent);
}

} // namespace ostrel::demo
