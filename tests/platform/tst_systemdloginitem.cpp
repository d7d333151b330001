// The login item over a fake systemd on a private bus: the unit a build-tree
// run writes, registering and unregistering, the status and job reads, and
// the fixed answers of a test launch.

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "FakeSystemd.h"
#include "platform/linux/SystemdLoginItem.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

// The tests share one private bus, but those that talk to systemd build their own fake, unit
// folder and login item with makeRig() and give them back with release().
class TestSystemdLoginItem : public QObject {
    Q_OBJECT

    PrivateBus m_bus;
    // Numbers the connection names: the first rig uses app1, the next app2. QtDBus looks
    // connections up by name, so a repeated name could bring back an earlier one.
    int m_connections = 0;

    // Members are destroyed in reverse order: the item goes first, while the folder and the fake
    // it talks to still exist.
    struct Rig {
        FakeSystemd systemd;
        QTemporaryDir folder;
        std::unique_ptr<SystemdLoginItem> item;
    };

    // With `ownUnit` the item has a program to write a unit for; without it the unit has to be
    // installed already. Returns null when the fake can't be served, so callers check the result
    // first.
    std::unique_ptr<Rig> makeRig(bool ownUnit, bool normal = true)
    {
        auto rig = std::make_unique<Rig>();
        ++m_connections;
        QDBusConnection host = m_bus.systemd();
        // This folder doesn't exist yet, so a test can tell from its existence whether the item
        // wrote anything.
        rig->systemd.unitFolder = rig->folder.path() + QStringLiteral("/systemd/user");
        if (!rig->systemd.serve(host))
            return nullptr;
        SystemdLoginItem::Options options;
        options.normalLaunch = normal;
        options.unitFolder = rig->systemd.unitFolder;
        // The space and the percent sign make the ExecStart check cover quoting and escaping:
        // `50%` has to come out as `50%%`.
        if (ownUnit)
            options.ownUnitProgram = QStringLiteral("/opt/my builds/50% done/ostrel-broker");
        rig->item = std::make_unique<SystemdLoginItem>(m_bus.connect(QStringLiteral("app%1").arg(m_connections)),
                                                       options);
        return rig;
    }

    // Has to run before the next makeRig(), because it rebuilds the connection's name from the
    // current count.
    void release(std::unique_ptr<Rig>& rig)
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("app%1").arg(m_connections));
        rig.reset();
    }

private slots:
    void initTestCase() { QVERIFY(m_bus.start()); }

    void quoting_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "/usr/bin/ostrel-broker" << "\"/usr/bin/ostrel-broker\"";
        QTest::newRow("space") << "/a b/c" << "\"/a b/c\"";
        QTest::newRow("quote and backslash") << "/a\"b\\c" << "\"/a\\\"b\\\\c\"";
        // systemd expands `%` specifiers and `$` variables in a command line, so a literal one is
        // doubled.
        QTest::newRow("specifier and variable") << "/50%/$HOME" << "\"/50%%/$$HOME\"";
        // A line break would end the setting in the unit file, so there is no quoted form. The
        // null string stands for the empty optional, through value_or() in quoting().
        QTest::newRow("line break") << "/a\nb" << QString();
    }
    void quoting()
    {
        QFETCH(QString, word);
        QFETCH(QString, quoted);
        QCOMPARE(SystemdLoginItem::quoteForUnit(word).value_or(QString()), quoted);
    }

    void buildTreeRunWritesItsUnitAndRemovesIt()
    {
        auto rig = makeRig(true);
        QVERIFY(rig);
        QCOMPARE(finishTask(rig->item->status()), LoginItem::Status::notFound);

        QCOMPARE(finishTask(rig->item->registerItem()), std::nullopt);
        const QString path = rig->systemd.unitFolder + u'/' + FakeSystemd::unit;
        QFile unit(path);
        QVERIFY(unit.open(QIODevice::ReadOnly));
        QVERIFY(unit.readAll().contains("\nExecStart=\"/opt/my builds/50%% done/ostrel-broker\" --service\n"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0644));
        // The order matters: systemd must reload to see the new file before it can enable and
        // start the unit. The list is cut at the first Reload to leave out calls made before it.
        QCOMPARE(rig->systemd.calls.mid(rig->systemd.calls.indexOf("Reload")),
                 (QStringList{"Reload", "EnableUnitFiles", "StartUnit"}));
        QCOMPARE(finishTask(rig->item->status()), LoginItem::Status::enabled);

        rig->systemd.mainPid = 4242;
        QCOMPARE(finishTask(rig->item->job()), (LoginItem::Job{true, 4242}));

        QCOMPARE(finishTask(rig->item->unregisterItem()), std::nullopt);
        QVERIFY(!QFile::exists(path));
        QVERIFY(!rig->systemd.active);
        QCOMPARE(finishTask(rig->item->status()), LoginItem::Status::notFound);
        QCOMPARE(finishTask(rig->item->job()), (LoginItem::Job{false, 0}));
        release(rig);
    }

    // With no program of its own to write a unit for, the item creates no file or folder and so
    // needs no reload.
    void installedUnitIsOnlyEnabled()
    {
        auto rig = makeRig(false);
        QVERIFY(rig);
        rig->systemd.installed = true;
        QCOMPARE(finishTask(rig->item->status()), LoginItem::Status::notRegistered);
        QCOMPARE(finishTask(rig->item->registerItem()), std::nullopt);
        QVERIFY(!QFile::exists(rig->systemd.unitFolder));
        QCOMPARE(rig->systemd.count("Reload"), 0);
        QCOMPARE(finishTask(rig->item->status()), LoginItem::Status::enabled);

        // Kickstarting asks for a start and waits for nothing; a status read
        // after it is the barrier that it arrived.
        rig->item->kickstart();
        finishTask(rig->item->status());
        // One start came from registerItem(), the other from kickstart(). A restart would end a
        // broker that is already running.
        QCOMPARE(rig->systemd.count("StartUnit"), 2);
        QCOMPARE(rig->systemd.count("RestartUnit"), 0);

        // The fake refuses the next enable, and the error's text becomes the result; success gives
        // an empty optional.
        rig->systemd.failEnables = 1;
        QCOMPARE(finishTask(rig->item->registerItem()), QStringLiteral("Access denied"));
        release(rig);
    }

    void testLaunchTouchesNothing()
    {
        auto rig = makeRig(true, false);
        QVERIFY(rig);
        // An installed unit and a program are both given, so the item would have something to act
        // on. The answers must still be the fixed ones.
        rig->systemd.installed = true;
        QCOMPARE(finishTask(rig->item->status()), LoginItem::Status::notRegistered);
        QCOMPARE(finishTask(rig->item->registerItem()), SystemdLoginItem::testLaunchText);
        QCOMPARE(finishTask(rig->item->unregisterItem()), SystemdLoginItem::testLaunchText);
        QCOMPARE(finishTask(rig->item->job()), (LoginItem::Job{true, 0}));
        rig->item->kickstart();
        // Barrier: a call of our own on the item's connection arrives after
        // anything the item had sent.
        QDBusMessage barrier = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.systemd1"), QStringLiteral("/org/freedesktop/systemd1"),
            QStringLiteral("org.freedesktop.systemd1.Manager"), QStringLiteral("Reload"));
        // BlockWithGui keeps events running during the wait, which the fake needs to answer, since
        // it lives in this process.
        m_bus.connect(QStringLiteral("app%1").arg(m_connections)).call(barrier, QDBus::BlockWithGui);
        QCOMPARE(rig->systemd.calls, QStringList{"Reload"});
        QVERIFY(!QFile::exists(rig->systemd.unitFolder));
        release(rig);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestSystemdLoginItem)
#include "tst_systemdloginitem.moc"
