// The portal reader against a stand-in portal on a private session bus.

#include <QDBusConnection>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "PortalColorScheme.h"

using namespace ostrel;

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// A portal with both Read and ReadOne.
class Portal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 0;

public slots:
    // Counts its calls, so a test can tell that one start reads once. Keys other than the colour
    // scheme get an empty text.
    QDBusVariant ReadOne(const QString& ns, const QString& key)
    {
        ++readOnes;
        if (ns == u"org.freedesktop.appearance" && key == u"color-scheme")
            return QDBusVariant(scheme);
        return QDBusVariant(QString());
    }

signals:
    // Emitting this sends it over the bus, because the object is registered with ExportAllSignals.
    void SettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);

public:
    int readOnes = 0;
};

// An older portal that answers only Read, with the value wrapped twice.
class OldPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 0;

public slots:
    // There is no ReadOne here, so a call to it fails and the reader has to turn to Read. It must
    // then unwrap two variants to reach the number.
    QDBusVariant Read(const QString&, const QString&) { return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme))); }
};

} // namespace

class TestPortalColorScheme : public QObject {
    Q_OBJECT

    QProcess m_daemon;
    QString m_address;
    int m_connections = 0;

    // A new name each time gives a new connection; with a repeated name Qt would return the one
    // already open, and portal and reader would share it.
    QDBusConnection connect()
    {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("c%1").arg(++m_connections));
    }

private slots:
    void initTestCase()
    {
        // Without forking, the daemon stays the process that QProcess can end. It prints its
        // address to standard output, which is read below.
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(m_daemon.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_daemon.canReadLine(), 10000);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
    }

    // Waits for the daemon to end, as a QProcess should not be destroyed while its process is
    // running.
    void cleanupTestCase()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }

    void readsThenFollowsTheSetting()
    {
        QDBusConnection host = connect();
        Portal portal;
        portal.scheme = 1;
        QVERIFY(host.registerService(portalService));
        QVERIFY(host.registerObject(portalPath, &portal, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));

        PortalColorScheme source(connect());
        QSignalSpy spy(&source, &ColorSchemeSource::schemeRead);
        source.start();
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
        QCOMPARE(spy.at(0).at(0).value<ColorScheme>(), ColorScheme::dark);
        QCOMPARE(portal.readOnes, 1);

        // Signals from one connection keep their order, so this one arrives first. Had it been
        // taken for the colour scheme, its 1 would have made the second reading dark and not
        // light.
        emit portal.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), QDBusVariant(1u));
        emit portal.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QDBusVariant(2u));
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 10000);
        QCOMPARE(spy.at(1).at(0).value<ColorScheme>(), ColorScheme::light);

        // Frees the path before the portal goes out of scope, and the name for the tests that
        // follow.
        host.unregisterObject(portalPath);
        host.unregisterService(portalService);
    }

    void olderPortalIsReadThroughRead()
    {
        QDBusConnection host = connect();
        OldPortal portal;
        portal.scheme = 1;
        QVERIFY(host.registerService(portalService));
        QVERIFY(host.registerObject(portalPath, &portal, QDBusConnection::ExportAllSlots));

        PortalColorScheme source(connect());
        QSignalSpy spy(&source, &ColorSchemeSource::schemeRead);
        source.start();
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
        QCOMPARE(spy.at(0).at(0).value<ColorScheme>(), ColorScheme::dark);

        host.unregisterObject(portalPath);
        host.unregisterService(portalService);
    }

    // Nobody owns the portal's name, so the read fails and light is reported once. The longer
    // limit leaves room for the bus to answer.
    void noPortalIsLight()
    {
        PortalColorScheme source(connect());
        QSignalSpy spy(&source, &ColorSchemeSource::schemeRead);
        source.start();
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 30000);
        QCOMPARE(spy.at(0).at(0).value<ColorScheme>(), ColorScheme::light);
    }

    void noBusIsLightAtOnce()
    {
        PortalColorScheme source(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none")));
        QSignalSpy spy(&source, &ColorSchemeSource::schemeRead);
        source.start();
        // Compared without turning the event loop: with no connection, start() has to report
        // before it returns.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<ColorScheme>(), ColorScheme::light);
    }

    // The number 1 gives dark, also inside two variants. Other numbers, text and an empty value
    // count as not dark, so the text row stays false although it spells dark.
    void schemeOfValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("dark");
        QTest::newRow("no preference") << QVariant(0u) << false;
        QTest::newRow("prefer dark") << QVariant(1u) << true;
        QTest::newRow("prefer light") << QVariant(2u) << false;
        QTest::newRow("wrapped dark") << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u)))) << true;
        QTest::newRow("text") << QVariant(QStringLiteral("dark")) << false;
        QTest::newRow("nothing") << QVariant() << false;
    }

    void schemeOfValues()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, dark);
        QCOMPARE(PortalColorScheme::schemeOf(value) == ColorScheme::dark, dark);
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPortalColorScheme)
#include "tst_portalcolorscheme.moc"
