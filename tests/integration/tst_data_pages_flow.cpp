// The data pages against a fake server: secrets added, removed and read
// again without their value ever leaving the request; the push key file's
// limits and what Save sends; a notification test that waits for every
// request in flight; removing old files only once they were measured for
// the age chosen; and deleting Health data.

#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "settingspages/HealthPageModel.h"
#include "settingspages/NotificationsPageModel.h"
#include "settingspages/PushKeyModel.h"
#include "settingspages/SecretsPageModel.h"
#include "settingspages/StoragePageModel.h"
#include "support/FakeServer.h"
#include "support/StoreKit.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

QStringList capturedPageMessages;

void capturePageMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    capturedPageMessages.append(message);
}

int requestCount(const FakeServer& server, const QByteArray& method, const QByteArray& path)
{
    int n = 0;
    for (const RecordedRequest& request : server.requests())
        n += request.method == method && request.path() == path ? 1 : 0;
    return n;
}

QList<QByteArray> requestTargets(const FakeServer& server, const QByteArray& method)
{
    QList<QByteArray> out;
    for (const RecordedRequest& request : server.requests()) {
        if (request.method == method)
            out.append(request.target);
    }
    return out;
}

// Whether any file under `folder` holds `needle`.
bool anyPageFileHolds(const QString& folder, const QByteArray& needle)
{
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            return true;
    }
    return false;
}

QByteArray pemOfSize(qsizetype size)
{
    QByteArray text = "-----BEGIN PRIVATE KEY-----\nMIGTAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBHkwdwIBAQQg\n-----END PRIVATE KEY-----\n";
    while (text.size() < size)
        text.append('A');
    text.truncate(size);
    return text;
}

QString writeKeyFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

const char* const kPushWithKey
    = "{\"previews\":false,\"devices\":[{\"id\":\"p1\",\"name\":\"Phone\",\"lastSeen\":\"2026-03-05T11:00:00Z\"}],"
      "\"key\":{\"keyId\":\"ABCDE12345\",\"teamId\":\"TEAM123456\"}}";

QByteArray storageReply(qint64 removable, qint64 bytes = 4096)
{
    return QByteArray("{\"database\":1000,\"files\":{\"count\":9,\"bytes\":90000},\"chats\":[{\"agentId\":\"a1\","
                      "\"messages\":3,\"files\":1,\"bytes\":100}],\"removable\":{\"count\":")
        + QByteArray::number(removable) + ",\"bytes\":" + QByteArray::number(bytes) + "}}";
}

} // namespace

class TestDataPagesFlow : public QObject {
    Q_OBJECT

private slots:
    void secretsAddRemoveAndReload()
    {
        const QString value = QStringLiteral("hunter2-value-9f1c");
        FakeServer fake;
        fake.route("GET", "/api/secrets", FakeReply::json(200, "{\"secrets\":[]}"));
        fake.route("PUT", "/api/secrets/MY_KEY_2",
                   FakeReply::json(200, "{\"secret\":{\"name\":\"MY_KEY_2\",\"updatedAt\":\"2026-03-05T11:00:00Z\"}}"));
        StoreRig rig(fake.url());
        capturedPageMessages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(capturePageMessage);

        SecretsPageModel page;
        page.setStore(rig.store.get());
        QVERIFY(page.loading());
        QTRY_VERIFY(page.secrets().has_value());
        QVERIFY(page.showsEmptyText());
        page.startAdding();
        QVERIFY(!page.showsEmptyText()); // the form is open

        page.setName(QStringLiteral("my key-2"));
        page.setValue(value);
        // After this save the server lists the secret.
        fake.route("GET", "/api/secrets",
                   FakeReply::json(200, "{\"secrets\":[{\"name\":\"MY_KEY_2\",\"updatedAt\":\"2026-03-05T11:00:00Z\"},"
                                        "{\"name\":\"A B/C\",\"savedBy\":\"Codex\",\"shared\":true,"
                                        "\"updatedAt\":\"2026-03-05T11:00:00Z\"}]}"));
        page.save();
        QVERIFY(page.busy());
        QTRY_VERIFY(!page.busy());
        QCOMPARE(page.error(), QString());
        QCOMPARE(bodyOf(fake.requests().at(1)), QJsonObject({{"value", value}}));
        QVERIFY(!page.adding());
        QVERIFY(page.name().isEmpty());
        QVERIFY(page.value().isEmpty());
        QCOMPARE(page.secrets()->size(), 2);
        QCOMPARE(requestCount(fake, "GET", "/api/secrets"), 2);

        // A server's name goes into the path as one segment; cancelling asks nothing.
        page.askToRemove(QStringLiteral("A B/C"));
        QCOMPARE(page.removeTitle(), QStringLiteral("Remove A B/C?"));
        page.dismissRemove();
        QVERIFY(!page.removing());
        page.confirmRemove();
        QVERIFY(fake.barrier());
        QCOMPARE(requestTargets(fake, "DELETE").size(), 0);

        fake.route("DELETE", "/api/secrets/A%20B%2FC", FakeReply::json(200, "{}"));
        page.askToRemove(QStringLiteral("A B/C"));
        page.confirmRemove();
        QVERIFY(!page.removing());
        QTRY_VERIFY(!page.busy());
        QCOMPARE(requestTargets(fake, "DELETE"), QList<QByteArray>{"/api/secrets/A%20B%2FC"});
        QCOMPARE(requestCount(fake, "GET", "/api/secrets"), 3);
        QCOMPARE(page.error(), QString());

        qInstallMessageHandler(previous);
        rig.defaults->flush();
        for (const QString& message : std::as_const(capturedPageMessages))
            QVERIFY2(!message.contains(value), qPrintable(message));
        QVERIFY(!anyPageFileHolds(QDir::homePath(), value.toUtf8()));
        QVERIFY(!anyPageFileHolds(rig.folder.path(), value.toUtf8()));
    }

    void failedSaveKeepsTheFormAndSkipsTheReload()
    {
        FakeServer fake;
        fake.route("GET", "/api/secrets", FakeReply::json(200, "{\"secrets\":[]}"));
        fake.route("PUT", "/api/secrets/TOKEN", FakeReply::json(400, "{\"error\":\"Too long.\"}"));
        StoreRig rig(fake.url());
        SecretsPageModel page;
        page.setStore(rig.store.get());
        QTRY_VERIFY(page.secrets().has_value());
        page.startAdding();
        page.setName(QStringLiteral("token"));
        page.setValue(QStringLiteral("abc"));
        page.save();
        QTRY_VERIFY(!page.busy());
        QCOMPARE(page.error(), QStringLiteral("Too long."));
        QVERIFY(!page.error().contains(QStringLiteral("abc")));
        QVERIFY(page.adding());
        QCOMPARE(page.value(), QStringLiteral("abc"));
        QCOMPARE(requestCount(fake, "GET", "/api/secrets"), 1);
        // A failed first read of another server shows an empty list.
        FakeServer down;
        down.route("GET", "/api/secrets", FakeReply::json(500, "{\"error\":\"Broken.\"}"));
        StoreRig other(down.url());
        SecretsPageModel fresh;
        fresh.setStore(other.store.get());
        QTRY_COMPARE(fresh.error(), QStringLiteral("Broken."));
        QVERIFY(fresh.secrets().has_value() && fresh.secrets()->isEmpty());
    }

    void keyFileLimits()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString small = writeKeyFile(folder, "AuthKey_ABCDE12345.p8", pemOfSize(PushKeyModel::kMaxKeyFileBytes));
        const QString large = writeKeyFile(folder, "AuthKey_ZZZZZ99999.p8", pemOfSize(10'000));
        const QString notKey = writeKeyFile(folder, "AuthKey_NOTAKEY123.p8", "-----BEGIN PUBLIC KEY-----\nAAAA\n");
        QByteArray utf16 = QByteArray("\xff\xfe");
        for (char c : QByteArray("PRIVATE KEY"))
            utf16.append(c).append('\0');
        const QString wide = writeKeyFile(folder, "wide.p8", utf16);
        const QString empty = writeKeyFile(folder, "empty.p8", {});
        const QString fifo = folder.filePath("pipe.p8");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        QVERIFY(PushKeyModel::readKeyFile(small).text.has_value());
        QCOMPARE(PushKeyModel::readKeyFile(small).text->size(), PushKeyModel::kMaxKeyFileBytes);
        for (const QString& refused : {large, notKey, wide, empty, fifo, folder.path(), folder.filePath("missing")})
            QVERIFY2(!PushKeyModel::readKeyFile(refused).text, qPrintable(refused));

        // A wrong file after a right one keeps the right one, its name and Key ID.
        PushKeyModel key;
        key.takeFile(QUrl::fromLocalFile(small));
        QCOMPARE(key.chooserLabel(), QStringLiteral("AuthKey_ABCDE12345.p8"));
        QCOMPARE(key.keyID(), QStringLiteral("ABCDE12345"));
        QCOMPARE(key.error(), QString());
        key.takeFile(QUrl::fromLocalFile(large));
        QCOMPARE(key.error(), PushKeyModel::refusedText);
        QCOMPARE(key.chooserLabel(), QStringLiteral("AuthKey_ABCDE12345.p8"));
        QCOMPARE(key.keyID(), QStringLiteral("ABCDE12345"));
        key.takeFile(QUrl::fromLocalFile(fifo));
        QCOMPARE(key.error(), PushKeyModel::refusedText);
        QVERIFY(key.hasFile());
    }

    void keySaveSendsTrimmedIdsAndForgetsTheKey()
    {
        QTemporaryDir folder;
        const QByteArray text = pemOfSize(300);
        const QString path = writeKeyFile(folder, "Copy of AuthKey_ABCDE12345 (2).p8", text);
        FakeServer fake;
        fake.route("PUT", "/api/push/key", FakeReply::json(200, kPushWithKey));
        StoreRig rig(fake.url());
        PushKeyModel key;
        key.setStore(rig.store.get());
        key.takeFile(QUrl::fromLocalFile(path));
        QVERIFY(!key.saveEnabled()); // no Team ID yet
        key.setTeamID(QStringLiteral("  \t"));
        QVERIFY(!key.saveEnabled());
        key.setTeamID(QStringLiteral(" TEAM123456 "));
        QVERIFY(key.saveEnabled());
        key.save();
        QVERIFY(!key.saveEnabled());
        QTRY_VERIFY(!key.busy());
        QCOMPARE(bodyOf(fake.requests().at(0)),
                 QJsonObject({{"keyId", "ABCDE12345"}, {"teamId", "TEAM123456"}, {"key", QString::fromUtf8(text)}}));
        QVERIFY(!key.hasFile());
        QVERIFY(key.hasKey());
        QCOMPARE(key.shownKeyId(), QStringLiteral("ABCDE12345"));
        QCOMPARE(key.teamID(), QStringLiteral(" TEAM123456 "));

        // Removal asks first; cancelling sends nothing.
        fake.route("DELETE", "/api/push/key", FakeReply::json(200, "{\"previews\":false,\"devices\":[]}"));
        key.askToRemove();
        QVERIFY(key.confirming());
        key.dismissRemove();
        QVERIFY(fake.barrier());
        QCOMPARE(requestTargets(fake, "DELETE").size(), 0);
        key.askToRemove();
        key.confirmRemove();
        QTRY_VERIFY(!key.hasKey());
        QCOMPARE(requestTargets(fake, "DELETE").size(), 1);
    }

    void testButtonWaitsForEveryRequestInFlight()
    {
        FakeServer fake;
        fake.route("PATCH", "/api/push", FakeReply::json(200, kPushWithKey));
        StoreRig rig(fake.url());
        NotificationsPageModel page;
        page.setStore(rig.store.get());
        QVERIFY(!page.hasPush());
        page.setPreviews(true);
        QTRY_VERIFY(page.hasPush());
        QTRY_VERIFY(!page.busy());
        QVERIFY(page.showsTestButton());
        QCOMPARE(bodyOf(fake.requests().at(0)), QJsonObject({{"previews", true}}));

        // A quick previews change and a slow device removal run together.
        fake.route("PATCH", "/api/push", FakeReply::json(200, kPushWithKey).withDelay(50ms));
        fake.route("DELETE", "/api/push/devices/p1", FakeReply::json(200, kPushWithKey).withDelay(600ms));
        page.removeDevice(QStringLiteral("p1"));
        page.setPreviews(false);
        QVERIFY(!page.testEnabled());
        QTRY_COMPARE(requestCount(fake, "PATCH", "/api/push"), 2);
        QTest::qWait(200);
        QVERIFY2(!page.testEnabled(), "the first request to end enabled the test while another ran");
        QTRY_VERIFY(page.testEnabled());

        fake.route("POST", "/api/push/test",
                   FakeReply::json(200, QByteArray("{\"results\":[{\"device\":\"Phone\",\"ok\":true,\"detail\":\"Delivered\"}],"
                                                   "\"status\":")
                                            + kPushWithKey + "}"));
        page.sendTest();
        QTRY_VERIFY(page.results().has_value());
        QCOMPARE(page.notices().size(), 1);
        QCOMPARE(page.notices().at(0).toMap().value("text").toString(), QStringLiteral("Phone: Delivered"));
    }

    void pruneOnlyWhatWasMeasuredForTheChosenAge()
    {
        FakeServer fake;
        fake.route("GET", "/api/storage?days=90", FakeReply::json(200, storageReply(0)));
        fake.route("GET", "/api/storage?days=30", FakeReply::json(200, storageReply(1, 2048)).withDelay(400ms));
        fake.route("POST", "/api/storage/prune",
                   FakeReply::json(200, "{\"removed\":{\"count\":1,\"bytes\":2048},\"storage\":" + storageReply(0) + "}"));
        StoreRig rig(fake.url());
        StoragePageModel page;
        QCOMPARE(page.chatsText(), StoragePageModel::measuringText);
        page.setStore(rig.store.get());
        QTRY_VERIFY(page.measured());
        QCOMPARE(page.nothingOldText(), QStringLiteral("No file in a chat is older than 3 months."));
        QVERIFY(!page.showsRemoveButton());
        QCOMPARE(page.chats().size(), 1);

        // Another age: the old numbers stay, but no count is offered until it is measured.
        page.setDays(30);
        QVERIFY(page.measured());
        QVERIFY(page.showsRemoveButton());
        QVERIFY(!page.removeEnabled());
        QCOMPARE(page.removeText(), StoragePageModel::measuringText);
        page.askToRemove();
        QVERIFY(!page.confirming());
        QTRY_VERIFY(page.removeEnabled());
        QCOMPARE(page.removeText(), QStringLiteral("Remove 1 file, 2 KB"));
        page.askToRemove();
        QCOMPARE(page.confirmTitle(), QStringLiteral("Remove 1 file?"));
        QCOMPARE(page.confirmAction(), QStringLiteral("Delete 1 file for good"));
        page.confirmRemove();
        QVERIFY(page.busy());
        QTRY_VERIFY(!page.busy());
        QCOMPARE(requestCount(fake, "POST", "/api/storage/prune"), 1);
        QCOMPARE(bodyOf(fake.requests().last()), QJsonObject({{"days", 30}}));
        QCOMPARE(page.done(), QStringLiteral("Removed 1 file, 2 KB."));
        QCOMPARE(page.nothingOldText(), QStringLiteral("No file in a chat is older than 30 days."));

        // A removal that ends after another age was chosen measures that age again.
        fake.route("GET", "/api/storage?days=30", FakeReply::json(200, storageReply(2)));
        fake.route("POST", "/api/storage/prune",
                   FakeReply::json(200, "{\"removed\":{\"count\":2,\"bytes\":10},\"storage\":" + storageReply(0) + "}")
                       .withDelay(400ms));
        page.setDays(90);
        const int before = requestCount(fake, "GET", "/api/storage");
        page.setDays(30);
        QTRY_VERIFY(page.removeEnabled());
        page.askToRemove();
        page.confirmRemove();
        page.setDays(180);
        QVERIFY(page.done().isEmpty());
        fake.route("GET", "/api/storage?days=180", FakeReply::json(200, storageReply(0)));
        QTRY_VERIFY(!page.busy());
        QCOMPARE(page.done(), QStringLiteral("Removed 2 files, 10 bytes."));
        QTRY_VERIFY(requestCount(fake, "GET", "/api/storage") >= before + 3);
    }

    void closedPageIsNeverWrittenInto()
    {
        FakeServer fake;
        fake.route("GET", "/api/storage", FakeReply::json(200, storageReply(1)).withDelay(200ms));
        StoreRig rig(fake.url());
        auto page = std::make_unique<StoragePageModel>();
        page->setStore(rig.store.get());
        page.reset();
        QTRY_COMPARE(requestCount(fake, "GET", "/api/storage"), 1);
        QTest::qWait(300); // the answer arrives with nobody to take it
    }

    void healthDeleteAndItsRetry()
    {
        FakeServer fake;
        fake.route("DELETE", "/api/health", FakeReply::json(500, "{\"error\":\"Disk full.\"}"));
        StoreRig rig(fake.url());
        HealthPageModel page;
        page.setStore(rig.store.get());
        QVERIFY(!page.deleteEnabled()); // no status from the server yet
        QVERIFY(!page.sectionEnabled()); // nor its state
        rig.store->dispatcher().applyState(appInfo(stateJson({})), std::nullopt);
        QVERIFY(page.sectionEnabled());
        const QJsonObject device{{"id", "d"}, {"name", "Phone"}, {"lastSync", "2026-03-05T11:00:00Z"}};
        rig.store->dispatcher().handleEvent(
            serverEvent(QStringLiteral("health"), QJsonObject{{"devices", QJsonArray{device}}, {"types", QJsonArray{}}}));
        QVERIFY(page.holdsData());
        QVERIFY(page.deleteEnabled());

        page.askToDelete();
        page.dismissDelete();
        QVERIFY(fake.barrier());
        QCOMPARE(requestTargets(fake, "DELETE").size(), 0);

        page.askToDelete();
        page.confirmDelete();
        QTRY_COMPARE(page.error(), QStringLiteral("Disk full."));
        QVERIFY(page.holdsData());
        fake.route("DELETE", "/api/health",
                   FakeReply::json(200, "{\"devices\":[],\"types\":[]}").withDelay(200ms));
        page.askToDelete();
        page.confirmDelete();
        QCOMPARE(page.error(), QString()); // gone at once
        QTRY_VERIFY(!page.holdsData());
        QVERIFY(page.statusText().startsWith(QStringLiteral("Nothing yet.")));
        QVERIFY(!page.deleteEnabled());
    }
};

OSTREL_TEST_GUILESS_MAIN(TestDataPagesFlow)
#include "tst_data_pages_flow.moc"
