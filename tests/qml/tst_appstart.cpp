// The real program starts, shows its themed window and saves a picture of it:
// with nothing saved, and with a server given at launch, which it connects to.

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "support/FakeServer.h"
#include "support/StoreKit.h"

using namespace ostrel::test;

namespace {

// The app with its own home and no session bus (the desktop's appearance
// then reads as light).
void prepare(QProcess& app, const QTemporaryDir& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("no-bus")));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    app.setProcessEnvironment(env);
}

} // namespace

class TestAppStart : public QObject {
    Q_OBJECT

private slots:
    void screenshotOfTheFirstWindow()
    {
        QTemporaryDir dir;
        const QString shot = dir.filePath(QStringLiteral("shot.png"));
        QProcess app;
        prepare(app, dir);
        app.start(QStringLiteral(OSTREL_APP), {QStringLiteral("--screenshot"), shot});
        QVERIFY(app.waitForFinished(60000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY2(app.readAllStandardError().indexOf("Ostrel did not start") < 0, "the launch was refused");

        const QImage image(shot);
        QCOMPARE(image.size(), QSize(1360, 860));
        // The light mono page colour fills the window around the welcome column.
        QCOMPARE(image.pixelColor(10, 10), QColor(0xF5, 0xF5, 0xF4));
        QCOMPARE(image.pixelColor(1350, 850), QColor(0xF5, 0xF5, 0xF4));
    }

    void serverGivenAtLaunchIsConnected()
    {
        FakeServer server;
        QJsonObject state = stateJson({});
        state.insert(QStringLiteral("agents"), QJsonArray{agentJson(QStringLiteral("a1"), QStringLiteral("Ada")),
                                                          agentJson(QStringLiteral("a2"), QStringLiteral("Grace"))});
        server.route("GET", "/api/events", FakeReply::eventStream());
        server.route("GET", "/api/state", FakeReply::json(200, bytes(state)));

        QTemporaryDir dir;
        const QString shot = dir.filePath(QStringLiteral("connected.png"));
        QProcess app;
        prepare(app, dir);
        QSignalSpy finished(&app, &QProcess::finished);
        // The fake server answers from this process's event loop, so the
        // test waits by turning it rather than blocking on the app.
        app.start(QStringLiteral(OSTREL_APP),
                  {QStringLiteral("-ostrel.serverURL"), server.address(), QStringLiteral("--screenshot"), shot});
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 60000);
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);

        QStringList targets;
        for (const RecordedRequest& r : server.requests())
            targets.append(QString::fromUtf8(r.target));
        QVERIFY2(targets.contains(QStringLiteral("/api/events?looks=1")), qPrintable(targets.join(u' ')));
        QVERIFY2(targets.contains(QStringLiteral("/api/state")), qPrintable(targets.join(u' ')));

        const QImage image(shot);
        QCOMPARE(image.size(), QSize(1360, 860));
        QCOMPARE(image.pixelColor(1350, 850), QColor(0xF5, 0xF5, 0xF4));
        // The connected screen lists the agents in the theme's ink at its top left.
        bool inked = false;
        for (int y = 28; y < 80 && !inked; ++y) {
            for (int x = 28; x < 80 && !inked; ++x)
                inked = image.pixelColor(x, y).lightness() < 100;
        }
        QVERIFY2(inked, "the agent names were not drawn");
        // A server given at launch is never saved (the store still mirrors its theme).
        QFile preferences(dir.filePath(QStringLiteral("config/com.tryostrel.ostrel.json")));
        QVERIFY(preferences.open(QIODevice::ReadOnly));
        const QByteArray kept = preferences.readAll();
        QVERIFY2(!kept.contains("ostrel.environments") && !kept.contains("ostrel.activeEnvironment"), kept.constData());
        QVERIFY2(kept.contains("ostrel.theme."), kept.constData());
    }
};

QTEST_GUILESS_MAIN(TestAppStart)
#include "tst_appstart.moc"
