// The real program starts, shows its themed window and saves a picture of it.

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestAppStart : public QObject {
    Q_OBJECT

private slots:
    void screenshotOfTheFirstWindow()
    {
        QTemporaryDir dir;
        const QString shot = dir.filePath(QStringLiteral("shot.png"));
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // No session bus: the desktop's appearance reads as light.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("no-bus")));
        app.setProcessEnvironment(env);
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
};

QTEST_GUILESS_MAIN(TestAppStart)
#include "tst_appstart.moc"
