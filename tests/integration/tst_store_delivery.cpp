// Sending the composer against a fake server: the message request, what a
// failed send becomes (back into the composer, or an unsent row), resending,
// and the uploads and limits of attached files.

#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "support/ComposerKit.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

// The upload path of the agent that kAgent names, a1.
const QByteArray kUploads = "/api/agents/a1/attachments";

// The id given here is the one that later appears in a message's attachments and in the path of a
// delete request.
FakeReply uploadReply(const QString& id, const QString& name, const QString& type = QStringLiteral("image/png"))
{
    return FakeReply::json(200, bytes(QJsonObject{{"attachment", attachmentJson(id, name, type)}}));
}

// The defaults make a small text file for tests where only the name or the number of files
// matters. The data is moved into the result.
OutgoingFile outgoing(const QString& name, const QString& type = QStringLiteral("text/plain"),
                      QByteArray data = QByteArray("abc"))
{
    return OutgoingFile{name, type, std::move(data)};
}

// Names in the order they were attached. An agent without an entry and one with an empty list both
// give an empty result, so tests that care about the difference ask pending() directly.
QStringList pendingNames(const OstrelStore& store)
{
    QStringList out;
    for (const PendingFile& file : store.composer()->pending().value(kAgent))
        out.append(file.name);
    return out;
}

} // namespace

// Each slot has its own server and store. Replies set with queue() are used up one per request, in
// order, before the one set with route() applies, so the order of requests decides which reply a
// send or upload gets.
class TestStoreDelivery : public QObject {
    Q_OBJECT

private slots:
    void messageRequest_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QVariant>("quote"); // a Quote, or nothing
        QTest::addColumn<QStringList>("attachments");
        QTest::addColumn<bool>("queue");
        QTest::addColumn<QByteArray>("expected");

        // A bullet is rewritten to a dash only if it opens its line, after spaces at most, and is
        // followed by a space. The one in mid-line and "•four" stay as typed.
        QTest::newRow("bullets that open a line")
            << "intro\n  • one\n• two\nmid • three\n•four" << QVariant() << QStringList() << false
            << QByteArray(R"({"text":"intro\n  - one\n- two\nmid • three\n•four","attachments":[],"queue":false})");
        // Space around the text is trimmed. A quote of the whole message sends just its id.
        QTest::newRow("whole message quoted, queued")
            << " hi \n" << QVariant::fromValue(quoteOf("m7", "all of it", false)) << QStringList() << true
            << QByteArray(R"({"text":"hi","attachments":[],"queue":true,"quote":{"id":"m7"}})");
        // An excerpt also sends the quoted text, because the id alone would stand for the whole
        // message.
        QTest::newRow("excerpt quoted")
            << "hi" << QVariant::fromValue(quoteOf("m7", "part", true)) << QStringList() << false
            << QByteArray(R"({"text":"hi","attachments":[],"queue":false,"quote":{"id":"m7","text":"part"}})");
        // An empty text is allowed when there are files. Their ids keep the composer's order and
        // are not sorted.
        QTest::newRow("files only, in order")
            << "" << QVariant() << QStringList{"att-2", "att-1"} << false
            << QByteArray(R"({"text":"","attachments":["att-2","att-1"],"queue":false})");
    }

    void messageRequest()
    {
        QFETCH(QString, draft);
        QFETCH(QVariant, quote);
        QFETCH(QStringList, attachments);
        QFETCH(bool, queue);
        QFETCH(QByteArray, expected);

        FakeServer server;
        server.route("POST", kMessages, messageReply("m9", kAgent));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        QList<PendingFile> files;
        // These files count as uploaded already, so the send is not held back.
        for (const QString& id : attachments)
            files.append(uploadedFile(id));
        // An invalid QVariant means the row has no quote.
        std::optional<Quote> quoted;
        if (quote.isValid())
            quoted = quote.value<Quote>();
        fillComposer(store, kAgent, draft, quoted, files);

        store.composer()->sendMessage(kAgent, queue);
        // The composer empties at once; the draft's entry stays, empty.
        QCOMPARE(store.composer()->drafts().value(kAgent, QStringLiteral("absent")), QString());
        // The list of files keeps its entry too, empty, whereas the quote's entry is removed
        // altogether.
        QVERIFY(store.composer()->pending().contains(kAgent) && store.composer()->pending().value(kAgent).isEmpty());
        QVERIFY(!store.composer()->quotes().contains(kAgent));

        // The composer was checked right after the call, but the request goes out asynchronously
        // and has to be waited for.
        QTRY_COMPARE(requestsTo(server, "POST", kMessages).size(), 1);
        const RecordedRequest sent = requestsTo(server, "POST", kMessages).first();
        // Compared as JSON objects, so the order of keys is irrelevant while the order inside
        // attachments still counts.
        QCOMPARE(bodyOf(sent), jsonValue(expected).toObject());
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    }

    // The three parts run on one store and build on each other: the request counts grow from one
    // to two, and the quote and the old error set at first are still there for the send with the
    // file.
    void nothingLeavesAnUnfinishedComposer()
    {
        FakeServer server;
        server.route("POST", kMessages, messageReply("m9", kAgent));
        // The delay makes sure that the first attempt to send below falls into the upload.
        server.route("POST", kUploads, uploadReply("att-1", "a.png").withDelay(200ms));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        const Quote quote = quoteOf("m7", "q", false);

        // Spaces and line breaks only: nothing is sent and the quote stays.
        fillComposer(store, kAgent, QStringLiteral(" \n "), quote);
        // An error left from before, to show that a send which does nothing does not clear it
        // either.
        store.composer()->setChatError(kAgent, QStringLiteral("old"));
        store.composer()->sendMessage(kAgent, false);
        QCOMPARE(store.composer()->quotes().value(kAgent), quote);
        QCOMPARE(store.composer()->drafts().value(kAgent), QStringLiteral(" \n "));
        QCOMPARE(store.composer()->chatErrors().value(kAgent), QStringLiteral("old"));

        // A file still uploading holds the whole message back.
        store.composer()->setDraft(kAgent, QStringLiteral("look"));
        store.composer()->attachFiles({outgoing("a.png", "image/png")}, kAgent);
        store.composer()->sendMessage(kAgent, false);
        // The draft stays, so the user can send the same message again once the file is up.
        QCOMPARE(store.composer()->drafts().value(kAgent), QStringLiteral("look"));
        // value(0) gives a default entry if the list is empty, where at(0) would assert.
        QTRY_VERIFY(store.composer()->pending().value(kAgent).value(0).ready());
        store.composer()->sendMessage(kAgent, false);
        // Exactly one request: the two earlier attempts, with blank text and with an unfinished
        // upload, sent nothing.
        QTRY_COMPARE(requestsTo(server, "POST", kMessages).size(), 1);
        const QJsonObject withFile =
            jsonValue(R"({"text":"look","attachments":["att-1"],"queue":false,"quote":{"id":"m7"}})").toObject();
        QCOMPARE(bodyOf(requestsTo(server, "POST", kMessages).first()), withFile);
        // A send that really goes out clears the old error.
        QVERIFY(!store.composer()->chatErrors().contains(kAgent));

        // sendText leaves the composer alone.
        fillComposer(store, kAgent, QStringLiteral("draft"), quote);
        // The text is trimmed to "ok" and sent without the composer's quote, which is why the
        // expected body has no quote key.
        store.composer()->sendText(QStringLiteral("  ok \n"), kAgent);
        QTRY_COMPARE(requestsTo(server, "POST", kMessages).size(), 2);
        const QJsonObject plain = jsonValue(R"({"text":"ok","attachments":[],"queue":false})").toObject();
        QCOMPARE(bodyOf(requestsTo(server, "POST", kMessages).last()), plain);
        QCOMPARE(store.composer()->drafts().value(kAgent), QStringLiteral("draft"));
        QCOMPARE(store.composer()->quotes().value(kAgent), quote);
    }

    // Without a server the calls must leave no trace: the text stays, the old error is neither
    // cleared nor replaced, and no file is listed.
    void withoutAClientNothingHappens()
    {
        StoreRig rig(std::nullopt);
        OstrelStore& store = *rig.store;
        store.composer()->setDraft(kAgent, QStringLiteral("hi"));
        store.composer()->setChatError(kAgent, QStringLiteral("old"));
        store.composer()->sendMessage(kAgent, false);
        store.composer()->sendText(QStringLiteral("hi"), kAgent);
        store.composer()->attachFiles({outgoing("a.txt")}, kAgent);
        store.composer()->attachLocalFiles({QUrl::fromLocalFile(QStringLiteral("/etc/hostname"))}, kAgent);
        QCOMPARE(store.composer()->drafts().value(kAgent), QStringLiteral("hi"));
        QCOMPARE(store.composer()->chatErrors().value(kAgent), QStringLiteral("old"));
        // Not even an empty entry may appear, so this asks contains() and not whether the list is
        // empty.
        QVERIFY(!store.composer()->pending().contains(kAgent));
    }

    // A failed text goes back into the composer only if nothing there would be overwritten or
    // mixed with it. Otherwise it becomes an unsent row.
    void aFailedSendIsNeverLost_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("quote");
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("restored");
        QTest::newRow("empty composer") << "" << false << false << true;
        // Blank text counts as empty, so the failed message may replace it.
        QTest::newRow("only spaces in the draft") << "  \n" << false << false << true;
        // The quote belongs to a message still being written; a failed text put beside it would be
        // sent with a quote it never had.
        QTest::newRow("a quote in an empty draft") << "" << true << false << false;
        QTest::newRow("text in the draft") << "mine" << false << false << false;
        // The same goes for a file: the failed message was sent without it and must not pick it
        // up.
        QTest::newRow("a file pending") << "" << false << true << false;
    }

    void aFailedSendIsNeverLost()
    {
        QFETCH(QString, draft);
        QFETCH(bool, quote);
        QFETCH(bool, file);
        QFETCH(bool, restored);

        FakeServer server;
        server.route("POST", kMessages, failure(409, "The agent is busy."));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        const Quote composerQuote = quoteOf("m1", "q", false);
        const QList<PendingFile> composerFiles = file ? QList<PendingFile>{uploadedFile("att-9")} : QList<PendingFile>();
        fillComposer(store, kAgent, draft, quote ? std::optional<Quote>(composerQuote) : std::nullopt, composerFiles);

        // Sent from the chat, so the composer is as the row says when the failure comes.
        store.composer()->sendText(QStringLiteral("• item"), kAgent);
        // Either outcome ends the wait, so a wrong one fails in the checks below and not by
        // running into the timeout.
        QTRY_VERIFY(store.composer()->chatErrors().contains(kAgent) || store.composer()->unsent().contains(kAgent));
        if (restored) {
            // The text returns as it was typed, with its bullet and not a dash.
            QCOMPARE(store.composer()->drafts().value(kAgent), QStringLiteral("• item"));
            QCOMPARE(store.composer()->chatErrors().value(kAgent), QStringLiteral("The agent is busy."));
            QVERIFY(!store.composer()->unsent().contains(kAgent));
        } else {
            // The row carries the error itself, so the chat's own error stays empty.
            const QList<UnsentMessage> rows = store.composer()->unsent().value(kAgent);
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().text, QStringLiteral("• item"));
            QCOMPARE(rows.first().error, std::optional<QString>(QStringLiteral("The agent is busy.")));
            QVERIFY(!store.composer()->chatErrors().contains(kAgent));
            // Draft, files and quote must be just as the row set them up.
            QCOMPARE(store.composer()->drafts().value(kAgent), draft);
            QCOMPARE(store.composer()->pending().value(kAgent), composerFiles);
            QCOMPARE(store.composer()->quotes().contains(kAgent), quote);
        }
    }

    // The first failure fills the empty composer, which makes it occupied for the second. No
    // message may overwrite the other.
    void twoFailuresWhileTheComposerIsEmpty()
    {
        FakeServer server;
        server.route("POST", kMessages, failure(500, "No."));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        store.composer()->sendText(QStringLiteral("one"), kAgent);
        store.composer()->sendText(QStringLiteral("two"), kAgent);
        // An unsent row appears only with the second failure, so by now both have been handled.
        QTRY_VERIFY(store.composer()->unsent().contains(kAgent));
        // Whichever failed first went back into the composer; the other found it in use.
        const QString inComposer = store.composer()->drafts().value(kAgent);
        const QList<UnsentMessage> rows = store.composer()->unsent().value(kAgent);
        QCOMPARE(rows.size(), 1);
        // The two requests may be answered in either order, so the texts are compared as a set.
        QCOMPARE(QSet<QString>({inComposer, rows.first().text}), QSet<QString>({"one", "two"}));
        QCOMPARE(store.composer()->chatErrors().value(kAgent), QStringLiteral("No."));
    }

    // Follows the requests through four replies: "one" fails, "two" fails, "one" fails again when
    // resent, and the last resend succeeds.
    void unsentRowsAreResentOrPutBack()
    {
        FakeServer server;
        server.queue("POST", kMessages, failure(500, "First."));
        server.queue("POST", kMessages, failure(500, "Second."));
        server.queue("POST", kMessages, failure(500, "Again."));
        server.route("POST", kMessages, messageReply("m1", kAgent));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        // Text in the draft keeps the composer occupied, so the failures become rows and are not
        // put back.
        store.composer()->setDraft(kAgent, QStringLiteral("busy"));
        store.composer()->sendText(QStringLiteral("one"), kAgent);
        // Waiting for the first row before sending "two" ties each message to its queued reply and
        // fixes the order of the rows.
        QTRY_COMPARE(store.composer()->unsent().value(kAgent).size(), 1);
        store.composer()->sendText(QStringLiteral("two"), kAgent);
        QTRY_COMPARE(store.composer()->unsent().value(kAgent).size(), 2);
        const UnsentMessage one = store.composer()->unsent().value(kAgent).at(0);
        const UnsentMessage two = store.composer()->unsent().value(kAgent).at(1);
        QCOMPARE(one.error, std::optional<QString>(QStringLiteral("First.")));

        // Resent as it was; failing again it comes back with the new sentence.
        store.composer()->setChatError(kAgent, QStringLiteral("old"));
        store.composer()->resendUnsent(one, kAgent);
        // The row leaves the list as soon as it is resent, before any answer, so it cannot be sent
        // twice.
        QCOMPARE(store.composer()->unsent().value(kAgent), QList<UnsentMessage>{two});
        // Resending clears the chat's old error, as an ordinary send does.
        QVERIFY(!store.composer()->chatErrors().contains(kAgent));
        QTRY_COMPARE(store.composer()->unsent().value(kAgent).size(), 2);
        // A copy in which only the error differs: the comparison below also requires the same row
        // id and text.
        UnsentMessage expected = one;
        expected.error = QStringLiteral("Again.");
        // The row returns at the end of the list, behind "two", and not in its old place.
        QCOMPARE(store.composer()->unsent().value(kAgent).last(), expected);

        // A row that is not there is not sent.
        store.composer()->resendUnsent(one, QStringLiteral("a2"));
        // Three so far: "one", "two" and "one" again. Rows belong to an agent, so a2 has none to
        // resend. The count of 4 further down would also show a request that went out late.
        QCOMPARE(requestsTo(server, "POST", kMessages).size(), 3);

        // The row is passed with its new error; this time the queue is used up and the route
        // answers with success.
        store.composer()->resendUnsent(expected, kAgent);
        QCOMPARE(store.composer()->unsent().value(kAgent), QList<UnsentMessage>{two});
        QTRY_COMPARE(requestsTo(server, "POST", kMessages).size(), 4);
        QCOMPARE(bodyOf(requestsTo(server, "POST", kMessages).last())["text"].toString(), QStringLiteral("one"));

        // Both the row id and the agent have to match. The result tells whether a row was removed.
        QVERIFY(!store.composer()->removeUnsent(QUuid::createUuid(), kAgent));
        QVERIFY(!store.composer()->removeUnsent(two.id, QStringLiteral("a2")));
        QVERIFY(store.composer()->removeUnsent(two.id, kAgent));
        // Removing the last row removes the agent's entry as well.
        QVERIFY(!store.composer()->unsent().contains(kAgent));
    }

    // The files are attached one after the other because the replies are queued: a.png gets att-1,
    // b.png gets att-2 late, and c.txt gets the failure.
    void uploads()
    {
        FakeServer server;
        server.queue("POST", kUploads, uploadReply("att-1", "a.png"));
        server.queue("POST", kUploads, uploadReply("att-2", "b.png").withDelay(150ms));
        server.queue("POST", kUploads, failure(500, "Disk full."));
        server.route("DELETE", "/api/attachments/att-2", FakeReply::json(200, "{}"));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a");

        store.composer()->attachFiles({outgoing("a.png", "image/png", png)}, kAgent);
        // The file is listed at once, before the server has answered, and turns ready when the
        // upload's reply arrives.
        const PendingFile added = store.composer()->pending().value(kAgent).value(0);
        // For an image the preview is the file's own data.
        QCOMPARE(added.preview, std::optional<QByteArray>(png));
        QCOMPARE(added.size, png.size());
        QVERIFY(!added.ready());
        QTRY_VERIFY(store.composer()->pending().value(kAgent).value(0).ready());
        // The attachment is only there once the upload has finished, so it is read after the wait
        // for ready().
        QCOMPARE(store.composer()->pending().value(kAgent).value(0).attachment->id, QStringLiteral("att-1"));
        const RecordedRequest upload = requestsTo(server, "POST", kUploads).first();
        // The file's bytes must follow the blank line after the part's headers unchanged.
        QVERIFY(upload.body.contains("filename=\"a.png\"\r\nContent-Type: image/png\r\n\r\n" + png));

        // Removed while it uploads: the stored copy is deleted once it arrives.
        store.composer()->attachFiles({outgoing("b.png", "image/png")}, kAgent);
        // Index 1, since a.png is still listed at 0. The 150 ms delay means that b.png has no
        // attachment id yet.
        store.composer()->removePendingFile(store.composer()->pending().value(kAgent).value(1), kAgent);
        QCOMPARE(pendingNames(store), QStringList{"a.png"});
        // The id att-2 becomes known with the upload's reply, so the delete can only follow then.
        // Without it the server would keep a file that no message uses.
        QTRY_COMPARE(requestsTo(server, "DELETE", "/api/attachments/att-2").size(), 1);

        // A failed upload takes only its own file away.
        store.composer()->attachFiles({outgoing("c.txt")}, kAgent);
        // The file's name is put in front of the server's sentence, as several uploads can run at
        // once.
        QTRY_COMPARE(store.composer()->chatErrors().value(kAgent), QStringLiteral("Could not attach c.txt. Disk full."));
        QCOMPARE(pendingNames(store), QStringList{"a.png"});

        // Removing an uploaded file deletes it on the server.
        server.route("DELETE", "/api/attachments/att-1", FakeReply::json(500, "{}"));
        store.composer()->removePendingFile(store.composer()->pending().value(kAgent).value(0), kAgent);
        // The file leaves the composer at once, whatever the server answers; here the delete fails
        // with a 500.
        QVERIFY(store.composer()->pending().value(kAgent).isEmpty());
        QTRY_COMPARE(requestsTo(server, "DELETE", "/api/attachments/att-1").size(), 1);
    }

    // The user has already taken the file away, so an error about it would make no sense.
    void aFailedUploadOfARemovedFileSaysNothing()
    {
        FakeServer server;
        // The first upload fails after 100 ms and the second succeeds after 400 ms, so the second
        // turning ready shows that the failure has already been dealt with.
        server.queue("POST", kUploads, failure(500, "Disk full.").withDelay(100ms));
        server.queue("POST", kUploads, uploadReply("att-2", "b.txt").withDelay(400ms));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        store.composer()->attachFiles({outgoing("a.txt")}, kAgent);
        store.composer()->removePendingFile(store.composer()->pending().value(kAgent).value(0), kAgent);
        // Wait until the first upload has taken the queued failure, or b.txt might get it.
        QTRY_COMPARE(requestsTo(server, "POST", kUploads).size(), 1);
        store.composer()->attachFiles({outgoing("b.txt")}, kAgent);
        // The second upload answers well after the first failed.
        QTRY_VERIFY(store.composer()->pending().value(kAgent).value(0).ready());
        QCOMPARE(pendingNames(store), QStringList{"b.txt"});
        // Checking this directly after the removal would prove nothing, as the failure would still
        // be on its way.
        QVERIFY(!store.composer()->chatErrors().contains(kAgent));
    }

    // Two limits: at most ten files in one message, and a largest size for each file.
    void attachLimits()
    {
        FakeServer server;
        server.route("POST", kUploads, uploadReply("att", "f.txt", "text/plain"));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;

        QList<OutgoingFile> twelve;
        for (int i = 1; i <= 12; ++i)
            twelve.append(outgoing(QStringLiteral("f%1.txt").arg(i)));
        store.composer()->attachFiles(twelve, kAgent);
        // The first ten of twelve are taken and f11 and f12 are left out; the list is not refused
        // as a whole.
        QCOMPARE(store.composer()->pending().value(kAgent).size(), 10);
        QCOMPARE(pendingNames(store).last(), QStringLiteral("f10.txt"));
        QCOMPARE(store.composer()->chatErrors().value(kAgent), QStringLiteral("Attach at most 10 files to one message."));

        // With ten files listed there is no room for even one more.
        store.composer()->attachFiles({outgoing("more.txt")}, kAgent);
        QCOMPARE(store.composer()->pending().value(kAgent).size(), 10);
        QCOMPARE(store.composer()->chatErrors().value(kAgent), QStringLiteral("Attach at most 10 files to one message."));
        // Ten uploads for thirteen files offered: those over the limit never reach the server.
        QTRY_COMPARE(requestsTo(server, "POST", kUploads).size(), 10);

        // Sizes: the limit itself is taken; a larger file is refused and the
        // others go on; the last refusal's sentence stays.
        for (const PendingFile& file : store.composer()->pending().value(kAgent))
            store.composer()->removePendingFile(file, kAgent);
        // One byte over the limit is refused and the limit itself is accepted. The accepted file
        // stands between two refused ones, so a refusal does not stop the rest of the list.
        store.composer()->attachFiles({outgoing("big.bin", "application/octet-stream", QByteArray(kMaxAttachmentBytes + 1, 'x')),
                           outgoing("exact.bin", "application/octet-stream", QByteArray(kMaxAttachmentBytes, 'x')),
                           outgoing("bigger.bin", "application/octet-stream",
                                    QByteArray(kMaxAttachmentBytes + 1024 * 1024, 'x'))},
                          kAgent);
        QCOMPARE(pendingNames(store), QStringList{"exact.bin"});
        // The limit plus 1024 * 1024 bytes is shown as 26.0 MB. The sentence about big.bin has
        // been replaced by this later one.
        QCOMPARE(store.composer()->chatErrors().value(kAgent), QStringLiteral("bigger.bin is 26.0 MB. The limit is 25.0 MB."));
        // 25 MB go through the fake server; under the sanitizers on a busy
        // machine that alone can take several seconds.
        QTRY_VERIFY_WITH_TIMEOUT(store.composer()->pending().value(kAgent).value(0).ready(), 60000);
    }

    // Files given by URL: one too large, one good image and one pipe. Only the image may be
    // uploaded, and the others must neither block nor stop it.
    void filesOnThisDevice()
    {
        FakeServer server;
        server.route("POST", kUploads, uploadReply("att-1", "shot.png"));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("pipe"));
        // Opening a pipe for reading blocks until someone writes to it, and nobody does here.
        // Reading it like a file could hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString big = dir.filePath(QStringLiteral("big.iso"));
        {
            QFile f(big);
            // resize() sets the length without writing the content, so a file of four times the
            // limit costs little to create.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(kMaxAttachmentBytes * 4));
        }
        const QString shot = dir.filePath(QStringLiteral("shot.png"));
        const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
        {
            QFile f(shot);
            // The block closes the file at its end, so the bytes are written out before the store
            // reads them.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(png) == png.size());
        }

        store.composer()->setChatError(kAgent, QStringLiteral("old"));
        // The pipe comes last so that its refusal is the last sentence set.
        store.composer()->attachLocalFiles({QUrl::fromLocalFile(big), QUrl::fromLocalFile(shot), QUrl::fromLocalFile(fifo)},
                               kAgent);
        // The names appear some time after the call, so they are waited for.
        QTRY_COMPARE(pendingNames(store), QStringList{"shot.png"});
        QCOMPARE(store.composer()->pending().value(kAgent).first().preview, std::optional<QByteArray>(png));
        // This replaces both the old error and the sentence about big.iso.
        QCOMPARE(store.composer()->chatErrors().value(kAgent), QStringLiteral("Could not attach pipe. Only files can be attached."));
        QTRY_COMPARE(requestsTo(server, "POST", kUploads).size(), 1);
        // Only a URL was given, so the type image/png was worked out by the store.
        QVERIFY(requestsTo(server, "POST", kUploads).first().body.contains("Content-Type: image/png\r\n\r\n" + png));

        // Attached alone, so its own sentence stays: four times 25 MB is shown as 100.0 MB.
        store.composer()->attachLocalFiles({QUrl::fromLocalFile(big)}, kAgent);
        QTRY_COMPARE(store.composer()->chatErrors().value(kAgent), QStringLiteral("big.iso is 100.0 MB. The limit is 25.0 MB."));
        // The refused file leaves the one already attached in place.
        QCOMPARE(pendingNames(store), QStringList{"shot.png"});
    }
};

OSTREL_TEST_GUILESS_MAIN(TestStoreDelivery)
#include "tst_store_delivery.moc"
