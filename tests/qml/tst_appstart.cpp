// The real program starts, shows its themed window and saves a picture of it:
// with nothing saved, with a server given at launch, which it connects to, and
// where the web engine can't start.

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "AppLaunch.h"
#include "support/FakeServer.h"
#include "support/StoreKit.h"

using namespace ostrel::test;

// A warning that names one of the app's QML files fails the start.
static constexpr char appQmlAddress[] = "qrc:/qt/qml/Ostrel/";

class TestAppStart : public QObject {
    Q_OBJECT

private slots:
    void screenshotOfTheFirstWindow()
    {
        QTemporaryDir dir;
        const QString shot = dir.filePath(QStringLiteral("shot.png"));
        QProcess app;
        prepareApp(app, dir, QStringLiteral("offscreen"));
        app.start(QStringLiteral(OSTREL_APP), {QStringLiteral("--screenshot"), shot});
        QVERIFY(app.waitForFinished(60000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        const QByteArray errors = app.readAllStandardError();
        QVERIFY2(errors.indexOf("Ostrel did not start") < 0, "the launch was refused");
        QVERIFY2(!errors.contains(appQmlAddress), errors.constData());

        const QImage image(shot);
        QCOMPARE(image.size(), QSize(1360, 860));
        // The light mono page colour fills the window around the welcome column.
        QCOMPARE(image.pixelColor(10, 10), QColor(0xF5, 0xF5, 0xF4));
        QCOMPARE(image.pixelColor(1350, 850), QColor(0xF5, 0xF5, 0xF4));
    }

    // A server given at launch is connected to and its agents fill the rail;
    // the window is wide at its default size and narrow at 800 points.
    void serverGivenAtLaunchIsConnected_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 0;
        QTest::newRow("narrow") << 800;
    }

    void serverGivenAtLaunchIsConnected()
    {
        QFETCH(int, width);
        FakeServer server;
        QJsonObject state = stateJson({});
        state.insert(QStringLiteral("agents"), QJsonArray{agentJson(QStringLiteral("a1"), QStringLiteral("Ada")),
                                                          agentJson(QStringLiteral("a2"), QStringLiteral("Grace"), QStringLiteral("working")),
                                                          agentJson(QStringLiteral("a3"), QStringLiteral("Linus"), QStringLiteral("asking"))});
        // The Workspace's page loads: one that does not would hold the
        // picture back until the app gives up waiting for it.
        FakeServer workspace;
        FakeReply page = FakeReply::empty(200).withHeader("Content-Type", "text/html; charset=utf-8");
        page.body = "<html><body style=\"margin:0;font:15px sans-serif\"><h2>Launch board</h2></body></html>";
        workspace.route("GET", "/", page);
        state.insert(QStringLiteral("workspace"),
                     QJsonObject{{QStringLiteral("url"), workspace.address() + u'/'},
                                 {QStringLiteral("backend"), QJsonObject{{QStringLiteral("state"), QStringLiteral("none")}}}});
        server.route("GET", "/api/events", FakeReply::eventStream());
        server.route("GET", "/api/state", FakeReply::json(200, bytes(state)));
        // The chat on screen loads, which the picture waits for too.
        server.route("GET", "/api/agents/a1/messages",
                     FakeReply::json(200, bytes(pageJson({messageJson(QStringLiteral("m0"), QStringLiteral("a1"), 1,
                                                                      QStringLiteral("Ready when you are."))}))));

        QTemporaryDir dir;
        const QString shot = dir.filePath(QStringLiteral("connected.png"));
        QProcess app;
        prepareApp(app, dir, QStringLiteral("offscreen"));
        QSignalSpy finished(&app, &QProcess::finished);
        QStringList arguments{QStringLiteral("-ostrel.serverURL"), server.address(), QStringLiteral("--screenshot"), shot};
        if (width > 0)
            arguments << QStringLiteral("--width") << QString::number(width);
        // The fake server answers from this process's event loop, so the
        // test waits by turning it rather than blocking on the app.
        app.start(QStringLiteral(OSTREL_APP), arguments);
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 60000);
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        const QByteArray errors = app.readAllStandardError();
        QVERIFY2(!errors.contains(appQmlAddress), errors.constData());

        QStringList targets;
        for (const RecordedRequest& r : server.requests())
            targets.append(QString::fromUtf8(r.target));
        QVERIFY2(targets.contains(QStringLiteral("/api/events?looks=1")), qPrintable(targets.join(u' ')));
        QVERIFY2(targets.contains(QStringLiteral("/api/state")), qPrintable(targets.join(u' ')));

        const QImage image(shot);
        QCOMPARE(image.size(), QSize(width > 0 ? width : 1360, 860));
        // For a person to look at.
        QDir().mkpath(QStringLiteral(OSTREL_PICTURE_DIR));
        image.save(QStringLiteral(OSTREL_PICTURE_DIR "/app-") + QLatin1StringView(QTest::currentDataTag()) +
                   QStringLiteral(".png"));
        // The product's name in the theme's ink near the top left: the rail's
        // switcher in the wide window, the top bar's agents button in the narrow.
        bool inked = false;
        for (int y = 10; y < 80 && !inked; ++y) {
            for (int x = 10; x < 110 && !inked; ++x)
                inked = image.pixelColor(x, y).lightness() < 100;
        }
        QVERIFY2(inked, "nothing was drawn in ink at the top left");
        // Wide: the rail's colour differs from the chat's beside it; narrow:
        // one pane spans the window.
        const QColor left = image.pixelColor(100, 700);
        const QColor middle = image.pixelColor(width > 0 ? 600 : 500, 700);
        if (width > 0)
            QCOMPARE(left, middle);
        else
            QVERIFY2(left != middle, qPrintable(left.name() + u' ' + middle.name()));
        // A server given at launch is never saved (the store still mirrors its theme).
        QFile preferences(dir.filePath(QStringLiteral("config/com.tryostrel.ostrel.json")));
        QVERIFY(preferences.open(QIODevice::ReadOnly));
        const QByteArray kept = preferences.readAll();
        QVERIFY2(!kept.contains("ostrel.environments") && !kept.contains("ostrel.activeEnvironment"), kept.constData());
        QVERIFY2(kept.contains("ostrel.theme."), kept.constData());
    }

    // Where the web engine can't start, the app never starts it: it stays up
    // with its window once its server named a Workspace page, shows why in
    // the Workspace and says so once on standard error, and nothing asks for
    // the page.
    void workspaceWithoutTheWebEngine_data()
    {
        QTest::addColumn<bool>("asRoot");
        QTest::addColumn<QString>("missingHelper");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("root")
            << true << QString() << QStringLiteral("The Workspace can’t be shown while Ostrel runs as the root user.");
        QTest::newRow("missing-helper")
            << false << QStringLiteral("gone/QtWebEngineProcess")
            << QStringLiteral("The Workspace can’t be shown because the web engine’s helper program is missing.");
    }

    void workspaceWithoutTheWebEngine()
    {
        QFETCH(bool, asRoot);
        QFETCH(QString, missingHelper);
        QFETCH(QString, sentence);
        if (asRoot && ::geteuid() != 0)
            QSKIP("Only a test run as root starts the app as root.");

        FakeServer server;
        QJsonObject state = stateJson({});
        QJsonObject workspace = state.value(QStringLiteral("workspace")).toObject();
        workspace.insert(QStringLiteral("url"), server.address() + QStringLiteral("/board"));
        state.insert(QStringLiteral("workspace"), workspace);
        server.route("GET", "/api/events", FakeReply::eventStream());
        server.route("GET", "/api/state", FakeReply::json(200, bytes(state)));
        server.route("GET", "/board", FakeReply::json(200, "{}"));

        QTemporaryDir dir;
        const QString shot = dir.filePath(QStringLiteral("workspace.png"));
        QProcess app;
        prepareApp(app, dir, QStringLiteral("offscreen"));
        QProcessEnvironment env = app.processEnvironment();
        if (asRoot) {
            // The test runner turns the sandbox off for its own web views.
            env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
            env.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
        }
        if (!missingHelper.isEmpty())
            env.insert(QStringLiteral("QTWEBENGINEPROCESS_PATH"), dir.filePath(missingHelper));
        app.setProcessEnvironment(env);
        QSignalSpy finished(&app, &QProcess::finished);
        // The picture is taken once the store is ready, which is when the
        // Workspace's page is asked for; an engine that started would end
        // the app before.
        app.start(QStringLiteral(OSTREL_APP), {QStringLiteral("-ostrel.serverURL"), server.address(),
                                               QStringLiteral("--screenshot"), shot});
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 60000);
        const QString said = QString::fromUtf8(app.readAllStandardError());
        QVERIFY2(app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0, qPrintable(said));
        QCOMPARE(said.count(sentence), 1);

        QVERIFY(server.barrier());
        for (const RecordedRequest& r : server.requests())
            QVERIFY2(r.path() != "/board", "the page was loaded");

        // The failure view's lines in ink, in the Workspace beside the chat.
        const QImage image(shot);
        QCOMPARE(image.size(), QSize(1360, 860));
        QDir().mkpath(QStringLiteral(OSTREL_PICTURE_DIR));
        image.save(QStringLiteral(OSTREL_PICTURE_DIR "/app-no-web-engine-") + QLatin1StringView(QTest::currentDataTag())
                   + QStringLiteral(".png"));
        int inked = 0;
        for (int y = 380; y < 500; ++y) {
            for (int x = 760; x < 1220; ++x)
                inked += image.pixelColor(x, y).lightness() < 100 ? 1 : 0;
        }
        QVERIFY2(inked > 200, qPrintable(QString::number(inked)));
    }
};

QTEST_GUILESS_MAIN(TestAppStart)
#include "tst_appstart.moc"
