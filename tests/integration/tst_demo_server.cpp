// The demo server, run as its own program, read with the app's client, event
// stream and store: what it starts with decodes and shows every kind of row,
// a message sent to it is answered by a reply that streams in, a quiet event
// stream still hears from it, and every request the client can make gets an
// answer the client reads.

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include "api/OstrelClient.h"
#include "files/PictureDownload.h"
#include "model/ServerState.h"
#include "store/EventPayloads.h"
#include "support/Await.h"
#include <qcoro/qcoronetworkreply.h>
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

// Starts the demo server program; its address, or an empty one.
QUrl startServer(QProcess& server, const QStringList& arguments)
{
    server.start(QStringLiteral(OSTREL_DEMO_SERVER), arguments);
    if (!server.waitForStarted() || !server.waitForReadyRead(10000))
        return {};
    return QUrl(QString::fromUtf8(server.readLine().trimmed()));
}

// What went wrong with a request: nothing when it succeeded and its answer
// decoded. `keep` gets the answer.
template <class T, class Keep>
QCoro::Task<QString> failureOf(ApiTask<T> request, Keep keep)
{
    auto result = co_await std::move(request);
    if (!result)
        co_return result.error().message;
    keep(*result);
    co_return QString();
}

template <class T>
QCoro::Task<QString> failureOf(ApiTask<T> request)
{
    return failureOf(std::move(request), [](const T&) {});
}

// A GET of `url`; nothing when it answered 200 with a body.
QCoro::Task<QString> failureOfGet(QNetworkAccessManager* network, QUrl url)
{
    std::unique_ptr<QNetworkReply> reply(network->get(QNetworkRequest(url)));
    co_await qCoro(reply.get()).waitForFinished();
    if (reply->error() != QNetworkReply::NoError)
        co_return reply->errorString();
    co_return reply->readAll().isEmpty() ? QStringLiteral("an empty body") : QString();
}

} // namespace

class TestDemoServer : public QObject {
    Q_OBJECT

    QProcess m_server;
    QUrl m_url;

private slots:
    void initTestCase()
    {
        // Quick pieces, so a reply takes a moment rather than seconds, and
        // quick keep-alives, which every reader of the stream here skips.
        m_url = startServer(m_server, {"--pace", "5", "--keep-alive", "20"});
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
        QCOMPARE(info.version, QStringLiteral("0.1.0"));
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

    void quietStreamKeepsSayingItIsThere()
    {
        QNetworkAccessManager network;
        QUrl events = m_url;
        events.setPath(QStringLiteral("/api/events"));
        std::unique_ptr<QNetworkReply> stream(network.get(QNetworkRequest(events)));
        QByteArray seen;
        connect(stream.get(), &QIODevice::readyRead, this, [&] { seen += stream->readAll(); });
        QTRY_VERIFY(seen.contains(": keep-alive\n\n"));
    }

    void storeShowsStreamedReply()
    {
        StoreRig rig(m_url);
        OstrelStore& store = *rig.store;
        store.start();
        QTRY_COMPARE(store.status(), OstrelStore::Status::ready);
        const QString agent = store.chats()->selectedID().value_or(QString());
        QCOMPARE(agent, QStringLiteral("ada"));
        MessageListModel* thread = store.chats()->thread(agent);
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

    void everyRouteTheClientCallsIsAnswered()
    {
        // A server of its own: these requests change what it holds.
        QProcess process;
        const auto stop = qScopeGuard([&] {
            process.kill();
            process.waitForFinished();
        });
        const QUrl url = startServer(process, {"--pace", "5"});
        QVERIFY(url.isValid());
        OstrelClient client(url);
        QNetworkAccessManager network;

        QByteArray png;
        {
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
        }
        OutgoingFile upload;
        upload.name = QStringLiteral("dot.png");
        upload.type = QStringLiteral("image/png");
        upload.data = png;
        FontSizes sizes;
        sizes.agents = 110;
        sizes.chat = 120;
        AgentDraft draft;
        draft.name = QStringLiteral("Scratch");
        draft.kind = AgentKind::claudeCode;
        QString agent;      // made by the first request, removed by the last
        QString message;    // sent to it
        QString attachment; // uploaded to it
        std::optional<std::pair<QString, QString>> prompt; // message and prompt ids
        QString background;
        std::optional<Commit> commit;
        auto keepAgent = [&](const NewAgent& made) { agent = made.agent.id; };

        // In order: later rows use what earlier ones made.
        const QList<std::pair<const char*, std::function<QCoro::Task<QString>()>>> routes{
            {"POST /agents", [&] { return failureOf(client.createAgent(draft), keepAgent); }},
            {"GET /state", [&] { return failureOf(client.fetchState()); }},
            {"GET /agents/{id}/messages", [&] {
                 return failureOf(client.fetchMessages(QStringLiteral("ada"), std::nullopt, std::nullopt),
                                  [&](const MessagePage& page) {
                                      for (const Message& m : page.messages) {
                                          for (const PlacedPart& placed : m.parts) {
                                              if (const auto* p = placed.part.as<PromptPart>())
                                                  prompt = {m.id, p->id};
                                          }
                                      }
                                  });
             }},
            {"GET /agents/{id}/search", [&] { return failureOf(client.searchMessages(agent, "cache")); }},
            {"POST /agents/{id}/messages", [&] {
                 return failureOf(client.sendMessage(agent, "Hello", {}, false, std::nullopt),
                                  [&](const Message& sent) { message = sent.id; });
             }},
            {"POST /agents/{id}/attachments", [&] {
                 return failureOf(client.uploadAttachment(agent, upload),
                                  [&](const FileAttachment& file) { attachment = file.id; });
             }},
            {"GET /attachments/{id}",
             [&] { return failureOfGet(&network, client.attachmentURL(attachment).value_or(QUrl())); }},
            {"DELETE /attachments/{id}", [&] { return failureOf(client.deleteAttachment(attachment)); }},
            {"POST /messages/{id}/send-now", [&] { return failureOf(client.sendMessageNow(message)); }},
            {"POST /messages/{id}/resend", [&] { return failureOf(client.resendMessage(message)); }},
            {"POST /messages/{id}/retry", [&] { return failureOf(client.retryMessage(message)); }},
            {"POST /messages/{id}/cancel", [&] { return failureOf(client.cancelMessage(message, true)); }},
            {"POST /messages/{id}/prompts/{id}", [&] {
                 return failureOf(client.answerPrompt(prompt.value_or(std::pair<QString, QString>()).first,
                                                      prompt.value_or(std::pair<QString, QString>()).second,
                                                      std::nullopt));
             }},
            {"POST /agents/{id}/session", [&] { return failureOf(client.startNewSession(agent, true)); }},
            {"POST /agents/{id}/stop", [&] { return failureOf(client.stopAgent(agent)); }},
            {"POST /agents/{id}/clear", [&] { return failureOf(client.clearChat(agent)); }},
            {"PATCH /agents/{id}", [&] { return failureOf(client.updateAgent(agent, draft)); }},
            {"PUT /agents/{id}/look", [&] { return failureOf(client.setLookAccess(agent, LookAccess::workspace)); }},
            {"GET /agents/{id}/models", [&] { return failureOf(client.fetchModels(agent)); }},
            {"GET /agents/{id}/runtime", [&] { return failureOf(client.fetchRuntime(agent, false)); }},
            {"GET /agents/{id}/runtime?refresh=1", [&] { return failureOf(client.fetchRuntime(agent, true)); }},
            {"POST /agents/{id}/runtime/update", [&] { return failureOf(client.updateRuntime(agent)); }},
            {"POST /agents/order", [&] { return failureOf(client.orderAgents({agent, "ada"})); }},
            {"POST /lead", [&] { return failureOf(client.setLeadAgent(agent)); }},
            {"PATCH /settings theme", [&] { return failureOf(client.setTheme(ThemeName::ocean)); }},
            {"PATCH /settings appearance", [&] { return failureOf(client.setAppearance(Appearance::dark)); }},
            {"PATCH /settings uiFont", [&] { return failureOf(client.setUIFont(UIFontChoice::serif)); }},
            {"PATCH /settings wrapCode", [&] { return failureOf(client.setWrapCode(false)); }},
            {"PATCH /settings showRunsOn", [&] { return failureOf(client.setShowRunsOn(true)); }},
            {"PATCH /settings cursorUsage", [&] { return failureOf(client.setCursorUsage(true)); }},
            {"PATCH /settings workspaceUpdates",
             [&] { return failureOf(client.setWorkspaceUpdates(WorkspaceUpdates::manual)); }},
            {"PATCH /settings fontSizes", [&] { return failureOf(client.setFontSizes(sizes)); }},
            {"PATCH /settings updateChannel", [&] { return failureOf(client.setUpdateChannel(UpdateChannel::beta)); }},
            {"PATCH /settings customTheme", [&] { return failureOf(client.setCustomTheme(CustomTheme{})); }},
            {"PATCH /settings panes",
             [&] { return failureOf(client.setPaneEffects(BackgroundPane::chat, PaneEffects{})); }},
            {"PATCH /settings shortcuts", [&] {
                 return failureOf(client.setShortcuts({{"newChat", QStringLiteral("cmd+shift+n")}, {"search", {}}}));
             }},
            {"PUT /settings/background", [&] {
                 return failureOf(client.setBackground(png),
                                  [&](const ServerSettings& s) { background = s.background.value_or(QString()); });
             }},
            {"GET /settings/background/{name}",
             [&] { return failureOfGet(&network, client.backgroundImageURL(background).value_or(QUrl())); }},
            {"DELETE /settings/background", [&] { return failureOf(client.setBackground(std::nullopt)); }},
            {"GET /storage", [&] { return failureOf(client.fetchStorage(30)); }},
            {"POST /storage/prune", [&] { return failureOf(client.pruneStorage(30)); }},
            {"GET /secrets", [&] { return failureOf(client.fetchSecrets()); }},
            {"PUT /secrets/{name}", [&] { return failureOf(client.saveSecret("API_KEY", "s3cret", "For tests")); }},
            {"DELETE /secrets/{name}", [&] { return failureOf(client.deleteSecret("API_KEY")); }},
            {"GET /usage?open=1", [&] { return failureOf(client.fetchUsage(false)); }},
            {"GET /usage?refresh=1", [&] { return failureOf(client.fetchUsage(true)); }},
            {"GET /health", [&] { return failureOf(client.fetchHealth()); }},
            {"DELETE /health", [&] { return failureOf(client.deleteHealthData()); }},
            {"GET /push", [&] { return failureOf(client.fetchPush()); }},
            {"PATCH /push", [&] { return failureOf(client.setPushPreviews(true)); }},
            {"PUT /push/key",
             [&] { return failureOf(client.setPushKey("KEY1", "TEAM1", "-----BEGIN PRIVATE KEY-----")); }},
            {"DELETE /push/key", [&] { return failureOf(client.removePushKey()); }},
            {"DELETE /push/devices/{id}", [&] { return failureOf(client.removePushDevice("phone")); }},
            {"POST /push/test", [&] { return failureOf(client.sendTestPush()); }},
            {"GET /network", [&] { return failureOf(client.fetchNetwork()); }},
            {"PUT /network", [&] { return failureOf(client.setNetwork("https://demo.example", std::nullopt)); }},
            {"POST /presence", [&] { return failureOf(client.reportPresence()); }},
            {"POST /updates/check", [&] { return failureOf(client.checkServerUpdate()); }},
            {"GET /workspace/history", [&] {
                 return failureOf(client.fetchWorkspaceHistory(), [&](const QList<Commit>& commits) {
                     if (!commits.isEmpty())
                         commit = commits.first();
                 });
             }},
            {"GET /workspace/versions/{hash}",
             [&] { return failureOf(client.fetchWorkspaceVersion(commit ? commit->hash : QString())); }},
            {"POST /workspace/restore",
             [&] { return failureOf(client.restoreWorkspace(commit ? commit->hash : QString())); }},
            {"GET /workspace/logs", [&] { return failureOf(client.fetchWorkspaceLogs()); }},
            {"POST /workspace/looks/{id} picture",
             [&] { return failureOf(client.sendLookPicture("look-1", png, LookAppearance::dark)); }},
            {"POST /workspace/looks/{id} failure",
             [&] { return failureOf(client.sendLookFailure("look-2", "The page did not load.")); }},
            {"POST /files/check", [&] { return failureOf(client.checkFiles({"src/main.cpp"})); }},
            {"POST /files/previewable",
             [&] { return failureOf(client.fetchPreviewableFiles(message, {"docs/plan.md"})); }},
            {"POST /files/open", [&] { return failureOf(client.openFile(RelativeFilesAction::open, "README.md")); }},
            {"POST /files/reveal",
             [&] { return failureOf(client.openFile(RelativeFilesAction::reveal, "README.md")); }},
            {"DELETE /agents/{id}", [&] { return failureOf(client.deleteAgent(agent)); }},
        };
        QStringList failures;
        for (const auto& [route, ask] : routes) {
            const std::optional<QString> failure = awaitTask(ask());
            if (!failure || !failure->isEmpty())
                failures.append(QString::fromLatin1(route) + QStringLiteral(": ") + failure.value_or("no answer"));
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        QVERIFY(prompt && !agent.isEmpty() && !message.isEmpty() && !attachment.isEmpty() && !background.isEmpty()
                && commit);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestDemoServer)
#include "tst_demo_server.moc"
