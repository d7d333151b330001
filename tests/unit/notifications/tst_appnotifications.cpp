// The app's notifications over a recording notification centre and real
// environments: which notices are posted and how, questions once and
// withdrawn, the chat on screen spared, the saved choice, the permission,
// clicks, and the presence heartbeat on a clock that moves only when told.

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include "environments/SavedEnvironment.h"
#include "notifications/AppNotifications.h"
#include "platform/UserActivity.h"
#include "window/AppUI.h"
#include "support/AwaitTask.h"
#include "support/EnvironmentsRig.h"
#include "support/StoreKit.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

// The ids differ only in the last digit, so A sorts before B, which the test of the saved choice
// relies on. Upper case matters too, as that test compares the saved text exactly.
const QString envA = QStringLiteral("0E6C3A52-7F43-4B0B-9C0A-6B3D2D6E1A01");
const QString envB = QStringLiteral("0E6C3A52-7F43-4B0B-9C0A-6B3D2D6E1A02");

// Takes the place of the system's notification centre: AppNotifications calls the overrides and
// the tests read what was recorded. The two coroutines wait for nothing and return what the fields
// hold when they run.
class RecordingCenter final : public NotificationCenter {
public:
    QList<NotificationRequest> delivered;
    // One list per call, so two withdrawals of one identifier can be told from one withdrawal of
    // two.
    QList<QStringList> withdrawn;
    int clearedAll = 0;
    // A test that changes this after the Rig is made must have it read again, since the Rig's
    // constructor has already read it once.
    NotificationPermission permission = NotificationPermission::authorized;
    // The message of a failed request, or nullopt for none. It is independent of `permission`, so
    // a request can fail while notifications are allowed.
    std::optional<QString> requestFailure;
    // The handler given to setResponseHandler; calling it with a notification's userInfo plays the
    // user's click.
    std::function<void(const QVariantMap&)> respond;

    QCoro::Task<NotificationPermission> readPermission() override { co_return permission; }
    QCoro::Task<std::optional<QString>> requestAuthorization() override { co_return requestFailure; }
    void deliver(NotificationRequest request) override { delivered.append(std::move(request)); }
    void withdraw(QStringList identifiers) override { withdrawn.append(identifiers); }
    void removeAllDelivered() override { ++clearedAll; }
    void setResponseHandler(std::function<void(const QVariantMap&)> handler) override { respond = std::move(handler); }
};

// By default the user is at the app, with the last input a second ago. Tests of other matters set
// `active` to false so that sparing the chat on screen cannot hold back their notices.
class SetActivity final : public UserActivity {
public:
    bool active = true;
    double idle = 1;
    bool appIsActive() const override { return active; }
    double secondsSinceLastInput() const override { return idle; }
};

// The ids left out are none, which decides where the notification's identifier comes from. The
// markup in the body lets a test see that it is passed on unchanged.
ServerNotice notice(const QString& kind, std::optional<QString> agent, std::optional<QString> prompt = {},
                    std::optional<QString> message = {})
{
    ServerNotice n;
    n.title = QStringLiteral("Grace asks");
    n.body = QStringLiteral("Deploy <b>now</b>?");
    n.kind = kind;
    n.agentId = std::move(agent);
    n.promptId = std::move(prompt);
    n.messageId = std::move(message);
    return n;
}

// Joins real environments to an AppNotifications with recording services. Each test makes its own,
// so no notice, choice or heartbeat carries over. The services hold pointers into the Rig and a
// lambda holds `this`, so a Rig has to stay where it was made; its unique_ptr members and its
// destructor rule out copying and moving.
struct Rig {
    EnvironmentsRig environments;
    RecordingCenter center;
    SetActivity activity;
    QList<QString> presence; // scopes of the stores that reported
    std::unique_ptr<AppNotifications> notifications;

    // `saved` environments (A, then B when two), A selected; notifications on in `enabled`.
    explicit Rig(int saved = 2, QStringList enabled = {envA, envB}, bool attach = true)
    {
        QJsonArray list{savedJson(envA, QStringLiteral("Studio"), QStringLiteral("http://127.0.0.1:9"))};
        if (saved > 1)
            list.append(savedJson(envB, QStringLiteral("Office"), QStringLiteral("http://127.0.0.1:10")));
        // The order of the steps matters: the preferences are written first, make() then builds
        // the notifications on them, and the pointer it leaves in environments.notifications is in
        // place when environments.make() runs.
        environments.keep({{QStringLiteral("ostrel.environments"), list},
                           {QStringLiteral("ostrel.activeEnvironment"), envA},
                           {QString::fromLatin1(AppNotifications::enabledKey), QJsonArray::fromStringList(enabled)}});
        make();
        environments.make();
        if (attach)
            notifications->attach(environments.environments.get());
        // Reading the permission is a coroutine, so the constructor waits for it; each test starts
        // with `authorized` already known.
        finishTask(notifications->refreshPermission());
    }

    // The environments were given a plain pointer to the notifications, so they go first. By
    // declaration order alone they would outlive them, being part of the first member.
    ~Rig() { environments.environments.reset(); }

    void make()
    {
        // The environments' own preferences file, read before they are made.
        Defaults* defaults = new Defaults(QStringLiteral("environments-tests"), {}, environments.folder.path());
        // The Rig takes ownership here; Services below gets only the plain pointer.
        m_defaults.reset(defaults);
        AppNotifications::Services services;
        services.defaults = defaults;
        services.center = &center;
        services.activity = &activity;
        // The scheduler belongs to the environments rig, so advancing it there also drives the
        // heartbeat.
        services.scheduler = &environments.scheduler;
        // Only notes the store's scope, which for a saved environment is its id as text, so a test
        // sees which store reported and how often.
        services.reportPresence = [this](OstrelStore& store) { presence.append(store.scope()); };
        notifications = std::make_unique<AppNotifications>(std::move(services));
        environments.notifications = notifications.get();
    }

    // Only for saved ids: the results of parsing and finding are dereferenced unchecked, so a Rig
    // with one environment has no store for envB.
    OstrelStore& store(const QString& id) { return *environments.environments->findStore(*parseUuidText(id)); }
    Environments& env() { return *environments.environments; }
    Defaults& defaults() { return *m_defaults; }

    // Gives the store of `id` these agents with these states.
    void agents(const QString& id, const QList<std::pair<QString, QString>>& states)
    {
        QJsonArray list;
        for (const auto& [agent, state] : states)
            list.append(agentJson(agent, agent, state));
        // The new state replaces the whole list: an agent left out of `states` is gone, which is
        // how a test removes one.
        store(id).dispatcher().applyState(appInfo(stateJson({}, std::nullopt, {{QStringLiteral("agents"), list}})),
                                         std::nullopt);
    }

private:
    std::unique_ptr<Defaults> m_defaults;
};

} // namespace

class TestAppNotifications : public QObject {
    Q_OBJECT

private slots:
    void questionsArePostedOncePerIdentifier_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<std::optional<QString>>("agent");
        QTest::addColumn<int>("delivered");
        // Only a question that names an agent is held back the second time; the other two rows go
        // out twice under the same identifier.
        QTest::newRow("question") << "question" << std::optional<QString>("a2") << 1;
        QTest::newRow("other kind") << "reply" << std::optional<QString>("a2") << 2;
        QTest::newRow("question of no agent") << "question" << std::optional<QString>() << 2;
    }
    void questionsArePostedOncePerIdentifier()
    {
        QFETCH(QString, kind);
        QFETCH(std::optional<QString>, agent);
        QFETCH(int, delivered);
        Rig rig;
        rig.activity.active = false;
        // The same notice twice. The prompt id is the identifier in both, checked below for each
        // one delivered.
        for (int i = 0; i < 2; ++i)
            rig.notifications->post(notice(kind, agent, QStringLiteral("p1")), rig.store(envA).scope());
        QCOMPARE(rig.center.delivered.size(), delivered);
        for (const auto& request : rig.center.delivered)
            QCOMPARE(request.identifier, QStringLiteral("p1"));
    }

    void whatANotificationCarries()
    {
        Rig rig;
        rig.activity.active = false;
        // Without a prompt id the message id m7 becomes the identifier. The notice comes from B
        // while A is selected, so name and target must follow the scope passed in, not the
        // selection.
        rig.notifications->post(notice(QStringLiteral("question"), QStringLiteral("a2"), {}, QStringLiteral("m7")),
                                rig.store(envB).scope());
        rig.notifications->post(notice(QStringLiteral("done"), std::nullopt), rig.store(envA).scope());
        rig.notifications->post(notice(QStringLiteral("done"), std::nullopt), rig.store(envA).scope());
        QCOMPARE(rig.center.delivered.size(), 3);

        const NotificationRequest& first = rig.center.delivered[0];
        QCOMPARE(first.identifier, QStringLiteral("m7"));
        QCOMPARE(first.title, QStringLiteral("Grace asks"));
        QCOMPARE(first.subtitle, std::optional<QString>(QStringLiteral("Office")));
        QCOMPARE(first.body, QStringLiteral("Deploy <b>now</b>?"));
        QCOMPARE(first.threadIdentifier, std::optional<QString>(QStringLiteral("a2")));
        QCOMPARE(first.userInfo, NotificationTarget::userInfo(*parseUuidText(envB), "a2", "question"));
        // userInfo and parse must agree, because the userInfo is all that a click hands back.
        QCOMPARE(NotificationTarget::parse(first.userInfo),
                 (NotificationTarget{parseUuidText(envB), QStringLiteral("a2")}));

        // No agent: "agent" is empty and reads back as none; no ids give a
        // fresh identifier each time.
        const NotificationRequest& second = rig.center.delivered[1];
        QCOMPARE(NotificationTarget::parse(second.userInfo), (NotificationTarget{parseUuidText(envA), std::nullopt}));
        QCOMPARE(second.threadIdentifier, std::nullopt);
        QVERIFY(second.identifier != rig.center.delivered[2].identifier);
    }

    void oneEnvironmentGivesNoSubtitle()
    {
        Rig rig(1, {envA});
        rig.activity.active = false;
        rig.notifications->post(notice(QStringLiteral("done"), QStringLiteral("a1")), rig.store(envA).scope());
        QCOMPARE(rig.center.delivered.size(), 1);
        QCOMPARE(rig.center.delivered[0].subtitle, std::nullopt);
    }

    void nothingIsPostedUnlessTurnedOnAndAllowed_data()
    {
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<NotificationPermission>("permission");
        QTest::addColumn<bool>("idleStore");
        QTest::addColumn<bool>("posted");
        QTest::newRow("on, authorized") << QStringList{envA} << NotificationPermission::authorized << false << true;
        QTest::newRow("on, provisional") << QStringList{envA} << NotificationPermission::provisional << false << true;
        QTest::newRow("on, denied") << QStringList{envA} << NotificationPermission::denied << false << false;
        // The notice comes from A, so having only B turned on must not let it through.
        QTest::newRow("off elsewhere") << QStringList{envB} << NotificationPermission::authorized << false << false;
        // The idle store is not the store of either saved environment, so it stays quiet although
        // both are turned on.
        QTest::newRow("idle store") << QStringList{envA, envB} << NotificationPermission::authorized << true << false;
    }
    void nothingIsPostedUnlessTurnedOnAndAllowed()
    {
        QFETCH(QStringList, enabled);
        QFETCH(NotificationPermission, permission);
        QFETCH(bool, idleStore);
        QFETCH(bool, posted);
        Rig rig(2, enabled);
        rig.center.permission = permission;
        // The Rig has already read `authorized`, so the row's permission has to be read again
        // before posting.
        finishTask(rig.notifications->refreshPermission());
        rig.activity.active = false;
        OstrelStore& store = idleStore ? *rig.env().idle() : rig.store(envA);
        rig.notifications->post(notice(QStringLiteral("done"), QStringLiteral("a1")), store.scope());
        QCOMPARE(rig.center.delivered.size(), posted ? 1 : 0);
    }

    // The chat on screen is spared while the user is at the app.
    void theChatOnScreenIsSpared_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<double>("idle");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("agent");
        QTest::addColumn<bool>("posted");
        // The user counts as away from exactly 120 s without input, so this row and the next lie
        // on the two sides of the limit.
        QTest::newRow("looking at it") << true << 119.9 << envA << "a1" << false;
        QTest::newRow("away for 120 s") << true << 120.0 << envA << "a1" << true;
        QTest::newRow("app in the background") << false << 1.0 << envA << "a1" << true;
        QTest::newRow("another agent") << true << 1.0 << envA << "a2" << true;
        // The same agent id in the other environment is another chat, so the id alone must not
        // decide.
        QTest::newRow("another environment") << true << 1.0 << envB << "a1" << true;
    }
    void theChatOnScreenIsSpared()
    {
        QFETCH(bool, active);
        QFETCH(double, idle);
        QFETCH(QString, environment);
        QFETCH(QString, agent);
        QFETCH(bool, posted);
        Rig rig;
        rig.agents(envA, {{"a1", "idle"}, {"a2", "idle"}});
        // Puts a1 of A on screen. A notice is dropped only if the app is active, input is recent,
        // and both environment and agent match; each row after the first breaks exactly one of
        // these.
        rig.store(envA).chats()->selectAgent(QStringLiteral("a1"));
        rig.activity.active = active;
        rig.activity.idle = idle;
        rig.notifications->post(notice(QStringLiteral("done"), agent), rig.store(environment).scope());
        QCOMPARE(rig.center.delivered.size(), posted ? 1 : 0);
    }

    void questionsAreWithdrawnOnceTheAgentMovesOn()
    {
        Rig rig;
        rig.activity.active = false;
        // Withdrawal follows the agents' states in the store, not a further notice, so the test
        // drives it by applying new states.
        rig.agents(envA, {{"a1", "asking"}, {"a2", "asking"}});
        rig.notifications->post(notice(QStringLiteral("question"), QStringLiteral("a1"), QStringLiteral("p1")),
                                rig.store(envA).scope());
        rig.notifications->post(notice(QStringLiteral("question"), QStringLiteral("a2"), QStringLiteral("p2")),
                                rig.store(envA).scope());

        // a2 is still asking; a1 went back to work.
        rig.agents(envA, {{"a1", "working"}, {"a2", "asking"}});
        // Only p1: while an agent is still asking, its question stays.
        QCOMPARE(rig.center.withdrawn, (QList<QStringList>{{"p1"}}));
        // Forgotten: the same question may be posted again.
        rig.notifications->post(notice(QStringLiteral("question"), QStringLiteral("a1"), QStringLiteral("p1")),
                                rig.store(envA).scope());
        // p1, p2 and p1 again. The last is posted although a1 is already working; it is withdrawn
        // only when the next state arrives.
        QCOMPARE(rig.center.delivered.size(), 3);

        // Gone altogether.
        rig.agents(envA, {});
        // The first entry is the earlier withdrawal. The two open questions then go in separate
        // calls, p1 before p2.
        QCOMPARE(rig.center.withdrawn, (QList<QStringList>{{"p1"}, {"p1"}, {"p2"}}));
    }

    void theChoiceIsKeptSortedAndReadLeniently()
    {
        // Out of order and with one unreadable entry, which is skipped without losing the ids
        // around it.
        Rig rig(2, {envB, QStringLiteral("not-a-uuid"), envA});
        QCOMPARE(rig.notifications->enabled(), (QSet<QUuid>{*parseUuidText(envA), *parseUuidText(envB)}));
        rig.notifications->saveEnabled();
        // enabled() is a QSet, which has no fixed order, so the ids are sorted when saved and the
        // list does not change from run to run. The unreadable entry is not written back.
        QCOMPARE(rig.defaults().value(QString::fromLatin1(AppNotifications::enabledKey)),
                 QJsonValue(QJsonArray{envA, envB}));
    }

    // The permission found after the request decides, not whether the request failed: the last row
    // reports a failure and is turned on all the same, with the message kept.
    void turningOnFollowsThePermission_data()
    {
        QTest::addColumn<NotificationPermission>("permission");
        QTest::addColumn<std::optional<QString>>("failure");
        QTest::addColumn<bool>("on");
        QTest::newRow("authorized") << NotificationPermission::authorized << std::optional<QString>() << true;
        QTest::newRow("provisional") << NotificationPermission::provisional << std::optional<QString>() << true;
        QTest::newRow("denied") << NotificationPermission::denied << std::optional<QString>("No service.") << false;
        QTest::newRow("failed but allowed") << NotificationPermission::authorized << std::optional<QString>("Odd.")
                                            << true;
    }
    void turningOnFollowsThePermission()
    {
        QFETCH(NotificationPermission, permission);
        QFETCH(std::optional<QString>, failure);
        QFETCH(bool, on);
        // Starts with nothing turned on, so A can be on only through the request.
        Rig rig(2, {});
        rig.center.permission = permission;
        rig.center.requestFailure = failure;
        finishTask(rig.notifications->requestPermission(*parseUuidText(envA)));
        QCOMPARE(rig.notifications->enabled().contains(*parseUuidText(envA)), on);
        QCOMPARE(rig.notifications->lastError(), failure);

        // Turning off an environment that is not on keeps the error.
        rig.notifications->disable(*parseUuidText(envB));
        QCOMPARE(rig.notifications->lastError(), failure);
        // Turning off an environment that was on does clear the error. In the denied row A never
        // came on, so there is nothing to turn off.
        if (on) {
            rig.notifications->disable(*parseUuidText(envA));
            QCOMPARE(rig.notifications->lastError(), std::nullopt);
            QVERIFY(rig.notifications->enabled().isEmpty());
        }
    }

    // A click on a notification of another environment selects it; the
    // window then shows the agent's chat and clears the click.
    void aClickBringsItsChatForward()
    {
        Rig rig;
        // A handler must be installed by now: calling an empty std::function would throw instead
        // of failing a check.
        QVERIFY(rig.center.respond);
        rig.activity.active = false;
        rig.notifications->post(notice(QStringLiteral("done"), QStringLiteral("a9")), rig.store(envB).scope());
        AppUI ui;
        // Opened so that the test can see bringForward close it.
        ui.sheets()->show(WindowSheets::SheetKind::Settings);

        rig.center.respond(rig.center.delivered.at(0).userInfo);
        // The click selects B at once, in place of A. The chat itself waits in opened() until a
        // window calls bringForward.
        QCOMPARE(rig.env().selection().id, parseUuidText(envB));
        QVERIFY(rig.notifications->opened());
        rig.notifications->bringForward(&ui);
        // The store was never given an agent a9, and it is selected all the same, so a click does
        // not depend on the agent list.
        QCOMPARE(rig.store(envB).chats()->selectedID(), std::optional<QString>(QStringLiteral("a9")));
        QCOMPARE(ui.sheets()->kind(), WindowSheets::SheetKind::None);
        QCOMPARE(rig.notifications->opened(), std::nullopt);

        // An environment that is no longer saved is dropped at once.
        rig.center.respond(NotificationTarget::userInfo(QUuid::createUuid(), "a1", "done"));
        // Nothing may stay in opened(), or the next window would be asked for a chat of an unknown
        // environment. The selection stays on B too.
        QCOMPARE(rig.notifications->opened(), std::nullopt);
        QCOMPARE(rig.env().selection().id, parseUuidText(envB));
    }

    void oneHeartbeatReportsWhileTheUserIsThere()
    {
        Rig rig;
        // A second window attaches: still one heartbeat.
        rig.notifications->attach(rig.environments.environments.get());
        // One report: attaching in the Rig's constructor sent it at once, and the second attach
        // added none.
        QCOMPARE(rig.presence, QStringList{uuidText(*parseUuidText(envA))});
        // One beat in 30 s, so one more report; a second heartbeat would have made it two.
        rig.environments.scheduler.advance(30s);
        QCOMPARE(rig.presence.size(), 2);

        // Both ways of being away, one per beat: first the app is not active, then it is active
        // but 120 s have passed without input. The count stays at 2 through both.
        rig.activity.active = false;
        rig.environments.scheduler.advance(30s);
        rig.activity.active = true;
        rig.activity.idle = 120;
        rig.environments.scheduler.advance(30s);
        QCOMPARE(rig.presence.size(), 2);

        // Back at the app: a report at once, and the beat goes on.
        rig.activity.idle = 0;
        rig.notifications->becameActive();
        QCOMPARE(rig.presence.size(), 3);
        // Coming back also clears the delivered notifications. Attaching and the beats before it
        // did not, hence exactly 1.
        QCOMPARE(rig.center.clearedAll, 1);
        // One more report, not two: becameActive must not start a second heartbeat beside the
        // first.
        rig.environments.scheduler.advance(30s);
        QCOMPARE(rig.presence.size(), 4);

        // No environment selected: nothing.
        rig.env().remove(*parseUuidText(envA));
        // Both have to go, since an environment that is still saved could be selected and
        // reported.
        rig.env().remove(*parseUuidText(envB));
        rig.environments.scheduler.advance(30s);
        QCOMPARE(rig.presence.size(), 4);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestAppNotifications)
#include "tst_appnotifications.moc"
