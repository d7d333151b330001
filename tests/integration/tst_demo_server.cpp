// The demo server, run as its own program, read with the app's client, event
// stream and store: what it starts with decodes and shows every kind of row,
// and a message sent to it is answered by a reply that streams in.

#include <QImage>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSet>
#include <QTest>

#include "api/OstrelClient.h"
#include "files/PictureDownload.h"
#include "model/ServerState.h"
#include "store/EventPayloads.h"
#include "support/Await.h"
#include "support/StoreKit.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

template <class T>
bool decodes(const ServerEvent& event)
{
    return json::decode<T>(event.data).ok();
}

const Message* lastOf(const MessageListModel* thread, MessageRole role)
{
    const QList<Message>& rows = thread->messages();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (it->role == role)
            return &*it;
    }
    return nullptr;
}

} // namespace

class TestDemoServer : public QObject {
    Q_OBJECT

    QProcess m_server;
    QUrl m_url;

private slots:
    void initTestCase()
    {
        // Quick pieces, so a reply takes a moment rather than seconds.
        m_server.start(QStringLiteral(OSTREL_DEMO_SERVER), {QStringLiteral("--pace"), QStringLiteral("5")});
        QVERIFY(m_server.waitForStarted());
        QVERIFY(m_server.waitForReadyRead(10000));
        m_url = QUrl(QString::fromUtf8(m_server.readLine().trimmed()));
        QCOMPARE(m_url.host(), QStringLiteral("127.0.0.1"));
    }

    void cleanupTestCase()
    {
        m_server.kill();
        m_server.waitForFinished();
    }

    void stateAndChatsDecode()
    {
        OstrelClient client(m_url);
        auto state = awaitTask(client.fetchState());
        QVERIFY(state && state->ok());
        const AppInfo& info = state->value();
        QCOMPARE(info.agents.size(), 4);
        QSet<AgentKind> kinds;
        for (const Agent& agent : info.agents)
            kinds.insert(agent.kind);
        QCOMPARE(kinds.size(), 4);
        QCOMPARE(info.leadAgentId.value_or(QString()), info.agents.first().id);

        // The Workspace's address answers with a page.
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> page(network.get(QNetworkRequest(QUrl(info.workspace.url))));
        QTRY_VERIFY(page->isFinished());
        QCOMPARE(page->error(), QNetworkReply::NoError);
        QVERIFY(page->header(QNetworkRequest::ContentTypeHeader).toString().startsWith(u"text/html"));

        // Every kind of row is somewhere in the chats.
        QSet<QString> seen;
        std::optional<FileAttachment> picture;
        for (const Agent& agent : info.agents) {
            auto chat = awaitTask(client.fetchMessages(agent.id, std::nullopt, std::nullopt));
            QVERIFY(chat && chat->ok());
            QVERIFY2(!chat->value().messages.isEmpty(), qPrintable(agent.id));
            for (const Message& m : chat->value().messages) {
                QCOMPARE(m.agentId, agent.id);
                if (m.role == MessageRole::session)
                    seen.insert("session mark");
                if (m.role == MessageRole::peer)
                    seen.insert("peer");
                if (!m.activity.isEmpty())
                    seen.insert("activity");
                if (m.text.contains(u"|---"))
                    seen.insert("table");
                if (m.text.contains(u"```"))
                    seen.insert("code");
                for (const PlacedPart& placed : m.parts) {
                    if (const auto* prompt = placed.part.as<PromptPart>()) {
                        if (prompt->state == PromptPart::State::open && !prompt->questions.isEmpty()
                            && prompt->questions.first().options.size() > 1)
                            seen.insert("prompt with choices");
                    } else if (const auto* media = placed.part.as<MediaPart>()) {
                        picture = media->file;
                    } else {
                        seen.insert(placed.part.type() == Part::Type::card ? "card" : "code part");
                    }
                }
            }
        }
        QCOMPARE(seen, (QSet<QString>{"session mark", "peer", "activity", "table", "code", "prompt with choices",
                                      "card", "code part"}));

        QVERIFY(picture);
        auto bytes = awaitTask(picturedownload::fetch(&network, m_url, {}, *client.attachmentURL(picture->id), true));
        QVERIFY(bytes && *bytes);
        QCOMPARE(QImage::fromData(**bytes).isNull(), false);
    }

    void replyStreamsThroughEvents()
    {
        OstrelClient client(m_url);
        std::unique_ptr<EventStream> stream = client.events();
        auto opened = awaitNext(*stream);
        QVERIFY(opened && opened->ok() && opened->value());
        QCOMPARE(opened->value()->kind, StreamSignal::Kind::open);

        auto sent = awaitTask(client.sendMessage(QStringLiteral("kit"), QStringLiteral("How is the build?"), {},
                                                 false, std::nullopt));
        QVERIFY(sent && sent->ok());

        // Read until the reply is done: every event decodes with the app's
        // own decoder, and the deltas add up to the finished text.
        QString streamed;
        int deltas = 0;
        int steps = 0;
        std::optional<qint64> lastId;
        std::optional<Message> finished;
        while (!finished) {
            auto read = awaitNext(*stream);
            QVERIFY(read && read->ok() && read->value());
            const ServerEvent& event = read->value()->event;
            QVERIFY(event.id && (!lastId || *event.id > *lastId));
            lastId = event.id;
            if (event.name == u"message.upsert") {
                auto message = json::decode<Message>(event.data);
                QVERIFY(message.ok());
                if (message->role == MessageRole::agent && message->status == MessageStatus::done)
                    finished = *message;
            } else if (event.name == u"message.delta") {
                auto delta = json::decode<Delta>(event.data);
                QVERIFY(delta.ok());
                streamed += delta->delta;
                ++deltas;
            } else if (event.name == u"message.activity") {
                QVERIFY(decodes<Step>(event));
                ++steps;
            } else {
                QCOMPARE(event.name, QStringLiteral("agent.upsert"));
                QVERIFY(decodes<Agent>(event));
            }
        }
        QVERIFY(deltas > 10);
        QVERIFY(steps > 0);
        QCOMPARE(finished->text, streamed);
        QVERIFY(finished->text.contains(u"> How is the build?"));
        QCOMPARE(finished->activity.size(), steps);
    }

    void storeShowsStreamedReply()
    {
        StoreRig rig(m_url);
        OstrelStore& store = *rig.store;
        store.start();
        QTRY_COMPARE(store.status(), OstrelStore::Status::ready);
        const QString agent = store.selectedID().value_or(QString());
        QCOMPARE(agent, QStringLiteral("ada"));
        MessageListModel* thread = store.thread(agent);
        QTRY_VERIFY(thread && thread->isLoaded());

        // The reply's row changes many times while it streams.
        int textChanges = 0;
        connect(thread, &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                    if (roles.contains(MessageListModel::TextRole))
                        ++textChanges;
                });
        store.composer()->setDraft(agent, QStringLiteral("Thanks, Ada!"));
        store.composer()->sendMessage(agent, false);

        QTRY_VERIFY(lastOf(thread, MessageRole::user) && lastOf(thread, MessageRole::user)->text == u"Thanks, Ada!");
        QTRY_VERIFY(lastOf(thread, MessageRole::agent)->seq > lastOf(thread, MessageRole::user)->seq);
        QTRY_COMPARE(lastOf(thread, MessageRole::agent)->status, MessageStatus::done);
        const Message reply = *lastOf(thread, MessageRole::agent);
        QVERIFY(reply.text.contains(u"> Thanks, Ada!"));
        QVERIFY(textChanges > 10);
        QTRY_COMPARE(store.agents().first().busy, false);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestDemoServer)
#include "tst_demo_server.moc"
