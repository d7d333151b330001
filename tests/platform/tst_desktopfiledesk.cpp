// Revealing files goes to the file manager's D-Bus service (a stand-in on a
// private session bus here), with the files as URIs; nothing else is run.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QRegularExpression>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "platform/linux/DesktopFileDesk.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// Q_CLASSINFO sets the interface name its slots are exported under; without it QtDBus would derive
// one from the class name and calls to FileManager1 would not match.
class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // One entry per call, so a test can tell two files shown together from two separate calls.
    QList<QStringList> shown;
public slots:
    // The slot's name and parameter types form the D-Bus method: a list of strings and a string.
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId);
        shown.append(uris);
        emit called();
    }
signals:
    void called();
};

} // namespace

class TestDesktopFileDesk : public QObject {
    Q_OBJECT

    QProcess m_daemon;
    // Each test opens its own named connections to this address.
    QString m_address;

private slots:
    void initTestCase()
    {
        // --nofork keeps the daemon as this process's child, so terminate() reaches it, and
        // --print-address=1 writes the address to its standard output, where it is read below.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(m_daemon.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_daemon.canReadLine(), 10000);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    void cleanupTestCase()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }

    void revealsThroughTheFileManager()
    {
        // Separate connections for the two sides make the call cross the bus as it would between
        // two programs.
        QDBusConnection host = QDBusConnection::connectToBus(m_address, QStringLiteral("host"));
        FileManager manager;
        QVERIFY(host.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        QVERIFY(host.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                    QDBusConnection::ExportAllSlots));
        QSignalSpy called(&manager, &FileManager::called);

        DesktopFileDesk desk(QDBusConnection::connectToBus(m_address, QStringLiteral("app")));
        desk.reveal({QUrl::fromLocalFile(QStringLiteral("/tmp/a b/#1.png")), QUrl::fromLocalFile(QStringLiteral("/tmp/c"))});
        QVERIFY(called.wait(10000));
        QCOMPARE(manager.shown.size(), 1);
        // Both files arrive in one call. The space becomes %20 and the # becomes %23, as a bare #
        // would start a fragment and cut the name off.
        QCOMPARE(manager.shown[0], (QStringList{QStringLiteral("file:///tmp/a%20b/%231.png"), QStringLiteral("file:///tmp/c")}));

        // Nothing to reveal: no call at all (the next call is the barrier).
        desk.reveal({});
        // Calls on one connection arrive in order, so a call made for the empty list would come
        // first and entry 1 would be an empty list.
        desk.reveal({QUrl::fromLocalFile(QStringLiteral("/tmp/d"))});
        QVERIFY(called.wait(10000));
        QCOMPARE(manager.shown.size(), 2);
        QCOMPARE(manager.shown[1], QStringList{QStringLiteral("file:///tmp/d")});
        // The file manager leaves the bus.
        QDBusConnection::disconnectFromBus(QStringLiteral("host"));
    }

    void noFileManagerIsQuiet()
    {
        QDBusConnection app = QDBusConnection::connectToBus(m_address, QStringLiteral("lonely"));
        QVERIFY(app.isConnected());
        // The previous test's disconnect reaches the bus in its own time, so this waits until the
        // name is really free.
        QTRY_VERIFY_WITH_TIMEOUT(
            !app.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.FileManager1")).value(), 5000);
        // The pattern matches any warning that has text, and must be in place before the reveal
        // that could cause one.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        DesktopFileDesk desk(app);
        desk.reveal({QUrl::fromLocalFile(QStringLiteral("/tmp/x"))});
        // A round trip on the same connection: the bus has answered the
        // reveal by the time this returns, and nothing was said of it.
        QVERIFY(app.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")).value());
        // Runs handlers still queued for the error reply, so a warning from them would fall within
        // this test.
        QCoreApplication::processEvents();
    }

    void opensOnlyPagesAndFiles_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("web page") << "https://example.com/a.png" << true;
        QTest::newRow("file") << "file:///tmp/a.png" << true;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("network share") << "smb://server/share" << false;
        QTest::newRow("another app's scheme") << "x-app:run" << false;
        // Parses as scheme http with the path x and no host, so the scheme alone is not enough.
        QTest::newRow("web without host") << "http:x" << false;
    }
    void opensOnlyPagesAndFiles()
    {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        // Asks only for the decision; no URL is opened.
        QCOMPARE(DesktopFileDesk::opens(QUrl(url)), opens);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestDesktopFileDesk)
#include "tst_desktopfiledesk.moc"
