// The readers of the desktop's settings against a stand-in portal on a
// private session bus.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "platform/linux/PortalColorScheme.h"
#include "platform/linux/PortalReduceMotion.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// Checks that PortalColorScheme and PortalReduceMotion read a desktop setting at start and then
// follow its changes. initTestCase launches a real dbus-daemon; a test then puts a fake portal on
// one connection, gives the reader another, and counts what the reader's signal delivers. Portal
// answers ReadOne and can announce changes, while OldPortal knows only Read. The tests share one
// bus and one service name, so a test that registers the name must release it for the next.
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// A portal with both Read and ReadOne. Settings it does not hold are
// answered with the portal's not-found error.
class Portal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 0;
    QVariantMap others; // "namespace/key" → value

public slots:
    // color-scheme is answered from the scheme field, so it exists even when others is empty; a
    // different setting is looked up as namespace/key.
    QDBusVariant ReadOne(const QString& ns, const QString& key)
    {
        ++readOnes;
        if (ns == u"org.freedesktop.appearance" && key == u"color-scheme")
            return QDBusVariant(scheme);
        const QString name = ns + u'/' + key;
        if (others.contains(name))
            return QDBusVariant(others.value(name));
        // sendErrorReply answers the call itself, so the value returned below never reaches the
        // caller.
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
        return QDBusVariant(QString());
    }

signals:
    // Reaches the bus only because the object is registered with ExportAllSignals; QtDBus then
    // relays each emission.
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
    // The return type adds one variant layer and the inner QDBusVariant another, so the number 1
    // travels as a variant in a variant. The reader has to unwrap both.
    QDBusVariant Read(const QString&, const QString&) { return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme))); }
};

} // namespace

class TestPortalSettings : public QObject {
    Q_OBJECT

    QProcess m_daemon;
    QString m_address;
    int m_connections = 0;

    // A repeated name would hand back the connection already open under it, so the counter yields
    // c1, c2 and so on, keeping portal and reader separate peers.
    QDBusConnection connect()
    {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("c%1").arg(++m_connections));
    }

private slots:
    void initTestCase()
    {
        // --nofork keeps the daemon as this direct child, so terminate() reaches it; the address
        // is printed on stdout, where readLine picks it up.
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(m_daemon.waitForStarted());
        // A started process may not have printed its address yet, and reading sooner would give an
        // empty string.
        QTRY_VERIFY_WITH_TIMEOUT(m_daemon.canReadLine(), 10000);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
    }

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

        // Messages from one sender keep their order, so had accent-color been mistaken for the
        // scheme, its value 1 would have arrived first and made the second reading dark.
        emit portal.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), QDBusVariant(1u));
        emit portal.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QDBusVariant(2u));
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 10000);
        QCOMPARE(spy.at(1).at(0).value<ColorScheme>(), ColorScheme::light);

        // A named connection stays open after host goes out of scope, so name and path are given
        // up by hand; noPortalIsLight depends on nobody owning the name.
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
        // No waiting here: without a connection start() must report before it returns.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<ColorScheme>(), ColorScheme::light);
    }

    void reduceMotion_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<bool>("reduce");
        QTest::addColumn<QString>("followedKey"); // the setting whose change is followed

        const QString portalKey = QStringLiteral("org.freedesktop.appearance/reduced-motion");
        const QString gnomeKey = QStringLiteral("org.gnome.desktop.interface/enable-animations");
        QTest::newRow("portal asks for less motion") << QVariantMap{{portalKey, 1u}, {gnomeKey, true}} << true << portalKey;
        // The portal's value wins even when it says 0 and GNOME has animations off. The two keys
        // run opposite ways: 1 asks for less motion, while enable-animations does so when false.
        QTest::newRow("portal has no preference") << QVariantMap{{portalKey, 0u}, {gnomeKey, false}} << false << portalKey;
        QTest::newRow("GNOME without animations") << QVariantMap{{gnomeKey, false}} << true << gnomeKey;
        QTest::newRow("GNOME with animations") << QVariantMap{{gnomeKey, true}} << false << gnomeKey;
        QTest::newRow("neither setting") << QVariantMap{} << false << QString();
        // Text where a number belongs is treated as no answer, so the GNOME key decides, and later
        // changes are followed there too.
        QTest::newRow("portal value of the wrong type") << QVariantMap{{portalKey, QStringLiteral("yes")}, {gnomeKey, false}}
                                                        << true << gnomeKey;
    }

    void reduceMotion()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(bool, reduce);
        QFETCH(QString, followedKey);

        QDBusConnection host = connect();
        Portal portal;
        portal.others = settings;
        QVERIFY(host.registerService(portalService));
        QVERIFY(host.registerObject(portalPath, &portal, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));

        PortalReduceMotion source(connect());
        QSignalSpy spy(&source, &ReduceMotionSource::reduceMotionRead);
        source.start();
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
        QCOMPARE(spy.at(0).at(0).toBool(), reduce);

        if (!followedKey.isEmpty()) {
            // A change of the other setting is not followed; the barrier
            // after it is.
            const QString ns = followedKey.section(u'/', 0, 0);
            const QString key = followedKey.section(u'/', 1);
            const bool gnome = ns == u"org.gnome.desktop.interface";
            emit portal.SettingChanged(gnome ? QStringLiteral("org.freedesktop.appearance") : QStringLiteral("org.gnome.desktop.interface"),
                                       gnome ? QStringLiteral("reduced-motion") : QStringLiteral("enable-animations"),
                                       QDBusVariant(gnome ? QVariant(1u) : QVariant(false)));
            // The value is picked to flip the first reading. With reduce true, the GNOME key
            // becomes true (animations on) or the portal key 0, either giving false; with reduce
            // false they become false or 1, giving true.
            emit portal.SettingChanged(ns, key, QDBusVariant(gnome ? QVariant(reduce) : QVariant(reduce ? 0u : 1u)));
            QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 10000);
            QCOMPARE(spy.at(1).at(0).toBool(), !reduce);
        }

        host.unregisterObject(portalPath);
        host.unregisterService(portalService);
    }

    void schemeOfValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("dark");
        QTest::newRow("no preference") << QVariant(0u) << false;
        QTest::newRow("prefer dark") << QVariant(1u) << true;
        QTest::newRow("prefer light") << QVariant(2u) << false;
        // Variant layers have to be peeled off before the value is judged; this 1 sits two deep.
        QTest::newRow("wrapped dark") << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u)))) << true;
        // Only the number counts: text, even the word dark, reads as not dark, as does an empty
        // variant.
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

OSTREL_TEST_GUILESS_MAIN(TestPortalSettings)
#include "tst_portalsettings.moc"
