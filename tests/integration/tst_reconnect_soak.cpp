// A store against a server that keeps cutting its event stream while replies
// stream into several chats.
//
// The server here keeps its own chats and answers the state and chat pages
// from them as they are at that moment. It streams new messages, deltas,
// activity, finished replies, removals and cleared chats, while the stream is
// cut between events, in the middle of a line, closed cleanly, or cut while
// the refresh after an opening is in flight; some refresh requests fail.
// Meanwhile the user switches chats.
//
// Every so often the faults stop and the store settles: once a sentinel
// message has reached the selected chat, every chat the store holds as fresh
// must equal the server's, message for message, in sequence order. At the end
// every chat is opened and compared, and nothing but the stream is left in
// flight.
//
// OSTREL_SOAK_SECONDS sets how long it runs (20 s by default; beyond 300 s
// raise QTEST_FUNCTION_TIMEOUT too); OSTREL_SOAK_SEED repeats a run's random
// choices (its seed is printed).

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include "model/Message.h"
#include "store/MessageListModel.h"
#include "support/FakeServer.h"
#include "support/StoreKit.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

const QStringList kAgents{QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3")};

// Streamed text with what tends to break readers: line breaks (which become
// separate data lines when the JSON is written indented), quotes, escapes,
// characters outside ASCII and a surrogate pair.
const QStringList kPieces{QStringLiteral("lorem "), QStringLiteral("a"), QStringLiteral("é"),
                          QStringLiteral("😀"), QStringLiteral("\n"), QStringLiteral("two\nlines"),
                          QStringLiteral("\"q\""), QStringLiteral("\\"), QStringLiteral("  "),
                          QStringLiteral("data: x\n\n")};

// Pages hold fewer messages than a chat may have, so chats load in pages.
constexpr qsizetype kPageSize = 40;

struct ServerChat {
    QList<Message> messages; // in seq order
    qint64 nextSeq = 1;
    std::optional<QString> streaming; // the reply being written
};

class SoakServer {
public:
    explicit SoakServer(QRandomGenerator& random) : m_random(random)
    {
        for (const QString& id : kAgents)
            m_chats.insert(id, ServerChat{});
        http.route("GET", "/api/events", FakeReply::eventStream());
        http.route("GET", "/api/state", [this](const RecordedRequest&) { return refreshReply(stateBody()); });
        for (const QString& id : kAgents) {
            http.route("GET", "/api/agents/" + id.toUtf8() + "/messages",
                       [this, id](const RecordedRequest& request) { return refreshReply(pageBody(id, request)); });
        }
        http.route("GET", "/api/health", FakeReply::json(200, R"({"devices":[],"types":[]})"));
        http.route("GET", "/api/push", FakeReply::json(200, R"({"previews":true,"devices":[]})"));
    }

    FakeServer http;
    bool faults = false;
    int cuts = 0;
    int events = 0;

    QList<Message> messages(const QString& agentId) const { return m_chats.value(agentId).messages; }

    // One change to a random chat, sent as its event.
    void step()
    {
        const QString agentId = kAgents.at(m_random.bounded(int(kAgents.size())));
        ServerChat& chat = m_chats[agentId];
        const int roll = m_random.bounded(100);
        if (chat.streaming) {
            Message& reply = *find(chat, *chat.streaming);
            if (roll < 60) {
                const QString piece = kPieces.at(m_random.bounded(int(kPieces.size())));
                reply.text += piece;
                send("message.delta", {{"id", reply.id}, {"agentId", agentId}, {"delta", piece}});
            } else if (roll < 72) {
                Activity activity;
                activity.label = QStringLiteral("Reading");
                activity.detail = QStringLiteral("file %1").arg(reply.activity.size());
                reply.activity.append(activity);
                send("message.activity", {{"id", reply.id}, {"agentId", agentId}, {"activity", activity.toJson()}});
            } else if (roll < 90) {
                reply.status = MessageStatus::done;
                chat.streaming.reset();
                send(roll < 81 ? "message.upsert" : "message.changed", reply.toJson());
            } else {
                removeOne(agentId, chat);
            }
            return;
        }
        if (roll < 70 && chat.messages.size() < 60) {
            Message question = newMessage(agentId, chat, MessageRole::user, MessageStatus::done);
            question.text = QStringLiteral("question %1").arg(question.seq);
            chat.messages.append(question);
            send("message.upsert", question.toJson());
            Message reply = newMessage(agentId, chat, MessageRole::agent, MessageStatus::streaming);
            chat.streaming = reply.id;
            chat.messages.append(reply);
            send("message.upsert", reply.toJson());
        } else if (roll < 97) {
            removeOne(agentId, chat);
        } else {
            chat.messages.clear();
            chat.streaming.reset();
            send("chat.cleared", {{"agentId", agentId}});
        }
    }

    // A finished user message in the chat: the barrier a settled store must reach.
    QString sendSentinel(const QString& agentId)
    {
        ServerChat& chat = m_chats[agentId];
        Message sentinel = newMessage(agentId, chat, MessageRole::user, MessageStatus::done);
        sentinel.text = QStringLiteral("sentinel");
        chat.messages.append(sentinel);
        send("message.upsert", sentinel.toJson());
        return sentinel.id;
    }

    // One of the ways a connection breaks.
    void cut()
    {
        ++cuts;
        switch (m_random.bounded(4)) {
        case 0: http.dropStreams(); break;
        case 1: http.closeStreams(); break;
        case 2: m_cutInsideNextFrame = true; break;
        case 3: m_cutDuringRefresh = true; break;
        }
    }

private:
    static Message* find(ServerChat& chat, const QString& id)
    {
        for (Message& m : chat.messages) {
            if (m.id == id)
                return &m;
        }
        return nullptr;
    }

    Message newMessage(const QString& agentId, ServerChat& chat, MessageRole role, MessageStatus status)
    {
        Message m;
        m.seq = chat.nextSeq++;
        m.id = QStringLiteral("%1-%2").arg(agentId).arg(m.seq);
        m.agentId = agentId;
        m.role = role;
        m.status = status;
        m.createdAt = QStringLiteral("2024-05-01T10:00:00Z");
        return m;
    }

    void removeOne(const QString& agentId, ServerChat& chat)
    {
        if (chat.messages.isEmpty())
            return;
        const Message gone = chat.messages.takeAt(m_random.bounded(int(chat.messages.size())));
        if (chat.streaming == gone.id)
            chat.streaming.reset();
        send("message.remove", {{"id", gone.id}, {"agentId", agentId}});
    }

    void send(const QByteArray& name, const QJsonObject& payload)
    {
        ++events;
        const bool indented = m_random.bounded(4) == 0;
        QByteArray frame = "event: " + name + "\nid: " + QByteArray::number(++m_lastEvent) + "\n";
        const QByteArray data = QJsonDocument(payload).toJson(indented ? QJsonDocument::Indented
                                                                       : QJsonDocument::Compact);
        for (const QByteArray& line : data.trimmed().split('\n'))
            frame += "data: " + line + "\n";
        frame += "\n";
        if (m_cutInsideNextFrame) {
            m_cutInsideNextFrame = false;
            http.pushRaw(frame.left(1 + m_random.bounded(int(frame.size()) - 1)));
            http.dropStreams();
            return;
        }
        // In up to three writes, so the reader meets pieces of lines.
        qsizetype at = 0;
        while (at < frame.size()) {
            const qsizetype n = m_random.bounded(2) ? frame.size() - at : 1 + m_random.bounded(int(frame.size() - at));
            http.pushRaw(frame.mid(at, n));
            at += n;
        }
    }

    // A refresh answer, delayed or failed now and then while faults are on;
    // sometimes the stream is cut while it is on its way.
    FakeReply refreshReply(QByteArray body)
    {
        FakeReply reply = FakeReply::json(200, std::move(body));
        if (!faults)
            return reply;
        const int roll = m_random.bounded(100);
        if (roll < 4)
            return FakeReply::drop();
        if (m_cutDuringRefresh) {
            m_cutDuringRefresh = false;
            QTimer::singleShot(m_random.bounded(30), &http, [this] {
                if (faults)
                    http.dropStreams();
            });
            return reply.withDelay(30ms);
        }
        if (roll < 30)
            return reply.withDelay(std::chrono::milliseconds(m_random.bounded(60)));
        return reply;
    }

    QByteArray stateBody() const { return bytes(stateJson(kAgents, kAgents.first())); }

    // The newest page, the page before a message, or everything from a
    // message on; `more` tells whether older messages exist before it.
    QByteArray pageBody(const QString& agentId, const RecordedRequest& request) const
    {
        const QList<Message> all = m_chats.value(agentId).messages;
        const QByteArray query = request.target.mid(request.path().size());
        qsizetype from = 0;
        qsizetype to = all.size();
        if (query.startsWith("?since=")) {
            const qint64 since = query.mid(7).toLongLong();
            while (from < to && all.at(from).seq < since)
                ++from;
        } else {
            if (query.startsWith("?before=")) {
                const qint64 before = query.mid(8).toLongLong();
                while (to > 0 && all.at(to - 1).seq >= before)
                    --to;
            }
            from = std::max<qsizetype>(0, to - kPageSize);
        }
        QJsonArray list;
        for (qsizetype i = from; i < to; ++i)
            list.append(all.at(i).toJson());
        return bytes(QJsonObject{{"messages", list}, {"more", from > 0}, {"event", m_lastEvent}});
    }

    QRandomGenerator& m_random;
    QHash<QString, ServerChat> m_chats;
    qint64 m_lastEvent = 0;
    bool m_cutInsideNextFrame = false;
    bool m_cutDuringRefresh = false;
};

QString difference(const QList<Message>& held, const QList<Message>& server)
{
    for (qsizetype i = 0; i < std::max(held.size(), server.size()); ++i) {
        const Message a = held.value(i);
        const Message b = server.value(i);
        if (!(a == b)) {
            return QStringLiteral("row %1 of %2 (server has %3): held %4 seq %5 \"%6\", server %7 seq %8 \"%9\"")
                .arg(i)
                .arg(held.size())
                .arg(server.size())
                .arg(a.id)
                .arg(a.seq)
                .arg(a.text.left(40), b.id)
                .arg(b.seq)
                .arg(b.text.left(40));
        }
    }
    return {};
}

QCoro::Task<> loadEarlier(OstrelStore* store, QString agentId)
{
    const std::optional<OstrelError> failure = co_await store->chats()->loadEarlier(agentId);
    if (failure)
        qWarning("loading earlier messages failed: %s", qPrintable(failure->message));
}

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

} // namespace

class TestReconnectSoak : public QObject {
    Q_OBJECT

private slots:
    void chatsMatchTheServerAfterEveryCut()
    {
        const auto seed = quint32(envInt("OSTREL_SOAK_SEED", int(QRandomGenerator::global()->generate() >> 1)));
        const int seconds = envInt("OSTREL_SOAK_SECONDS", 20);
        qInfo("soak: seed %u, %d s", seed, seconds);
        QRandomGenerator random(seed);

        SoakServer server(random);
        StoreRig rig(server.http.url());
        OstrelStore& store = *rig.store;

        // The reconnect waits on the store's scheduler; here it passes at once.
        QTimer reconnect;
        connect(&reconnect, &QTimer::timeout, [&] {
            if (rig.scheduler.pending() > 0)
                rig.scheduler.advance(2s);
        });
        reconnect.start(5ms);

        QTimer writer;
        connect(&writer, &QTimer::timeout, [&] {
            for (int i = 1 + random.bounded(3); i > 0; --i)
                server.step();
        });
        QTimer cutter;
        cutter.setSingleShot(true);
        connect(&cutter, &QTimer::timeout, [&] {
            server.cut();
            cutter.start(80 + random.bounded(320));
        });
        QTimer chooser;
        connect(&chooser, &QTimer::timeout,
                [&] { store.chats()->selectAgent(kAgents.at(random.bounded(int(kAgents.size())))); });

        auto chaos = [&](bool on) {
            server.faults = on;
            if (on) {
                writer.start(3);
                cutter.start(80 + random.bounded(320));
                chooser.start(100 + random.bounded(400));
            } else {
                writer.stop();
                cutter.stop();
                chooser.stop();
            }
        };

        // Connected, refreshed, the selected chat loaded and fresh, and a
        // sentinel sent after all that has reached it.
        auto settle = [&] {
            const bool quiet = QTest::qWaitFor(
                [&] {
                    if (store.status() != OstrelStore::Status::ready || server.http.openStreams() != 1)
                        return false;
                    const QString selected = store.chats()->selectedID().value_or(QString());
                    if (selected.isEmpty() || store.chats()->isLoading(selected))
                        return false;
                    if (!store.chats()->hasThread(selected) || store.chats()->isStale(selected)) {
                        store.chats()->selectAgent(selected);
                        return false;
                    }
                    return true;
                },
                20000);
            if (!quiet)
                return false;
            const QString selected = *store.chats()->selectedID();
            const QString sentinel = server.sendSentinel(selected);
            return QTest::qWaitFor([&] { return store.chats()->thread(selected)->lastRowOf(sentinel) >= 0; }, 20000);
        };

        // A thread that has older messages still on the server holds the
        // server's chat from its first message on.
        auto serverPart = [&](const QString& id, const QList<Message>& held) {
            QList<Message> messages = server.messages(id);
            if (store.chats()->olderOnServer().contains(id) && !held.isEmpty())
                messages.removeIf([&](const Message& m) { return m.seq < held.first().seq; });
            return messages;
        };
        auto compareFresh = [&](int& compared) {
            for (const QString& id : kAgents) {
                if (!store.chats()->hasThread(id) || store.chats()->isStale(id) || store.chats()->isLoading(id))
                    continue;
                const QList<Message> held = store.chats()->threadMessages(id);
                if (held.isEmpty() && store.chats()->olderOnServer().contains(id))
                    continue;
                const QString why = difference(held, serverPart(id, held));
                if (!why.isEmpty())
                    return QStringLiteral("chat %1: %2").arg(id, why);
                ++compared;
            }
            return QString();
        };

        store.start();
        QVERIFY(settle());

        QElapsedTimer clock;
        clock.start();
        int rounds = 0;
        int compared = 0;
        while (clock.elapsed() < seconds * 1000) {
            chaos(true);
            QTest::qWait(300 + random.bounded(1200));
            chaos(false);
            QVERIFY2(settle(), qPrintable(QStringLiteral("round %1 did not settle").arg(rounds)));
            const QString why = compareFresh(compared);
            QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("round %1, %2").arg(rounds).arg(why)));
            ++rounds;
        }

        // Every chat opened once more, paged back to its start and compared,
        // whatever its state.
        for (const QString& id : kAgents) {
            store.chats()->selectAgent(id);
            QTRY_VERIFY_WITH_TIMEOUT(store.chats()->hasThread(id) && !store.chats()->isStale(id) && !store.chats()->isLoading(id), 20000);
            for (int page = 0; store.chats()->olderOnServer().contains(id) && page < 10; ++page)
                QVERIFY(awaitDone(loadEarlier(&store, id)));
            const QString why = difference(store.chats()->threadMessages(id), server.messages(id));
            QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("chat %1 at the end: %2").arg(id, why)));
        }
        // Nothing is left in flight but the one event stream.
        auto inFlight = [&] {
            int n = 0;
            for (QNetworkReply* reply : store.client()->findChildren<QNetworkReply*>()) {
                if (!reply->isFinished() && reply->url().path() != QStringLiteral("/api/events"))
                    ++n;
            }
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(inFlight(), 0, 20000);
        QCOMPARE(server.http.openStreams(), 1);
        qInfo("soak: %d rounds, %d chats compared, %d events, %d cuts, %lld connections", rounds, compared,
              server.events, server.cuts, store.connection());
        QVERIFY(server.cuts > 0);
        store.stop();
    }
};

OSTREL_TEST_MAIN(TestReconnectSoak)
#include "tst_reconnect_soak.moc"
