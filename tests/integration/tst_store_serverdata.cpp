// The store's server-data operations against a fake server: the request of
// each, the replies the store keeps, usage reads racing usage events, what
// the checker of relative file paths is given, the settings read of the
// save queue, and the looks of the Workspace.

// The probe image format below is registered as a plugin built into this program.
#define QT_STATICPLUGIN

#include <functional>

#include <QAtomicPointer>
#include <QBuffer>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QTest>
#include <QThread>
#include <QtPlugin>

#include "api/EventStreamParser.h"
#include "settings/SystemAppearance.h"
#include "support/Await.h"
#include "support/FakeServer.h"
#include "support/StoreKit.h"
#include "support/StoreOpsFakes.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

// Compared word for word with the failure of a store built without a server address, so a change
// of the app's wording has to be repeated here.
const QString kNotConnected = QStringLiteral("Ostrel is not connected.");

// A usage report with no runtimes. Boot and seq are what the racing tests tell two reports apart
// by.
QJsonObject usage(const QString& boot, qint64 seq)
{
    return {{"boot", boot}, {"seq", seq}, {"runtimes", QJsonArray{}}};
}

// The report the store holds as one comparable text: boot B1 with seq 5 gives "B1/5". No report
// gives "-", the same mark the data rows use for none. A report without a boot shows "-" in its
// place, and one without a seq shows -1.
QString usageText(const OstrelStore& store)
{
    if (!store.server()->usageReport())
        return QStringLiteral("-");
    return QStringLiteral("%1/%2").arg(store.server()->usageReport()->boot.value_or("-")).arg(store.server()->usageReport()->seq.value_or(-1));
}

// Encodes a small picture in memory, so the fake server can serve real PNG bytes without a file on
// disk.
QByteArray png()
{
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// Reads a made-up picture format, bytes that begin "PROBE-IMAGE", as a 3×3
// picture, and notes the thread that read it.
class ProbeImageHandler final : public QImageIOHandler {
public:
    // Written on whatever thread decodes and read on the test's own, hence atomic, with a release
    // on the write and an acquire on the read. All handlers share it, so a test has to clear it
    // before it looks for a new read.
    static inline QAtomicPointer<QThread> readOn;

    // Peeks and does not read: Qt may ask several plugins about the same device, and bytes taken
    // here would be missing for the next one. 11 is the length of the marker.
    static bool canReadFrom(QIODevice* device) { return device && device->peek(11) == "PROBE-IMAGE"; }
    bool canRead() const override
    {
        if (!canReadFrom(device()))
            return false;
        // canRead() is const, so this relies on the const overload of setFormat().
        setFormat("probe");
        return true;
    }
    bool read(QImage* image) override
    {
        // Takes the bytes off the device, so that canRead() is false afterwards and a reader does
        // not find the same picture a second time.
        device()->readAll();
        readOn.storeRelease(QThread::currentThread());
        *image = QImage(3, 3, QImage::Format_ARGB32);
        image->fill(Qt::blue);
        return true;
    }
};

class ProbeImagePlugin final : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "probe-image-format.json")
public:
    // Answers to the format's name or, when no name is given, to the bytes. Under another format's
    // name the bytes are not looked at. CanRead alone keeps Qt from choosing this plugin to write
    // pictures.
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override
    {
        if (format == "probe" || (format.isEmpty() && ProbeImageHandler::canReadFrom(device)))
            return CanRead;
        return {};
    }
    // The caller takes ownership of the handler, as Qt's image plugins have it, while the device
    // stays the caller's and must outlive the reading.
    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override
    {
        auto* handler = new ProbeImageHandler;
        handler->setDevice(device);
        handler->setFormat(format);
        return handler;
    }
};

// A state whose settings carry this appearance and background picture.
QJsonObject stateWith(const QString& appearance, std::optional<QString> background = std::nullopt,
                      const QJsonObject& extra = {})
{
    // Starts from the default settings written out as JSON, so the object is complete and differs
    // from the defaults just in the fields under test.
    QJsonObject settings = ServerSettings{}.toJson();
    settings.insert("appearance", appearance);
    // With nullopt the key is left as the defaults wrote it, and no null is put over it.
    if (background)
        settings.insert("background", *background);
    QJsonObject state = stateJson({}, std::nullopt, extra);
    // Inserted last, so these settings replace any that were in the state before, including any
    // passed in extra.
    state.insert("settings", settings);
    return state;
}

// Maps the name in a data row to the operation it runs: requests_data() names the call and
// requests() looks it up here. failureOf() reduces operations with different results to one
// signature, which lets them share the map. A name without an entry gives a default-constructed
// Call and no error, because that is what operator[] of a const QMap returns, so a new row needs
// its entry here.
const QMap<QString, Call>& requestCalls()
{
    using S = OstrelStore&;
    // Built once, on the first call, since requests() asks for it again in each row.
    static const QMap<QString, Call> calls = {
        {"history", [](S s) { return failureOf(s.serverData()->loadWorkspaceHistory()); }},
        {"diff", [](S s) { return failureOf(s.serverData()->loadWorkspaceDiff("abc")); }},
        {"restore", [](S s) { return failureOf(s.serverData()->restoreWorkspace("abc")); }},
        {"secrets", [](S s) { return failureOf(s.serverData()->loadSecrets()); }},
        {"save secret", [](S s) { return failureOf(s.serverData()->saveSecret("OPENAI_KEY", "sk-1")); }},
        {"delete secret", [](S s) { return failureOf(s.serverData()->deleteSecret("OPENAI_KEY")); }},
        {"storage", [](S s) { return failureOf(s.serverData()->loadStorage(30)); }},
        {"prune", [](S s) { return failureOf(s.serverData()->pruneStorage(30)); }},
        {"usage", [](S s) { return failureOf(s.serverData()->loadUsage(false)); }},
        {"usage refreshed", [](S s) { return failureOf(s.serverData()->loadUsage(true)); }},
        {"network", [](S s) { return failureOf(s.serverData()->loadNetwork()); }},
        {"public addresses forgotten", [](S s) { return failureOf(s.serverData()->setPublicURL(std::nullopt, std::nullopt)); }},
        {"push previews", [](S s) { return failureOf(s.serverData()->setPushPreviews(true)); }},
        {"push key", [](S s) { return failureOf(s.serverData()->savePushKey("I", "T", "K")); }},
        {"delete push key", [](S s) { return failureOf(s.serverData()->deletePushKey()); }},
        {"remove push device", [](S s) { return failureOf(s.serverData()->removePushDevice("d1")); }},
        {"test push", [](S s) { return failureOf(s.serverData()->sendTestPush()); }},
        {"update check", [](S s) { return failureOf(s.serverData()->checkServerUpdate()); }},
        {"reset health", [](S s) { return failureOf(s.serverData()->resetHealth()); }},
        {"check files",
         [](S s) { return failureOf(ServerDataOperations::checkRelativeFiles(s.serverData(), {"a.txt"})); }},
        {"previewable files",
         [](S s) { return failureOf(ServerDataOperations::loadPreviewableFiles(s.serverData(), "m1", {"b.png"})); }},
        {"reveal a file",
         [](S s) {
             return failureOf(
                 ServerDataOperations::actOnRelativeFile(s.serverData(), RelativeFilesAction::reveal, "a.txt"));
         }},
    };
    return calls;
}

} // namespace

// Qt Test runs the private slots in turn, and a slot with a _data() partner once for each of its
// rows. Servers, rigs and stores are locals, so no row sees what another left in a store.
// ProbeImageHandler::readOn is the changing state that outlives a slot.
class TestStoreServerData : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the whole line the call must produce, as requestLines() writes it: method,
    // target and, where there is one, the body as compact JSON. QJsonObject keeps its keys sorted,
    // so savePushKey("I", "T", "K") is expected as key, keyId, teamId and not in the order of the
    // arguments.
    void requests_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("request");

        QTest::newRow("history") << "history" << "GET /api/workspace/history";
        QTest::newRow("diff") << "diff" << "GET /api/workspace/versions/abc";
        QTest::newRow("restore") << "restore" << R"(POST /api/workspace/restore {"hash":"abc"})";
        QTest::newRow("secrets") << "secrets" << "GET /api/secrets";
        // The secret's name travels in the path, so the body must not repeat it.
        QTest::newRow("save secret, value only") << "save secret" << R"(PUT /api/secrets/OPENAI_KEY {"value":"sk-1"})";
        QTest::newRow("delete secret") << "delete secret" << "DELETE /api/secrets/OPENAI_KEY";
        QTest::newRow("storage") << "storage" << "GET /api/storage?days=30";
        QTest::newRow("prune") << "prune" << R"(POST /api/storage/prune {"days":30})";
        // The flag of loadUsage() picks one of two queries: false asks with open=1 and true with
        // refresh=1, and the two are not combined.
        QTest::newRow("usage") << "usage" << "GET /api/usage?open=1";
        QTest::newRow("usage refreshed") << "usage refreshed" << "GET /api/usage?refresh=1";
        QTest::newRow("network") << "network" << "GET /api/network";
        // A nullopt address becomes an explicit JSON null. A body that merely left the key out
        // would fail this row.
        QTest::newRow("public addresses forgotten")
            << "public addresses forgotten" << R"(PUT /api/network {"publicUrl":null,"workspacePublicUrl":null})";
        QTest::newRow("push previews") << "push previews" << R"(PATCH /api/push {"previews":true})";
        QTest::newRow("push key") << "push key" << R"(PUT /api/push/key {"key":"K","keyId":"I","teamId":"T"})";
        QTest::newRow("delete push key") << "delete push key" << "DELETE /api/push/key";
        QTest::newRow("remove push device") << "remove push device" << "DELETE /api/push/devices/d1";
        // A POST without arguments still carries an empty object as its body, whereas the DELETE
        // rows have no body at all.
        QTest::newRow("test push") << "test push" << "POST /api/push/test {}";
        QTest::newRow("update check") << "update check" << "POST /api/updates/check {}";
        QTest::newRow("reset health") << "reset health" << "DELETE /api/health";
        QTest::newRow("check files") << "check files" << R"(POST /api/files/check {"paths":["a.txt"]})";
        QTest::newRow("previewable files")
            << "previewable files" << R"(POST /api/files/previewable {"message":"m1","paths":["b.png"]})";
        QTest::newRow("reveal a file") << "reveal a file" << R"(POST /api/files/reveal {"path":"a.txt"})";
    }

    // Runs the same call twice: on a store without a server, which must refuse it, and against a
    // server without routes, which records the request and answers 404.
    void requests()
    {
        QFETCH(QString, call);
        QFETCH(QString, request);
        const Call& op = requestCalls()[call];

        StoreRig idle(std::nullopt);
        auto refused = run(op, *idle.store);
        // A call that was not refused gives an empty text here and fails the comparison, so a
        // missing refusal is reported and not dereferenced.
        QCOMPARE(refused ? refused->message : QString(), kNotConnected);
        QCOMPARE(refused ? refused->code : std::nullopt, std::nullopt);

        // Nothing is routed: the server's 404 comes back to the caller and
        // the store keeps what it had.
        FakeServer server;
        StoreRig rig(server.url());
        auto failed = run(op, *rig.store);
        QVERIFY(failed);
        // Compares the whole list, so a second try, or another read made after the failure, would
        // fail the row as well as a wrong request.
        QCOMPARE(requestLines(server), QStringList{request});
        QVERIFY(!rig.store->server()->push() && !rig.store->server()->update() && !rig.store->server()->health() && !rig.store->server()->usageReport());
    }

    // One store goes through four operations in turn, and the later checks count on the earlier
    // ones: the two requests waited for below are the test push and the change of previews. A new
    // operation put in between has to adjust that count.
    void repliesTheStoreKeeps()
    {
        FakeServer server;
        server.route("POST", "/api/push/test",
                     FakeReply::json(200, R"({"results":[],"status":{"previews":false,"devices":[]}})"));
        // The delay keeps the reply back long enough for the stream to reopen while the request is
        // still under way.
        server.route("PATCH", "/api/push",
                     FakeReply::json(200, R"({"previews":true,"devices":[{"id":"d1","name":"Phone",)"
                                          R"("lastSeen":"2025-01-02T03:04:05Z"}]})")
                         .withDelay(200ms));
        server.route("POST", "/api/updates/check", FakeReply::json(200, R"({"current":"1.4.0","latest":"1.5.0",)"
                                                                        R"("available":true})"));
        server.route("DELETE", "/api/health",
                     FakeReply::json(200, R"({"devices":[{"id":"h1","name":"Watch","lastSync":"2025-01-02"}],)"
                                          R"("types":[]})"));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;

        // A test push to no device still brings the push state.
        auto results = awaitTask(store.serverData()->sendTestPush());
        // awaitTask() wraps the operation's own result in a second layer that can be empty, so
        // that layer is tested before ok() is asked.
        QVERIFY(results && results->ok());
        QVERIFY((*results)->isEmpty());
        // The push state is taken from the "status" part of the reply. Previews are off in it, so
        // the true seen later must come from the PATCH reply.
        QVERIFY(store.server()->push() && !store.server()->push()->previews);

        // An answer that arrives after a reconnect is still the server's latest word.
        auto previews = store.serverData()->setPushPreviews(true);
        // The request has to be at the server before the stream reopens. Otherwise the reconnect
        // could come first, and the reply would not cross it.
        QTRY_COMPARE(requestLines(server).size(), 2);
        store.dispatcher().handleStreamOpen();
        QVERIFY(awaitTask(std::move(previews)).value().ok());
        QVERIFY(store.server()->push()->previews);
        QCOMPARE(store.server()->push()->devices.size(), 1);

        auto update = awaitTask(store.serverData()->checkServerUpdate());
        QVERIFY(update && update->ok());
        QCOMPARE((*update)->latest, std::optional<QString>("1.5.0"));
        // The caller and the store must end up with the same value, not just the same version
        // text.
        QCOMPARE(store.server()->update(), std::optional<UpdateInfo>(**update));

        // The server's answer stands, even while it still lists devices.
        QVERIFY(awaitTask(store.serverData()->resetHealth()).value().ok());
        QVERIFY(store.server()->health());
        QCOMPARE(store.server()->health()->devices.size(), 1);
    }

    // The store has held before the read starts, arrived comes by event while the read is under
    // way, and fetched is the read's reply. Seq is comparable within one boot only: with B1/5
    // held, B2/1 arrived and B1/6 fetched, 6 is more than 1 but belongs to a boot the store has
    // left, so B2/1 stays.
    void usageReadsRacingEvents_data()
    {
        QTest::addColumn<QString>("held");    // boot/seq, or "-"
        QTest::addColumn<QString>("arrived"); // a usage event during the read, or "-"
        QTest::addColumn<QString>("fetched");
        QTest::addColumn<QString>("expected");

        QTest::newRow("nothing before or after") << "-" << "-" << "B1/1" << "B1/1";
        QTest::newRow("newer boot arrived: read of the old boot dropped") << "B1/5" << "B2/1" << "B1/6" << "B2/1";
        // Nothing was held when the read began, and still the boot that came by event wins: 9 is
        // not compared with 1.
        QTest::newRow("first report arrived by event: read of another boot dropped")
            << "-" << "B2/1" << "B1/9" << "B2/1";
        // The read is of the boot the event brought, so seq decides again, and 2 is taken over 1.
        QTest::newRow("newer boot arrived: read of that boot taken") << "B1/5" << "B2/1" << "B2/2" << "B2/2";
        QTest::newRow("same boot, older read") << "B1/5" << "-" << "B1/4" << "B1/5";
        QTest::newRow("same boot, newer read") << "B1/5" << "B1/6" << "B1/7" << "B1/7";
    }

    // Keeps the read open by delaying its reply, delivers the event in the gap, then lets the
    // reply land and looks at which report is left.
    void usageReadsRacingEvents()
    {
        QFETCH(QString, held);
        QFETCH(QString, arrived);
        QFETCH(QString, fetched);
        QFETCH(QString, expected);
        // Turns "B1/5" into a report of boot B1 with seq 5. The mark "-" is not a report, so held
        // and arrived are tested for it before they are passed in.
        auto report = [](const QString& text) {
            return usage(text.section(u'/', 0, 0), text.section(u'/', 1).toLongLong());
        };

        FakeServer server;
        server.route("GET", "/api/usage?open=1", FakeReply::json(200, bytes(report(fetched))).withDelay(150ms));
        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        if (held != u"-")
            store.server()->applyUsage(UsageReport::fromJson(report(held)).value());

        auto read = store.serverData()->loadUsage(false);
        // Proves that the read is under way. An event delivered before the request went out would
        // test a report already held, not a race.
        QTRY_COMPARE(requestLines(server).size(), 1);
        if (arrived != u"-")
            store.dispatcher().handleEvent(serverEvent("usage", report(arrived)));
        auto failed = awaitTask(std::move(read));
        // A read whose report is dropped is still a success for its caller. Whether the report was
        // taken shows in the store alone.
        QVERIFY(failed && failed->ok());
        QCOMPARE(usageText(store), expected);
    }

    // A readUsage service takes the place of the HTTP read. This store has no server and would
    // refuse the call, yet with the service the load succeeds, hands on the refresh flag and keeps
    // the report like a fetched one.
    void usageFromTheReplacementRead()
    {
        StoreRig rig(std::nullopt);
        QList<bool> asked;
        // The captures of a coroutine lambda live in the lambda and not in the coroutine's frame,
        // so the function has to stay stored in the services for as long as a read runs.
        rig.with([&](OstrelStore::Services& s) { s.readUsage = [&](bool refresh) -> QCoro::Task<Result<UsageReport, OstrelError>> {
            asked.append(refresh);
            co_return UsageReport::fromJson(usage("F", 3)).value();
        }; });
        QVERIFY(awaitTask(rig.store->serverData()->loadUsage(true)).value().ok());
        QCOMPARE(asked, QList<bool>{true});
        QCOMPARE(usageText(*rig.store), QStringLiteral("F/3"));
    }

    // A permit needs four things together: a loopback address, file actions in the state, a state
    // at all, and the environment being the selected one. The first two rows have them all, and
    // each later row takes away exactly one, so a failing row points at the condition that was
    // missed.
    void relativeFilesPermit_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("actions");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("visit");
        QTest::addColumn<bool>("permit");

        const QUrl local("http://127.0.0.1:8800");
        QTest::newRow("this machine, ready and selected") << local << true << true << true << true;
        QTest::newRow("::1") << QUrl("http://[::1]:8800") << true << true << true << true;
        QTest::newRow("no file actions") << local << false << true << true << false;
        QTest::newRow("another machine") << QUrl("https://studio.example.net") << true << true << true << false;
        QTest::newRow("not ready") << local << true << false << true << false;
        QTest::newRow("not the selected environment") << local << true << true << false << false;
    }

    void relativeFilesPermit()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, actions);
        QFETCH(bool, ready);
        QFETCH(bool, visit);
        QFETCH(bool, permit);

        StoreRig rig(url);
        OstrelStore& store = *rig.store;
        // A value stands for this store's environment being selected and nullopt for it not being
        // so. The permit's yes or no depends here on a value being present, not on which number it
        // is.
        store.setVisitSource([visit] { return visit ? std::optional<qint64>(4) : std::nullopt; });
        // In the "not ready" row the state is never applied, so the store has not heard of any
        // file actions although the column says true.
        if (ready)
            store.dispatcher().applyState(
                appInfo(stateJson({}, std::nullopt, {{"local", actions}, {"filePreviews", true}})), std::nullopt);
        const auto got = ServerDataOperations::relativeFilesPermit(store.serverData());
        QCOMPARE(got.has_value(), permit);
        if (got) {
            QVERIFY(got->pictures);
            // The permit carries the moment it was given at. Nothing touches the store between the
            // two calls, so a moment captured now must be equal.
            QCOMPARE(got->moment, store.captureMoment());
        }
    }

    // Weak does not keep the operations alive: once the store is destroyed it tests false, and the
    // static functions have to answer by themselves. Checking files gives a failure with a
    // message, while asking for a permit or a picture's address gives nullopt.
    void relativeFilesOfAStoreThatIsGone()
    {
        ServerDataOperations::Weak gone;
        {
            // The inner block ends the rig, and the store with it, while the handle lives on.
            // Getting an address here first shows that the handle worked, so the nullopt at the
            // end comes from the store being gone.
            StoreRig rig(QUrl("http://127.0.0.1:8800"));
            gone = rig.store->serverData();
            QVERIFY(ServerDataOperations::relativeFileImageURL(gone, "m1", "a b.png"));
        }
        QVERIFY(!gone);
        // run() wants a store to hand over, so it gets an idle one that the lambda ignores. That
        // temporary rig lives until the whole expression ends, which is after run() has returned.
        auto moved = run([&](OstrelStore&) { return failureOf(ServerDataOperations::checkRelativeFiles(gone, {"a"})); },
                         *StoreRig(std::nullopt).store);
        QCOMPARE(moved ? moved->message : QString(),
                 QStringLiteral("Ostrel moved on before that was done. Nothing was opened."));
        QCOMPARE(ServerDataOperations::relativeFilesPermit(gone), std::nullopt);
        QCOMPARE(ServerDataOperations::relativeFileImageURL(gone, "m1", "a.png"), std::nullopt);
    }

    // Tries one read with four sources: an empty handle, a store without a client, that same store
    // with a readState service, and a store with a server. The first two fail with different
    // messages, so a removed Ostrel can be told from one that is not connected.
    void settingsReadOfTheSaveQueue()
    {
        ServerDataOperations::Weak gone;
        auto removed = awaitTask(ServerDataOperations::readServerSettings(gone));
        QCOMPARE(removed->error().message, QStringLiteral("This Ostrel was removed, so nothing more is saved to it."));

        StoreRig idle(std::nullopt);
        auto notConnected = awaitTask(ServerDataOperations::readServerSettings(idle.store->serverData()));
        QCOMPARE(notConnected->error().message, kNotConnected);

        // The store still has no client, so the replacement read has to be tried before the
        // refusal for a missing connection, or this step would fail.
        idle.with([&](OstrelStore::Services& s) { s.readState = []() -> QCoro::Task<Result<AppInfo, OstrelError>> {
            co_return appInfo(stateWith("dark"));
        }; });
        auto replaced = awaitTask(ServerDataOperations::readServerSettings(idle.store->serverData()));
        QCOMPARE(replaced->value().appearance, Appearance::dark);

        FakeServer server;
        // Light here and dark above, so neither source's answer can pass for the other's.
        server.route("GET", "/api/state", FakeReply::json(200, bytes(stateWith("light"))));
        StoreRig rig(server.url());
        auto read = awaitTask(ServerDataOperations::readServerSettings(rig.store->serverData()));
        QCOMPARE(read->value().appearance, Appearance::light);
        QCOMPARE(requestLines(server), QStringList{"GET /api/state"});
    }

    // start() must order nothing when something it needs is missing: no state yet, a Workspace
    // without a valid address, or no client. It reports no error for these, so the empty list of
    // started looks is what shows it.
    void looksNeedAClientAndAWorkspace()
    {
        const LookRequest request{"L1", "2025-01-02T03:04:05Z", {}, {}, {}, {}};
        StoreRig rig(QUrl("http://127.0.0.1:8800"));
        rig.store->looks().start(request); // no snapshot yet: no Workspace
        QJsonObject broken = stateJson({});
        // A space is not allowed in a host name, so this state has a Workspace whose address is
        // not a valid QUrl.
        broken.insert("workspace", QJsonObject{{"url", "http://exa mple"}, {"backend", QJsonObject{{"state", "none"}}}});
        rig.store->dispatcher().applyState(appInfo(broken), std::nullopt);
        rig.store->looks().start(request);
        QCOMPARE(rig.neighbours.looksStarted, QStringList{});

        StoreRig idle(std::nullopt);
        // The reverse case: the state brings a usable Workspace, but the store has no client to
        // send a picture with.
        idle.store->dispatcher().applyState(appInfo(stateJson({})), std::nullopt);
        idle.store->looks().start(request);
        QCOMPARE(idle.neighbours.looksStarted, QStringList{});
    }

    // A setting of light or dark decides by itself. The system's scheme counts under "system"
    // alone, and a scheme that is not known yet gives a light look.
    void lookAppearance_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<QString>("system"); // dark, light or unknown
        QTest::addColumn<bool>("dark");

        QTest::newRow("light wins over a dark system") << "light" << "dark" << false;
        QTest::newRow("dark") << "dark" << "light" << true;
        QTest::newRow("system, dark") << "system" << "dark" << true;
        QTest::newRow("system, light") << "system" << "light" << false;
        QTest::newRow("system, not known yet") << "system" << "unknown" << false;
    }

    // Follows a look from its request to the upload: start() places an order with the neighbours,
    // the order carries the darkness and the Workspace address, and deliver() posts the picture to
    // the server.
    void lookAppearance()
    {
        QFETCH(QString, appearance);
        QFETCH(QString, system);
        QFETCH(bool, dark);

        FakeServer server;
        server.route("POST", "/api/workspace/looks/L1", FakeReply::json(200, "{}"));
        StoreRig rig(server.url());
        SystemAppearance scheme(nullptr);
        // For "unknown" no scheme is set, which leaves the object as it was constructed.
        if (system != u"unknown")
            scheme.setColorScheme(system == u"dark" ? ColorScheme::dark : ColorScheme::light);
        rig.with([&](OstrelStore::Services& s) { s.systemAppearance = &scheme; });
        rig.store->dispatcher().applyState(appInfo(stateWith(appearance)), std::nullopt);

        rig.store->looks().start(LookRequest{"L1", "2025-01-02T03:04:05Z", {}, {}, {}, {}});
        QCOMPARE(rig.neighbours.lookOrders.size(), 1);
        // A reference into the rig's list, so it holds only as long as no further look is ordered.
        const LookOrder& order = rig.neighbours.lookOrders.first();
        QCOMPARE(order.dark, dark);
        QCOMPARE(order.workspace, QUrl("http://127.0.0.1:8801"));

        QVERIFY(awaitDone(order.deliver(QByteArray("PNGDATA"))));
        // The bytes given to deliver() go out as base64 inside the JSON body. The appearance sent
        // is the resolved one: a row with "system" posts dark or light, not the word system.
        const QString body = QStringLiteral(R"({"appearance":"%1","png":"UE5HREFUQQ=="})").arg(dark ? "dark" : "light");
        QCOMPARE(requestLines(server), QStringList{"POST /api/workspace/looks/L1 " + body});
    }

    // deliver() takes picture bytes or a text. A text means that the look failed, and it is posted
    // as "error" in place of the appearance and the picture. The server answers this report with
    // 500, and the task must still end, with the report sent once.
    void failedLookIsReported()
    {
        FakeServer server;
        server.route("POST", "/api/workspace/looks/L2", FakeReply::json(500, "{}"));
        StoreRig rig(server.url());
        rig.store->dispatcher().applyState(appInfo(stateJson({})), std::nullopt);
        rig.store->looks().start(LookRequest{"L2", "2025-01-02T03:04:05Z", {}, {}, {}, {}});
        QCOMPARE(rig.neighbours.lookOrders.size(), 1);
        QVERIFY(awaitDone(rig.neighbours.lookOrders.first().deliver(QStringLiteral("The page did not load."))));
        QCOMPARE(requestLines(server),
                 QStringList{R"(POST /api/workspace/looks/L2 {"error":"The page did not load."})"});
    }

    // Bytes that do not decode count the same as no background: the backdrop is still drawn, just
    // without a picture.
    void lookBackdrop_data()
    {
        QTest::addColumn<QByteArray>("served"); // the background picture's bytes; empty: no picture set
        QTest::addColumn<bool>("picture");

        QTest::newRow("a picture behind the page") << png() << true;
        QTest::newRow("bytes that are not a picture") << QByteArray("not a picture") << false;
        QTest::newRow("no background set") << QByteArray() << false;
    }

    void lookBackdrop()
    {
        QFETCH(QByteArray, served);
        QFETCH(bool, picture);
        checkLookBackdrop(served, picture);
    }

    // A large picture takes a while to decode: the window must not wait for it.
    void lookPictureIsDecodedOffTheWindowThread()
    {
        // Cleared first, so that a thread noted by an earlier read cannot pass for this one.
        ProbeImageHandler::readOn.storeRelease(nullptr);
        checkLookBackdrop("PROBE-IMAGE", true);
        // A failed check inside the helper leaves the helper alone, not this slot, so the slot has
        // to stop by itself before it judges the thread.
        if (QTest::currentTestFailed())
            return;
        // The thread may have ended by now, so the pointer is compared and not followed.
        QThread* readOn = ProbeImageHandler::readOn.loadAcquire();
        QVERIFY(readOn); // the probe format was the one read
        QVERIFY(readOn != QThread::currentThread());
    }

    // The job is 300×200, and a place of that same size is the live pane. The picture then covers
    // the window behind the pane: with the pane at (120, 40) in a window of 900×600, it starts at
    // (-120, -40) and is 900×600. The other rows fall back to filling the job from (0, 0).
    void lookPicturePlace_data()
    {
        QTest::addColumn<std::optional<LookPlace>>("place");
        QTest::addColumn<QRectF>("rect");

        const LookPlace live{"/", QSizeF(300, 200), QPointF(120, 40), QSizeF(900, 600), {}};
        QTest::newRow("the live pane: the window's background behind it")
            << std::optional(live) << QRectF(-120, -40, 900, 600);
        LookPlace other = live;
        // One unit taller than the job is enough for the place not to count as the live pane.
        other.size = QSizeF(300, 201);
        QTest::newRow("another size: the whole picture") << std::optional(other) << QRectF(0, 0, 300, 200);
        LookPlace noWindow = live;
        noWindow.window.reset();
        QTest::newRow("no window size") << std::optional(noWindow) << QRectF(0, 0, 300, 200);
        QTest::newRow("no place") << std::optional<LookPlace>() << QRectF(0, 0, 300, 200);
    }

    // Works out the geometry without a store, a server or a renderer. The size in the job is what
    // the place is measured against.
    void lookPicturePlace()
    {
        QFETCH(std::optional<LookPlace>, place);
        QFETCH(QRectF, rect);
        const LookJob job{QUrl("http://127.0.0.1:8801"), QSize(300, 200), false, {}};
        QCOMPARE(LookOrders::placeLookPicture(job, place), rect);
    }

private:
    // Draws a look's backdrop with `served` as the background picture (no
    // picture set when empty) and checks what the renderer was given.
    void checkLookBackdrop(const QByteArray& served, bool picture)
    {
        FakeServer server;
        // The reply is labelled image/png whatever its bytes are, so the bytes decide the outcome,
        // and the probe format has to be recognised by its content.
        server.route("GET", "/api/settings/background/bg.png",
                     FakeReply::json(200, served).withHeader("Content-Type", "image/png"));
        StoreRig rig(server.url());
        FakeLookRenderer renderer;
        rig.with([&](OstrelStore::Services& s) { s.lookRenderer = &renderer; });
        rig.store->dispatcher().applyState(appInfo(stateWith("dark", served.isEmpty() ? std::nullopt
                                                                                     : std::optional<QString>("bg.png"))),
                                          std::nullopt);
        rig.store->looks().start(LookRequest{"L1", "2025-01-02T03:04:05Z", {}, {}, {}, {}});
        QCOMPARE(rig.neighbours.lookOrders.size(), 1);

        const LookJob job{QUrl("http://127.0.0.1:8801"), QSize(300, 200), true, {}};
        // Without a place the picture fills the look, which is why the rectangle checked below is
        // the whole 300×200. It is the same when there is no picture to draw in it.
        auto drawn = awaitTask(rig.neighbours.lookOrders.first().backdrop(job, std::nullopt));
        QVERIFY(drawn && *drawn);
        QCOMPARE((*drawn)->size(), QSize(300, 200));
        QCOMPARE(renderer.drawn.size(), 1);
        const LookBackdrop& backdrop = renderer.drawn.first();
        QCOMPARE(backdrop.picture.has_value(), picture);
        // The flag and the palette are separate fields, so both are checked: a dark look drawn
        // with a light palette would fail here.
        QVERIFY(backdrop.dark && backdrop.palette.dark);
        QCOMPARE(backdrop.pictureRect, QRectF(0, 0, 300, 200));
        // Read like any picture: never with the device's token.
        for (const RecordedRequest& r : server.requests())
            QVERIFY(!r.hasHeader("Authorization"));
    }
};

// A static plugin is not found until it is imported, and without the import below the probe
// picture would not decode. The .moc is included because classes with Q_OBJECT are declared in
// this .cpp, so their meta-object code has to be compiled along with it.
OSTREL_TEST_GUILESS_MAIN(TestStoreServerData)
Q_IMPORT_PLUGIN(ProbeImagePlugin)
#include "tst_store_serverdata.moc"
