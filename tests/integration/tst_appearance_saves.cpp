// The Appearance page's saves against a fake server: a chosen background
// picture is read off the main thread and uploaded up to its limit, one byte
// more or a pipe is refused without a request; a pane's changes are shown at
// once and sent as one request after 0.35 s of quiet, per pane and in order,
// also when the page has closed meanwhile.

#include <sys/stat.h>

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include "settingspages/BackgroundImageModel.h"
#include "settingspages/PaneEffectsModel.h"
#include "support/FakeServer.h"
#include "support/StoreKit.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

// With no edit the body holds plain default settings, because an empty std::function tests false
// and is not called. Either way the fake server answers with a whole settings object, not just the
// field under test.
QByteArray answerWith(const std::function<void(ServerSettings&)>& edit = {})
{
    ServerSettings settings;
    if (edit)
        edit(settings);
    return QJsonDocument(settings.toJson()).toJson(QJsonDocument::Compact);
}

// Matches by prefix, so "/api/settings" and "/api/settings/background" both count, while requests
// to other addresses do not disturb the numbers. The order of server.requests() is kept, which the
// test with two panes relies on.
QList<RecordedRequest> settingsRequests(const FakeServer& server)
{
    QList<RecordedRequest> out;
    for (const RecordedRequest& request : server.requests()) {
        if (request.path().startsWith("/api/settings"))
            out.append(request);
    }
    return out;
}

// A field without a problem gives an empty string here, so comparing with QString() means that the
// background was not refused.
QString backgroundProblem(OstrelStore& store)
{
    return store.server()->settingsSaves()->problems().value(SettingsField::of(SettingsField::Kind::background));
}

// resize() grows the new file with zero bytes, so nothing but its name makes it look like a
// picture. If the file cannot be made, the URL is empty.
QUrl fileOfSize(const QTemporaryDir& folder, const QString& name, qint64 size)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return {};
    return QUrl::fromLocalFile(path);
}

} // namespace

// Each test makes its own server and store, so no settings carry over from one to the next. The
// models are declared after the store's rig: locals go in reverse order, so a model is gone before
// the store it was given.
class TestAppearanceSaves : public QObject {
    Q_OBJECT

private slots:
    void pictureUpToTheLimitIsUploaded()
    {
        FakeServer server;
        server.route("PUT", "/api/settings/background",
                     FakeReply::json(200, answerWith([](ServerSettings& s) { s.background = QStringLiteral("bg 1.png"); })));
        StoreRig rig(server.url());
        QTemporaryDir folder;
        BackgroundImageModel row;
        row.setStore(rig.store.get());
        QCOMPARE(row.chooseText(), QStringLiteral("Choose image"));

        // Exactly maxBytes is still accepted; the row "one byte over" below tries maxBytes + 1.
        // The read and the upload finish later, hence the waiting checks.
        row.importFile(fileOfSize(folder, QStringLiteral("limit.png"), BackgroundImageModel::maxBytes));
        QTRY_COMPARE(settingsRequests(server).size(), 1);
        QCOMPARE(settingsRequests(server).at(0).body.size(), BackgroundImageModel::maxBytes);
        // The server's name for the picture goes into its address as one segment.
        QTRY_VERIFY(row.hasImage());
        QCOMPARE(row.chooseText(), QStringLiteral("Replace image"));
        // FullyEncoded keeps the space in "bg 1.png" as %20. The default form of toString() would
        // show a plain space, and the check could not tell whether the name was encoded.
        QVERIFY2(row.thumbnail().toString(QUrl::FullyEncoded).endsWith("/api/settings/background/bg%201.png"),
                 qPrintable(row.thumbnail().toString()));
        QCOMPARE(backgroundProblem(*rig.store), QString());
    }

    void refusedFilesSendNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("one byte over") << "large" << "Choose an image up to 10 MB.";
        QTest::newRow("a pipe") << "fifo" << "Only picture files can be chosen.";
        QTest::newRow("a folder") << "folder" << "Only picture files can be chosen.";
        QTest::newRow("missing") << "missing" << "The picture could not be found.";
    }
    void refusedFilesSendNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        FakeServer server;
        server.route("PUT", "/api/settings/background", FakeReply::json(200, answerWith()));
        StoreRig rig(server.url());
        QTemporaryDir folder;
        QUrl file;
        if (kind == u"large") {
            file = fileOfSize(folder, QStringLiteral("large.png"), BackgroundImageModel::maxBytes + 1);
        } else if (kind == u"fifo") {
            const QString path = folder.filePath(QStringLiteral("pipe.png"));
            // The .png name and mode 0600 leave the file type as the only thing that tells this
            // pipe from a readable picture.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            file = QUrl::fromLocalFile(path);
        } else if (kind == u"folder") {
            file = QUrl::fromLocalFile(folder.path());
        } else {
            // This file is never created: the address is well formed but leads nowhere.
            file = QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.png")));
        }
        BackgroundImageModel row;
        row.setStore(rig.store.get());
        row.importFile(file);
        // A pipe nobody writes to would hang a reader: it is refused at once.
        QTRY_COMPARE_WITH_TIMEOUT(backgroundProblem(*rig.store), problem, 2000);
        QCOMPARE(row.reading(), false);
        // A count of zero proves little while a request may still be on its way, so the barrier
        // has to come before it.
        QVERIFY(server.barrier());
        QCOMPARE(settingsRequests(server).size(), 0);
        QVERIFY(rig.store->server()->settingsSaving().isIdle());
    }

    void removeSendsARemoval()
    {
        FakeServer server;
        server.route("DELETE", "/api/settings/background", FakeReply::json(200, answerWith()));
        StoreRig rig(server.url());
        BackgroundImageModel row;
        row.setStore(rig.store.get());
        row.remove();
        QTRY_COMPARE(settingsRequests(server).size(), 1);
        QCOMPARE(settingsRequests(server).at(0).method, QByteArray("DELETE"));
    }

    void aDragIsOneRequestAfterTheQuiet()
    {
        FakeServer server;
        server.route("PATCH", "/api/settings", FakeReply::json(200, answerWith([](ServerSettings& s) {
                                                                  s.panes.chat.blur = 20;
                                                              })));
        StoreRig rig(server.url());
        // Held by pointer so that the test can destroy it before the save is due. The scheduler
        // belongs to the rig and lives on.
        auto pane = std::make_unique<PaneEffectsModel>(rig.scheduler);
        pane->setStore(rig.store.get());
        pane->setPane(BackgroundPane::chat);
        QCOMPARE(pane->blur(), 12);
        // Eight changes, 13 to 20, each followed by 200 ms. That is shorter than the 350 ms of
        // quiet, so every change starts the wait again and no request leaves during the loop.
        for (int blur = 13; blur <= 20; ++blur) {
            pane->setBlur(blur);
            // Each step shows at once.
            QCOMPARE(rig.store->server()->settings().panes.chat.blur, qint64(blur));
            QCOMPARE(pane->blurText(), QString::number(blur) + QStringLiteral(" px"));
            rig.scheduler.advance(200ms);
        }
        // The page may close before the quiet ends; the save still goes.
        pane.reset();
        // The loop already let 200 ms pass after the last change. 149 ms more makes 349, still too
        // early; the next millisecond completes the 350.
        rig.scheduler.advance(149ms);
        QVERIFY(server.barrier());
        QCOMPARE(settingsRequests(server).size(), 0);
        rig.scheduler.advance(1ms);
        QTRY_COMPARE(settingsRequests(server).size(), 1);
        // The pane goes out whole, with the fields nobody touched at their current values, and the
        // other panes are left out.
        QCOMPARE(bodyOf(settingsRequests(server).at(0)),
                 QJsonDocument::fromJson(R"({"panes":{"chat":{"opacity":82,"blur":20,"glass":false,"tint":null}}})")
                     .object());
        QTRY_VERIFY(rig.store->server()->settingsSaving().isIdle());
        QCOMPARE(rig.store->server()->settings().panes.chat.blur, qint64(20));
        // Taking in the server's answer must not count as a new change, which would send a second
        // request.
        QVERIFY(server.barrier());
        QCOMPARE(settingsRequests(server).size(), 1);
    }

    void twoPanesSendTwoRequestsInOrder()
    {
        FakeServer server;
        // The delay keeps the first answer outstanding for a while, so the second save comes due
        // before the first has finished.
        server.route("PATCH", "/api/settings", FakeReply::json(200, answerWith()).withDelay(50ms));
        StoreRig rig(server.url());
        // This model gets no setPane(), so it edits the pane it starts with; the first expected
        // body shows that this is agents.
        PaneEffectsModel agents(rig.scheduler);
        agents.setStore(rig.store.get());
        PaneEffectsModel workspace(rig.scheduler);
        workspace.setStore(rig.store.get());
        workspace.setPane(BackgroundPane::workspace);

        // The green part 0.5 becomes 128 of 255, which is 80 in hex, hence "#ff8000" in the
        // request.
        agents.pickTint(QColor::fromRgbF(1.0f, 0.5f, 0.0f));
        rig.scheduler.advance(100ms);
        workspace.setGlass(true);
        // The agents change is due at 350 ms and the workspace change, made at 100 ms, at 450 ms.
        // This step ends at 450, so both come due within it, agents first.
        rig.scheduler.advance(350ms);
        QTRY_COMPARE(settingsRequests(server).size(), 2);
        QCOMPARE(bodyOf(settingsRequests(server).at(0)),
                 QJsonDocument::fromJson(R"({"panes":{"agents":{"opacity":82,"blur":12,"glass":false,"tint":"#ff8000"}}})")
                     .object());
        QCOMPARE(bodyOf(settingsRequests(server).at(1)),
                 QJsonDocument::fromJson(R"({"panes":{"workspace":{"opacity":82,"blur":12,"glass":true,"tint":null}}})")
                     .object());
    }

    void resetIsOneChange()
    {
        FakeServer server;
        server.route("PATCH", "/api/settings", FakeReply::json(200, answerWith()));
        StoreRig rig(server.url());
        PaneEffectsModel pane(rig.scheduler);
        pane.setStore(rig.store.get());
        QCOMPARE(pane.canReset(), false);
        pane.setOpacity(40.4);
        pane.setGlass(true);
        QCOMPARE(pane.opacity(), 40);
        QVERIFY(pane.canReset());
        // No time passes between the two edits and the reset, so all three fall into one quiet
        // period. The single request carries the final values, although these equal the ones the
        // pane started with.
        pane.reset();
        QCOMPARE(pane.canReset(), false);
        rig.scheduler.advance(350ms);
        QTRY_COMPARE(settingsRequests(server).size(), 1);
        QCOMPARE(bodyOf(settingsRequests(server).at(0)),
                 QJsonDocument::fromJson(R"({"panes":{"agents":{"opacity":82,"blur":12,"glass":false,"tint":null}}})")
                     .object());
    }
};

OSTREL_TEST_GUILESS_MAIN(TestAppearanceSaves)
#include "tst_appearance_saves.moc"
