// The operations on one message against a fake server: resend, retry, send
// now and cancel; taking a queued message back into the composer; prompts;
// and moving a note into the composer.

#include <QTest>

#include "store/MessageListModel.h"
#include "support/Await.h"
#include "support/ComposerKit.h"
#include "support/TestMain.h"
#include "store/StoreChats.h"
#include "store/StoreDispatcher.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

const QByteArray kCancel = "/api/messages/m1/cancel";
const QByteArray kPng = QByteArray::fromHex("89504e470d0a1a0a");

// The defaults give the plainest queued message, from the user with the text "X". The quote key is
// left out altogether when there is no quote, while the attachments are written even when empty.
QJsonObject queuedJson(const QString& role = QStringLiteral("user"), const QJsonArray& attachments = {},
                       std::optional<Quote> quote = std::nullopt, const QString& text = QStringLiteral("X"))
{
    QJsonObject m = messageJson("m1", kAgent, 5, text, role, "queued");
    m.insert("attachments", attachments);
    if (quote)
        m.insert("quote", quote->toJson());
    return m;
}

// Takes the parsed value without looking at an error, so the JSON passed in must be a valid
// message.
Message message(const QJsonObject& json)
{
    return Message::fromJson(json).value();
}

// Cancelling is the action whose reply carries the message itself, wrapped in a "message" key.
FakeReply cancelled(const QJsonObject& m)
{
    return FakeReply::json(200, bytes(QJsonObject{{"message", m}}));
}

// Puts order, upload state and preview into one list that is easy to compare. A finished picture
// with its preview reads "a.png+preview", and a file still on its way reads "a.png(uploading)".
QStringList pendingLabels(const OstrelStore& store)
{
    QStringList out;
    for (const PendingFile& file : store.composer()->pending().value(kAgent))
        out.append(file.name + (file.ready() ? "" : "(uploading)") + (file.preview ? "+preview" : ""));
    return out;
}

// The questions key is there even without questions, as an empty list. The single question has the
// id q1, the same key that the answers in answerPrompt use.
QJsonObject promptJson(const QString& id, const QString& title, const QString& state, bool questions)
{
    QJsonArray list;
    if (questions)
        list.append(QJsonObject{{"id", "q1"}, {"question", "Which?"}, {"options", QJsonArray{}}});
    return QJsonObject{{"type", "prompt"}, {"at", 2},          {"id", id},          {"kind", "question"},
                       {"source", "agent"}, {"title", title}, {"questions", list}, {"state", state}};
}

} // namespace

class TestStoreMessages : public QObject {
    Q_OBJECT

private slots:
    void messageActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("resend") << "resend" << QByteArray("/api/messages/m1/resend") << QByteArray("{}");
        QTest::newRow("retry") << "retry" << QByteArray("/api/messages/m1/retry") << QByteArray("{}");
        QTest::newRow("send now") << "sendNow" << QByteArray("/api/messages/m1/send-now") << QByteArray("{}");
        // Cancel is the one action here with something in its body: edit is false because the text
        // is not wanted back.
        QTest::newRow("cancel") << "cancel" << kCancel << QByteArray(R"({"edit":false})");
    }

    void messageActions()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);

        FakeServer server;
        // Two replies are queued for the same path and used in order, so the first run succeeds
        // and the second gets the 404. Cancel needs a message in its successful reply; for the
        // others an empty object will do.
        server.queue("POST", path, action == u"cancel" ? cancelled(queuedJson()) : FakeReply::json(200, "{}"));
        server.queue("POST", path, failure(404, "That message is gone."));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        const Message m = message(queuedJson());
        // The store is a parameter so that the same action can be run again below on a store
        // without a client.
        auto run = [&](OstrelStore& s) {
            if (action == u"resend")
                s.messageActions()->resendMessage(m);
            else if (action == u"retry")
                s.messageActions()->retryMessage(m);
            else if (action == u"sendNow")
                s.messageActions()->sendNow(m);
            else
                s.messageActions()->cancelQueued(m);
        };

        store.composer()->setChatError(kAgent, QStringLiteral("old"));
        run(store);
        // Checked right after the call, without waiting: the old error has to go when the action
        // starts and not when its answer arrives.
        QVERIFY(!store.composer()->chatErrors().contains(kAgent));
        QTRY_COMPARE(requestsTo(server, "POST", path).size(), 1);
        QCOMPARE(bodyOf(requestsTo(server, "POST", path).first()), jsonValue(body).toObject());

        run(store);
        // The server's own wording ends up on the error line of the chat that the message belongs
        // to.
        QTRY_COMPARE(store.composer()->chatErrors().value(kAgent), QStringLiteral("That message is gone."));

        // Without a client nothing is sent and the error line stays.
        StoreRig idle(std::nullopt);
        idle.store->composer()->setChatError(kAgent, QStringLiteral("old"));
        run(*idle.store);
        QCOMPARE(idle.store->composer()->chatErrors().value(kAgent), QStringLiteral("old"));
    }

    void takeBack_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("fromAgent"); // empty: none
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("question");

        // Shown for the user's own message when the composer holds text or a file, since the
        // message's text would then be lost.
        const QString ownBusy = QStringLiteral(
            "Remove this message? It won’t be sent, and with the message box in use its text won’t go back there.");
        // A draft of only white space counts as empty. The text can go back into the composer, so
        // nothing is lost and there is no question to ask.
        QTest::newRow("own, empty composer") << "user" << "" << " \n" << false << true << "";
        QTest::newRow("own, text in the composer") << "user" << "" << "mine" << false << false << ownBusy;
        QTest::newRow("own, a file pending") << "user" << "" << "" << true << false << ownBusy;
        QTest::newRow("from a known agent") << "peer" << "a2" << "" << false << false
                                            << "Remove this message from Builder? It won’t be delivered.";
        // The agent a9 is not in the state applied below, so there is no name to show and the
        // general wording is used. A missing sender id gets the same wording.
        QTest::newRow("from an agent that is gone") << "peer" << "a9" << "" << false << false
                                                    << "Remove this message from another agent? It won’t be delivered.";
        QTest::newRow("from nobody named") << "peer" << "" << "" << false << false
                                           << "Remove this message from another agent? It won’t be delivered.";
    }

    void takeBack()
    {
        QFETCH(QString, role);
        QFETCH(QString, fromAgent);
        QFETCH(QString, draft);
        QFETCH(bool, file);
        QFETCH(bool, edit);
        QFETCH(QString, question);

        FakeServer server;
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        QJsonObject state = stateJson({"a1"});
        // toArray() returns a copy, so the extended list has to be written back into the state.
        // The second agent is added this way to give it the name Builder.
        QJsonArray agents = state["agents"].toArray();
        agents.append(agentJson("a2", "Builder"));
        state["agents"] = agents;
        store.dispatcher().applyState(appInfo(state), std::nullopt);

        QJsonObject json = queuedJson(role);
        // Without a sender the key is left out, which is not the same as sending an empty id.
        if (!fromAgent.isEmpty())
            json.insert("fromAgentId", fromAgent);
        server.route("POST", kCancel, cancelled(json));
        fillComposer(store, kAgent, draft, std::nullopt, file ? QList<PendingFile>{uploadedFile("att-0")} : QList<PendingFile>());
        const Message m = message(json);

        // Asked before taking the message back, because the wording depends on what the composer
        // holds at that moment. The rows pair an empty question with edit true, and a question
        // with edit false.
        QCOMPARE(store.messageActions()->removalQuestion(m), question);
        store.messageActions()->takeBackQueued(m);
        QTRY_COMPARE(requestsTo(server, "POST", kCancel).size(), 1);
        QCOMPARE(bodyOf(requestsTo(server, "POST", kCancel).first())["edit"].toBool(), edit);
        // Only the row with the free composer asks for the text, and "X" then replaces the white
        // space that was there.
        if (edit)
            QTRY_COMPARE(store.composer()->drafts().value(kAgent), QStringLiteral("X"));
    }

    void editBringsEverythingBackAtOnce()
    {
        FakeServer server;
        const Quote quote = quoteOf("m0", "earlier", true);
        // One attachment for each case: a.png and c.jpg are pictures and get previews, b.pdf is
        // marked as removed, and d.txt is still there but has no picture to load.
        const QJsonArray files{attachmentJson("att-a", "a.png", "image/png"),
                               attachmentJson("att-b", "b.pdf", "application/pdf", 9, true),
                               attachmentJson("att-c", "c.jpg", "image/jpeg"),
                               attachmentJson("att-d", "d.txt", "text/plain", 4, false)};
        server.route("POST", kCancel, cancelled(queuedJson("user", files, quote)));
        // The delay holds the first picture back long enough to see whether the second is
        // requested before the first is finished.
        server.route("GET", "/api/attachments/att-a", FakeReply::json(200, kPng).withDelay(150ms));
        // The extra byte makes the two pictures differ, so a preview that landed on the wrong file
        // would be noticed.
        server.route("GET", "/api/attachments/att-c", FakeReply::json(200, kPng + "c"));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        // Unlike taking back, editing goes ahead with a composer in use and has to merge with the
        // draft and the file already there.
        fillComposer(store, kAgent, QStringLiteral("  Y \n"), std::nullopt, {uploadedFile("att-0", "kept.txt")});

        store.messageActions()->editQueued(message(queuedJson("user", files, quote)));
        // The message's text comes first, then a blank line, then the old draft without its outer
        // white space: "X" and "  Y \n" become "X\n\nY".
        QTRY_COMPARE(store.composer()->drafts().value(kAgent), QStringLiteral("X\n\nY"));
        // The composer had no quote of its own, so the message's quote moves in.
        QCOMPARE(store.composer()->quotes().value(kAgent), quote);
        // Ready to send at once, in front of what was pending; the removed file is named.
        QCOMPARE(pendingLabels(store), (QStringList{"a.png", "c.jpg", "d.txt", "kept.txt"}));
        QCOMPARE(store.composer()->chatErrors().value(kAgent),
                 QStringLiteral("Could not bring back b.pdf: the server no longer has it."));

        // Pictures only, one at a time.
        QTRY_COMPARE(requestsTo(server, "GET", "/api/attachments/att-a").size(), 1);
        // The first picture is still being held back at this point, so a request for the second
        // would mean that they load side by side.
        QCOMPARE(requestsTo(server, "GET", "/api/attachments/att-c").size(), 0);
        QTRY_COMPARE(pendingLabels(store), (QStringList{"a.png+preview", "c.jpg+preview", "d.txt", "kept.txt"}));
        // Index 1 is c.jpg in the merged order, and its bytes are those with the extra "c".
        QCOMPARE(store.composer()->pending().value(kAgent).value(1).preview, std::optional<QByteArray>(kPng + "c"));
        QCOMPARE(requestsTo(server, "GET", "/api/attachments/att-d").size(), 0);
        // A file that the server no longer has is named in the error and not asked for.
        QCOMPARE(requestsTo(server, "GET", "/api/attachments/att-b").size(), 0);
    }

    void takeBackKeepsTheTextWhenAPictureFails()
    {
        // The server has already let go of the message when the picture
        // fails: the text and the composer's quote must not be lost.
        FakeServer server;
        // The composer and the message each have a quote, and there is room for only one: the
        // composer's must stay.
        const Quote mine = quoteOf("m3", "set in the composer", false);
        const QJsonObject json =
            queuedJson("user", {attachmentJson("att-a", "a.png", "image/png")}, quoteOf("m0", "the message's", false));
        server.route("POST", kCancel, cancelled(json));
        // The failure comes 150 ms late, so the state before it, with only the note about the
        // quote, can be checked first.
        server.route("GET", "/api/attachments/att-a", failure(500, "Broken.").withDelay(150ms));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        fillComposer(store, kAgent, QString(), mine);

        store.messageActions()->takeBackQueued(message(json));
        QTRY_COMPARE(store.composer()->drafts().value(kAgent), QStringLiteral("X"));
        // A quote alone does not make the composer count as in use: the text still comes back.
        QCOMPARE(bodyOf(requestsTo(server, "POST", kCancel).first())["edit"].toBool(), true);
        QCOMPARE(store.composer()->quotes().value(kAgent), mine);
        QCOMPARE(pendingLabels(store), QStringList{"a.png"});
        const QString quoteNote = QStringLiteral(
            "The message’s quote was not put back, since the message box already quotes something.");
        QCOMPARE(store.composer()->chatErrors().value(kAgent), quoteNote);
        // The picture's error is put in front of the note about the quote and does not replace it,
        // so both stay readable.
        QTRY_COMPARE(store.composer()->chatErrors().value(kAgent),
                     "Could not load a.png from the server; it stays attached without a preview. " + quoteNote);
        // A picture that could not be loaded costs only the preview; the attachment itself stays
        // in the list.
        QCOMPARE(pendingLabels(store), QStringList{"a.png"});
    }

    void aLaterErrorIsNotOverwritten()
    {
        FakeServer server;
        const QJsonObject json = queuedJson(
            "user", {attachmentJson("att-a", "a.png", "image/png"), attachmentJson("att-c", "c.png", "image/png")});
        server.route("POST", kCancel, cancelled(json));
        // The first picture fails after a delay, and the second succeeds. The preview of the
        // second then marks the moment when the failure of the first has already been dealt with.
        server.route("GET", "/api/attachments/att-a", failure(500, "Broken.").withDelay(100ms));
        server.route("GET", "/api/attachments/att-c", FakeReply::json(200, kPng));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        store.messageActions()->editQueued(message(json));
        // The newer error has to be set while the picture is outstanding, so the test waits until
        // its request has arrived.
        QTRY_COMPARE(requestsTo(server, "GET", "/api/attachments/att-a").size(), 1);
        store.composer()->setChatError(kAgent, QStringLiteral("Newer."));
        // The last preview ends the take-back.
        QTRY_COMPARE(pendingLabels(store), (QStringList{"a.png", "c.png+preview"}));
        // The failure of a.png may change only the error line that the take-back itself left, not
        // one set since then.
        QCOMPARE(store.composer()->chatErrors().value(kAgent), QStringLiteral("Newer."));
    }

    void aFailedCancelLeavesTheComposer()
    {
        FakeServer server;
        server.route("POST", kCancel, failure(409, "Already sent."));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        const Quote quote = quoteOf("m2", "q", false);
        // Text, quote and file are all filled in, so that a change to any of them before the
        // server has agreed would show.
        fillComposer(store, kAgent, QStringLiteral("Y"), quote, {uploadedFile("att-0", "kept.txt")});
        store.messageActions()->editQueued(
            message(queuedJson("user", {attachmentJson("att-a", "a.png", "image/png")})));
        QTRY_COMPARE(store.composer()->chatErrors().value(kAgent), QStringLiteral("Already sent."));
        QCOMPARE(store.composer()->drafts().value(kAgent), QStringLiteral("Y"));
        QCOMPARE(store.composer()->quotes().value(kAgent), quote);
        // The message's a.png must not appear: attachments move over only after a successful
        // cancel.
        QCOMPARE(pendingLabels(store), QStringList{"kept.txt"});
    }

    void answerPrompt_data()
    {
        QTest::addColumn<bool>("dismiss");
        // What the server returns as the "part" of its answer; the message held by the store
        // starts with the prompt p1, titled Old and open.
        QTest::addColumn<QJsonObject>("returned");
        QTest::addColumn<bool>("reconnect");
        QTest::addColumn<QString>("expected"); // title/state of the message's prompt p1, and its part count

        // The returned part has questions and is taken whole, so the title changes to New along
        // with the state. A count of 1 shows that it replaced the old part and was not added next
        // to it.
        QTest::newRow("answer with questions replaces the part")
            << false << promptJson("p1", "New", "answered", true) << false << "New/answered/1";
        // With no questions in the returned part, only its state is taken over. The title stays
        // Old, and the questions already held are not swapped for an empty list.
        QTest::newRow("dismissal without questions passes the state")
            << true << promptJson("p1", "New", "dismissed", false) << false << "Old/dismissed/1";
        QTest::newRow("another prompt's id changes nothing")
            << false << promptJson("p2", "New", "answered", true) << false << "Old/open/1";
        // The id matches, but the type does not: the id alone is not enough to replace a prompt.
        QTest::newRow("not a prompt changes nothing")
            << false << QJsonObject{{"type", "code"}, {"id", "p1"}, {"code", "x"}} << false << "Old/open/1";
        QTest::newRow("answer from before a reconnect is dropped")
            << false << promptJson("p1", "New", "answered", true) << true << "Old/open/1";
    }

    void answerPrompt()
    {
        QFETCH(bool, dismiss);
        QFETCH(QJsonObject, returned);
        QFETCH(bool, reconnect);
        QFETCH(QString, expected);

        FakeServer server;
        const QByteArray path = "/api/messages/m1/prompts/p1";
        // The delay leaves room for the reconnect row to open a new connection between the request
        // and its answer.
        server.route("POST", path, FakeReply::json(200, bytes(QJsonObject{{"part", returned}})).withDelay(100ms));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        QJsonObject json = messageJson("m1", kAgent, 1, "reply text", "agent");
        json.insert("parts", QJsonArray{promptJson("p1", "Old", "open", true)});
        const Message held = message(json);
        store.chats()->setThread(kAgent, {held}, false);

        // Leaving the answers out means dismissal, which is sent as {"dismiss":true}.
        std::optional<PromptAnswers> answers;
        if (!dismiss)
            answers = PromptAnswers{{QStringLiteral("q1"), PromptAnswer{{QStringLiteral("yes")}, std::nullopt, std::nullopt}}};
        auto task = store.messageActions()->answerPrompt(held, QStringLiteral("p1"), answers);
        if (reconnect) {
            // The request must be on its way under the old connection before the new opening, or
            // the answer would not count as outdated.
            QTRY_COMPARE(requestsTo(server, "POST", path).size(), 1);
            store.dispatcher().handleStreamOpen();
        }
        // The outer optional tells whether the task finished in time, and the inner one holds the
        // error if there was one. Success is therefore a filled outer and an empty inner value,
        // also in the row where the answer is dropped.
        const std::optional<std::optional<OstrelError>> failed = awaitTask(std::move(task));
        QVERIFY(failed && !*failed);

        const QJsonObject sent = bodyOf(requestsTo(server, "POST", path).first());
        // The two answer fields that were not set are left out of the JSON and not sent as null.
        const QByteArray expectedBody = dismiss ? QByteArray(R"({"dismiss":true})")
                                                : QByteArray(R"({"answers":{"q1":{"options":["yes"]}}})");
        QCOMPARE(sent, jsonValue(expectedBody).toObject());

        const Message now = store.chats()->threadMessages(kAgent).first();
        const PromptPart prompt = now.parts.first().part.prompt();
        // Gives a text such as "New/answered/1": title, state and number of parts.
        QCOMPARE(QStringLiteral("%1/%2/%3").arg(prompt.title, json::enumText(prompt.state)).arg(now.parts.size()),
                 expected);
    }

    void answerPromptFailures()
    {
        FakeServer server;
        server.route("POST", "/api/messages/m1/prompts/p1", failure(410, "The prompt expired."));
        StoreRig rig(server.url());
        QJsonObject json = messageJson("m1", kAgent, 1, "reply", "agent");
        json.insert("parts", QJsonArray{promptJson("p1", "Old", "open", true)});
        const Message held = message(json);
        rig.store->chats()->setThread(kAgent, {held}, false);

        auto failed = awaitTask(rig.store->messageActions()->answerPrompt(held, QStringLiteral("p1"), std::nullopt));
        QVERIFY(failed && *failed);
        QCOMPARE((*failed)->message, QStringLiteral("The prompt expired."));
        // A failed answer leaves the prompt as it was, still open to another try.
        QCOMPARE(rig.store->chats()->threadMessages(kAgent).first(), held);
        // The error is handed to the caller and not also put on the chat's error line, unlike with
        // resend, retry, send now and cancel.
        QVERIFY(!rig.store->composer()->chatErrors().contains(kAgent));

        // With no client the caller gets an error with its own wording and no code, where the
        // actions without a return value simply do nothing.
        StoreRig idle(std::nullopt);
        auto notConnected =
            awaitTask(idle.store->messageActions()->answerPrompt(held, QStringLiteral("p1"), std::nullopt));
        QVERIFY(notConnected && *notConnected);
        QCOMPARE((*notConnected)->message, QStringLiteral("Ostrel is not connected."));
        QCOMPARE((*notConnected)->code, std::nullopt);
    }

    void quoteMessage_data()
    {
        // An invalid QVariant stands for no draft entry at all. A QVariant holding an empty
        // QString is valid and makes an entry with empty text.
        QTest::addColumn<QVariant>("draft"); // a text, or nothing for no entry
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("quote");
        QTest::addColumn<bool>("taken");
        QTest::newRow("untouched composer") << QVariant() << false << false << true;
        QTest::newRow("emptied draft") << QVariant(QString()) << false << false << true;
        // Stricter than taking a message back, where white space counts as empty: here even one
        // space keeps the note out.
        QTest::newRow("a single space") << QVariant(QStringLiteral(" ")) << false << false << false;
        QTest::newRow("a file pending") << QVariant() << true << false << false;
        QTest::newRow("a quote set") << QVariant() << false << true << false;
    }

    void quoteMessage()
    {
        QFETCH(QVariant, draft);
        QFETCH(bool, file);
        QFETCH(bool, quote);
        QFETCH(bool, taken);

        // Moving a note is purely local, so it has to work without a client.
        StoreRig rig(std::nullopt);
        OstrelStore& store = *rig.store;
        if (draft.isValid())
            store.composer()->setDraft(kAgent, draft.toString());
        // A pending file is put in by restoring an unsent message that has a file but no text or
        // quote.
        if (file)
            store.composer()->restoreToComposer(UnsentMessage::compose({}, std::nullopt, {uploadedFile("att-0")}, false), kAgent);
        if (quote)
            store.composer()->setQuote(kAgent, quoteOf("m1", "q", false));
        // Read after the setup, so that a refused note can be checked to have left the draft as it
        // was. With no entry this is an empty text.
        const QString before = store.composer()->drafts().value(kAgent);

        QCOMPARE(store.composer()->quoteMessage(QStringLiteral("the note"), kAgent), taken);
        QCOMPARE(store.composer()->drafts().value(kAgent), taken ? QStringLiteral("the note") : before);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestStoreMessages)
#include "tst_store_messages.moc"
