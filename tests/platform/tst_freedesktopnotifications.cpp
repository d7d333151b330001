// The notification centre over a fake org.freedesktop.Notifications on a
// private bus: what Notify is given (escaped text, the desktop entry, the
// default action, replacing), closing, the permission mirror, and the app's
// notifications end to end: a question once, its withdrawal, and a click that
// switches to its environment.

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QJsonArray>
#include <QTest>

#include "platform/linux/FreedesktopNotifications.h"
#include "PrivateBus.h"
#include "environments/SavedEnvironment.h"
#include "notifications/AppNotifications.h"
#include "platform/UserActivity.h"
#include "support/AwaitTask.h"
#include "support/EnvironmentsRig.h"
#include "support/StoreKit.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Plays both ends of the notification bus in one process. A fake service records what it is given,
// and the real notification centre talks to it over a connection of its own. A test builds a rig,
// calls the centre, then waits with the QTRY macros, since calls, replies and signals move when
// the event loop runs. Clicks and closings travel back as signals from the service's connection.
// Each rig's service numbers its notifications from 1, so the tests can name ids outright.
struct Posted {
    QString app;
    uint replaces = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
};

class FakeNotificationService final : public QDBusVirtualObject {
public:
    // Markup is among the defaults, so a rig made without a list of its own expects an escaped
    // body. Change this before the centre is built, as makeRig does.
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("body-markup"), QStringLiteral("actions")};
    QList<Posted> posted;
    QList<uint> closed;
    // Ids start at 1 because 0 in the replaces argument of Notify means a new notification.
    uint nextId = 1;

    // Keeps a handle to the connection, which the signals and the destructor need later. Returns
    // false when the object path is already taken.
    bool serve(QDBusConnection bus)
    {
        m_bus = std::make_unique<QDBusConnection>(bus);
        return bus.registerVirtualObject(FreedesktopNotifications::path, this);
    }
    ~FakeNotificationService() override
    {
        // The handle is null when serve was not called, as when the rig could not take the service
        // name.
        if (m_bus)
            m_bus->unregisterObject(FreedesktopNotifications::path);
    }
    // Nothing is described to callers that introspect; calls still reach handleMessage by their
    // member name.
    QString introspect(const QString&) const override { return {}; }

    // Answers each call by its member name alone, without looking at the interface. Returning true
    // tells Qt that the call was dealt with; false makes Qt answer with an error for an unknown
    // method.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QVariantList args = message.arguments();
        auto reply = [&](const QVariantList& out) {
            connection.send(message.createReply(out));
            return true;
        };
        const QString method = message.member();
        if (method == u"GetServerInformation")
            return reply({QStringLiteral("fake"), QStringLiteral("tests"), QStringLiteral("1"), QStringLiteral("1.2")});
        if (method == u"GetCapabilities")
            return reply({capabilities});
        if (method == u"Notify") {
            // The arguments are taken by position, and value() gives an empty variant for one that
            // is missing instead of asserting. The hints arrive as a packed D-Bus map, so they
            // need qdbus_cast where the plain types convert directly.
            Posted p{args.value(0).toString(), args.value(1).toUInt(), args.value(2).toString(),
                     args.value(3).toString(), args.value(4).toString(), args.value(5).toStringList(),
                     qdbus_cast<QVariantMap>(args.value(6)), args.value(7).toInt()};
            posted.append(p);
            // A replacement keeps its id and uses up no number: a first Notify gets 1, one that
            // replaces 1 gets 1 again, and the next new one gets 2.
            return reply({p.replaces ? p.replaces : nextId++});
        }
        if (method == u"CloseNotification") {
            closed.append(args.value(0).toUInt());
            // The signal leaves before the reply on the same connection, so the caller hears of
            // the closing while its own call is still open.
            send(QStringLiteral("NotificationClosed"), {args.value(0).toUInt(), 3u});
            return reply({});
        }
        return false;
    }

    // What the service sends when the user clicks notification `id`.
    void click(uint id) { send(QStringLiteral("ActionInvoked"), {id, QStringLiteral("default")}); }

private:
    // Broadcasts a signal from the service's path and interface. Call serve first, because the
    // connection handle is used without a check.
    void send(const QString& name, const QVariantList& args)
    {
        QDBusMessage signal = QDBusMessage::createSignal(FreedesktopNotifications::path,
                                                         QStringLiteral("org.freedesktop.Notifications"), name);
        signal.setArguments(args);
        m_bus->send(signal);
    }
    std::unique_ptr<QDBusConnection> m_bus;
};

// Fixed answers, an inactive app and ten minutes without input, keep the end-to-end test
// independent of the machine it runs on.
class Away final : public UserActivity {
public:
    bool appIsActive() const override { return false; }
    double secondsSinceLastInput() const override { return 600; }
};

// Title and body both hold an ampersand and tags, so a missing or a doubled escape shows up in the
// comparison. The identifier is repeated in userInfo, which lets a click be traced to its request.
NotificationRequest request(const QString& identifier)
{
    NotificationRequest r;
    r.identifier = identifier;
    r.title = QStringLiteral("Ada & <i>Grace</i>");
    r.body = QStringLiteral("Use <a href=\"https://x\">this</a> & go");
    r.userInfo = {{QStringLiteral("k"), identifier}};
    return r;
}

} // namespace

class TestFreedesktopNotifications : public QObject {
    Q_OBJECT

    PrivateBus m_bus;
    // Makes each connection name new. Qt hands back the existing connection for a name already in
    // use, which would put service and centre on one connection.
    int m_connections = 0;

    // Closing the service's connection gives its name back for the next rig.
    struct Hosting {
        QString name;
        ~Hosting() { QDBusConnection::disconnectFromBus(name); }
    };
    // The order of the members matters, as they are destroyed from last to first: the centre goes,
    // then the service unregisters its object, and then its connection is closed.
    struct Rig {
        Hosting hosting;
        FakeNotificationService service;
        std::unique_ptr<FreedesktopNotifications> center;
    };

    QDBusConnection connection()
    {
        return m_bus.connect(QStringLiteral("c%1").arg(++m_connections));
    }

    // An empty list keeps the service's default capabilities. The result is null when the name or
    // the object path could not be registered, so callers check it before use.
    std::unique_ptr<Rig> makeRig(QStringList capabilities = {})
    {
        auto rig = std::make_unique<Rig>();
        if (!capabilities.isEmpty())
            rig->service.capabilities = capabilities;
        // Works out the name that the next call of connection() will use: with the counter at 0
        // both give c1. Nothing may open a connection between these two lines, or the rig would
        // later close the wrong one.
        rig->hosting.name = QStringLiteral("c%1").arg(m_connections + 1);
        QDBusConnection host = connection();
        if (!host.registerService(FreedesktopNotifications::service) || !rig->service.serve(host))
            return nullptr;
        // The centre is built once the service answers, and on a second connection, so its calls
        // really cross the bus.
        rig->center = std::make_unique<FreedesktopNotifications>(connection(), QStringLiteral("com.tryostrel.ostrel"));
        return rig;
    }

private slots:
    void initTestCase() { QVERIFY(m_bus.start()); }

    void withoutAServiceTheAppMayNotNotify()
    {
        // No rig is made here, so nobody owns the service name on the bus. A rig left over from
        // another test would change the result.
        FreedesktopNotifications center(connection(), QStringLiteral("com.tryostrel.ostrel"));
        QCOMPARE(finishTask(center.readPermission()), NotificationPermission::denied);
        QCOMPARE(finishTask(center.requestAuthorization()), std::optional<QString>(FreedesktopNotifications::noServiceText));
    }

    void textIsNeverReadAsMarkup_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        // The summary is plain text to every service; only the body may be
        // read as markup.
        QTest::newRow("markup service") << QStringList{"body", "body-markup"} << "Ada & <i>Grace</i>"
                                        << "Use &lt;a href=&quot;https://x&quot;&gt;this&lt;/a&gt; &amp; go";
        QTest::newRow("plain service") << QStringList{"body"} << "Ada & <i>Grace</i>"
                                       << "Use <a href=\"https://x\">this</a> & go";
    }
    // Runs once for each row. The same request gives an escaped body for a service that lists
    // body-markup and the raw body for one that does not, while the summary stays the same.
    void textIsNeverReadAsMarkup()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        auto rig = makeRig(capabilities);
        QVERIFY(rig);
        QCOMPARE(finishTask(rig->center->readPermission()), NotificationPermission::authorized);
        rig->center->deliver(request(QStringLiteral("n1")));
        // The fake runs in this same thread, so the call is handled while this line turns the
        // event loop.
        QTRY_COMPARE(rig->service.posted.size(), 1);
        QCOMPARE(rig->service.posted[0].summary, summary);
        QCOMPARE(rig->service.posted[0].body, body);
    }

    void notificationsCarryTheAppAndReplaceAndClose()
    {
        auto rig = makeRig();
        QVERIFY(rig);
        NotificationRequest first = request(QStringLiteral("p1"));
        first.title = QStringLiteral("Question");
        first.body = QStringLiteral("Deploy?");
        first.subtitle = QStringLiteral("Office");
        rig->center->deliver(first);
        // The same identifier again, even before the service has answered
        // the first, replaces the one shown.
        rig->center->deliver(first);
        QTRY_COMPARE(rig->service.posted.size(), 2);
        // The first Notify passed 0 and was given id 1. The second passes that 1, so it had to
        // wait for the first answer.
        QCOMPARE(rig->service.posted[1].replaces, 1u);
        // The reference is used up before the next delivery, because appending to the list may
        // move its elements.
        const Posted& p = rig->service.posted[0];
        QCOMPARE(p.app, QStringLiteral("Ostrel"));
        QCOMPARE(p.replaces, 0u);
        QCOMPARE(p.icon, QStringLiteral("com.tryostrel.ostrel"));
        // The subtitle has no argument of its own in Notify, so it becomes the first line of the
        // body.
        QCOMPARE(p.body, QStringLiteral("Office\nDeploy?"));
        // Actions come in pairs of key and label. The fake's click sends this same key, default.
        QCOMPARE(p.actions, (QStringList{"default", "Open"}));
        QCOMPARE(p.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("com.tryostrel.ostrel"));
        rig->center->deliver(request(QStringLiteral("p2")));
        QTRY_COMPARE(rig->service.posted.size(), 3);

        // An identifier that was not delivered is passed over: the list of closed ids gains 1 and
        // nothing else.
        rig->center->withdraw({QStringLiteral("p1"), QStringLiteral("unknown")});
        QTRY_COMPARE(rig->service.closed, QList<uint>{1u});
        rig->center->removeAllDelivered();
        // The notification with id 2 is the one still shown. Id 1 was withdrawn above and must not
        // be closed a second time.
        QTRY_COMPARE(rig->service.closed, (QList<uint>{1u, 2u}));
    }

    // With 8 more requests than the queue holds, b0 is sent at once and the oldest waiting ones
    // give way. That drops b1 to b7, and b8 up to the last arrive in order.
    void aBurstKeepsTheNewestWaiting()
    {
        auto rig = makeRig();
        QVERIFY(rig);
        // The first is on its way to the service while the rest wait.
        const int burst = int(FreedesktopNotifications::maxQueued) + 8;
        for (int i = 0; i < burst; ++i) {
            NotificationRequest r = request(QStringLiteral("b%1").arg(i));
            r.title = QStringLiteral("b%1").arg(i);
            rig->center->deliver(r);
        }
        // Waits for the last title and not for a count, so a wrong number of posts is reported by
        // the full comparison below. The check for an empty list must come first, as last() needs
        // an element.
        QTRY_VERIFY(!rig->service.posted.isEmpty() && rig->service.posted.last().summary == QStringLiteral("b%1").arg(burst - 1));
        QStringList expected{QStringLiteral("b0")};
        for (int i = burst - int(FreedesktopNotifications::maxQueued); i < burst; ++i)
            expected.append(QStringLiteral("b%1").arg(i));
        QStringList summaries;
        for (const Posted& p : rig->service.posted)
            summaries.append(p.summary);
        QCOMPARE(summaries, expected);
    }

    void aClickHandsBackTheUserInfo()
    {
        auto rig = makeRig();
        QVERIFY(rig);
        QList<QVariantMap> clicked;
        rig->center->setResponseHandler([&](const QVariantMap& info) { clicked.append(info); });
        rig->center->deliver(request(QStringLiteral("p1")));
        QTRY_COMPARE(rig->service.posted.size(), 1);
        // The signal follows the Notify reply on the same connection, so the centre has learned id
        // 1 before the click arrives.
        rig->service.click(1);
        rig->service.click(99); // not ours
        QTRY_COMPARE(clicked.size(), 1);
        QCOMPARE(clicked[0], (QVariantMap{{"k", "p1"}}));
    }

    // The app's notifications over the bus: a question reaches the desktop
    // once, a click switches to its environment, and the question goes away
    // once its agent no longer asks.
    void theAppsNotificationsEndToEnd()
    {
        auto rig = makeRig();
        QVERIFY(rig);
        const QString envA = QStringLiteral("0E6C3A52-7F43-4B0B-9C0A-6B3D2D6E1A01");
        const QString envB = QStringLiteral("0E6C3A52-7F43-4B0B-9C0A-6B3D2D6E1A02");
        EnvironmentsRig environments;
        // Studio is the active environment, and Office is the one with notifications enabled. The
        // question therefore comes from an environment that is not selected, and the click has
        // something to switch.
        environments.keep(
            {{QStringLiteral("ostrel.environments"),
              QJsonArray{savedJson(envA, QStringLiteral("Studio"), QStringLiteral("http://127.0.0.1:9")),
                         savedJson(envB, QStringLiteral("Office"), QStringLiteral("http://127.0.0.1:10"))}},
             {QStringLiteral("ostrel.activeEnvironment"), envA},
             {QString::fromLatin1(AppNotifications::enabledKey), QJsonArray{envB}}});
        Defaults defaults(QStringLiteral("environments-tests"), {}, environments.folder.path());
        Away away;
        AppNotifications::Services services;
        // These are plain pointers to objects of this test. They are declared before the
        // notifications and so outlive them.
        services.defaults = &defaults;
        services.center = rig->center.get();
        services.activity = &away;
        services.scheduler = &environments.scheduler;
        services.reportPresence = [](OstrelStore&) {};
        AppNotifications notifications(std::move(services));
        environments.notifications = &notifications;
        Environments& env = environments.make();
        notifications.attach(&env);
        // The permission is fetched before anything is posted, so the posts below meet a known
        // answer from the service.
        finishTask(notifications.refreshPermission());

        OstrelStore& office = *env.findStore(*parseUuidText(envB));
        // The agent has to be asking in the store's state, since the question is taken back as
        // soon as it no longer is.
        office.dispatcher().applyState(appInfo(stateJson({}, std::nullopt,
                                                        {{QStringLiteral("agents"),
                                                          QJsonArray{agentJson(QStringLiteral("a2"), QStringLiteral("Grace"),
                                                                               QStringLiteral("asking"))}}})),
                                      std::nullopt);
        ServerNotice question;
        question.title = QStringLiteral("Grace asks");
        question.body = QStringLiteral("Ship <it>?");
        question.kind = QStringLiteral("question");
        question.agentId = QStringLiteral("a2");
        question.promptId = QStringLiteral("p1");
        notifications.post(question, office.scope());
        notifications.post(question, office.scope());
        QTRY_COMPARE(rig->service.posted.size(), 1);
        // The environment's name stands in the subtitle's place, and the body is escaped because
        // this rig has the default capabilities.
        QCOMPARE(rig->service.posted[0].body, QStringLiteral("Office\nShip &lt;it&gt;?"));

        rig->service.click(1);
        QTRY_COMPARE(env.selection().id, parseUuidText(envB));
        // The click has selected the environment; after this call, made without a window, the
        // asking agent's chat is selected too.
        notifications.bringForward(nullptr);
        QCOMPARE(office.chats()->selectedID(), std::optional<QString>(QStringLiteral("a2")));

        // The same agent is now working, which withdraws its question without any further call
        // from the test.
        office.dispatcher().applyState(appInfo(stateJson({}, std::nullopt,
                                                        {{QStringLiteral("agents"),
                                                          QJsonArray{agentJson(QStringLiteral("a2"), QStringLiteral("Grace"),
                                                                               QStringLiteral("working"))}}})),
                                      std::nullopt);
        QTRY_COMPARE(rig->service.closed, QList<uint>{1u});
        // The barrier: a later notification arrives after the second post,
        // so that post really was dropped.
        question.promptId = QStringLiteral("p2");
        notifications.post(question, office.scope());
        QTRY_COMPARE(rig->service.posted.size(), 2);
        // Destroys the environments by hand while the notifications they point to still exist.
        // Left to the end of the scope, the notifications would go first, as they were declared
        // later.
        environments.environments.reset();
    }
};

OSTREL_TEST_GUILESS_MAIN(TestFreedesktopNotifications)
#include "tst_freedesktopnotifications.moc"
