/*
 * Drives a WelcomeScreen against a fake set of actions and checks what it offers and says while an
 * action is pending, after one fails, and when this copy has no server. The screen reaches the
 * actions through a ScreenState, so a test prepares the fake and the state first, then calls
 * setState() and acts. With hold set, an action stays unfinished until release(), which lets a
 * test look at the screen in between. The fake's list of calls shows what was really asked.
 */
#include <QSignalSpy>
#include <QTest>

#include "environments/WelcomeScreen.h"
#include "support/FakeEnvironmentActions.h"
#include "support/TestMain.h"

using namespace ostrel;
using ostrel::test::FakeEnvironmentActions;

class TestWelcomeScreen : public QObject {
    Q_OBJECT

    ScreenState m_state;
    FakeEnvironmentActions m_actions;

private slots:
    // The state and the fake are shared by the tests here, so what one test sets would reach the
    // next without this reset.
    void init()
    {
        m_actions.calls.clear();
        m_actions.hold = false;
        m_actions.failure.reset();
        m_actions.serverRunning = false;
        m_state.setActions(&m_actions);
        m_state.setNormalLaunch(true);
        m_state.setLocalServerMissing(false);
    }

    void looksForARunningServerOnceInANormalLaunch()
    {
        m_actions.hold = true;
        m_actions.serverRunning = true;
        WelcomeScreen screen;
        screen.setState(&m_state);
        // True as soon as the state is set, before start(), so the screen does not first appear as
        // if no search were coming.
        QVERIFY(screen.looking());
        screen.start();
        // The second start() must not ask again; the single adopt in the list below proves it.
        screen.start();
        QVERIFY(screen.looking());
        m_actions.release();
        QTRY_VERIFY_WITH_TIMEOUT(!screen.looking(), 5000);
        QCOMPARE(m_actions.calls, QStringList{QStringLiteral("adopt")});
    }

    void otherLaunchesNeverAskThisComputer()
    {
        m_state.setNormalLaunch(false);
        WelcomeScreen screen;
        screen.setState(&m_state);
        screen.start();
        QVERIFY(!screen.looking());
        QVERIFY(m_actions.calls.isEmpty());
    }

    // Connecting and running share one busy state: while the held connect is pending, both are
    // refused, by their flags and by the calls themselves.
    void oneActionAtATime()
    {
        m_actions.hold = true;
        WelcomeScreen screen;
        screen.setState(&m_state);
        screen.setAddress(QStringLiteral("studio.local"));
        QVERIFY(screen.canConnect());
        QCOMPARE(screen.connectTitle(), QStringLiteral("Connect"));

        screen.connectToAddress();
        QVERIFY(screen.busy());
        QVERIFY(!screen.canConnect());
        QVERIFY(!screen.canRun());
        QCOMPARE(screen.connectTitle(), QStringLiteral("Connecting…"));
        // A second click, Return in the box, or the other button does nothing.
        screen.connectToAddress();
        screen.runOnThisComputer();
        QCOMPARE(m_actions.calls, QStringList{QStringLiteral("add:studio.local")});

        m_actions.release();
        QTRY_VERIFY_WITH_TIMEOUT(!screen.busy(), 5000);
        QVERIFY(screen.error().isEmpty());
        QVERIFY(screen.canConnect());
    }

    void failureShowsItsSentenceUntilTheNextAction()
    {
        m_actions.failure = QStringLiteral("Could not reach Ostrel at https://nowhere:8800.");
        WelcomeScreen screen;
        screen.setState(&m_state);
        // The spaces at both ends are there to show that the screen does not trim what it passes
        // on.
        screen.setAddress(QStringLiteral(" nowhere:8800 "));
        screen.connectToAddress();
        QTRY_VERIFY_WITH_TIMEOUT(!screen.busy(), 5000);
        QCOMPARE(screen.error(), *m_actions.failure);
        // The address goes to the environments exactly as typed, and stays in the box.
        QCOMPARE(m_actions.calls.last(), QStringLiteral("add: nowhere:8800 "));
        QCOMPARE(screen.address(), QStringLiteral(" nowhere:8800 "));

        m_actions.hold = true;
        m_actions.failure.reset();
        screen.runOnThisComputer();
        // Checked while the new action is still held: the old sentence goes when an action begins,
        // not when it succeeds.
        QVERIFY(screen.error().isEmpty());
        m_actions.release();
        QTRY_VERIFY_WITH_TIMEOUT(!screen.busy(), 5000);
        QVERIFY(screen.error().isEmpty());
    }

    void blankAddressDisablesConnectButReturnStillTries_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("canConnect");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("spaces") << "   " << false;
        QTest::newRow("tabs and spaces") << "\t \t" << false;
        // Spaces and tabs count as blank but a line break does not, so a general trim of white
        // space in canConnect() would fail this row.
        QTest::newRow("line break is not blank here") << "\n" << true;
        QTest::newRow("address") << "mac.local" << true;
    }

    // canConnect() governs the button alone. connectToAddress() does not consult it, so even an
    // empty address reaches the actions and the user gets their error sentence.
    void blankAddressDisablesConnectButReturnStillTries()
    {
        QFETCH(QString, address);
        QFETCH(bool, canConnect);
        m_actions.failure = QStringLiteral("unusable");
        WelcomeScreen screen;
        screen.setState(&m_state);
        screen.setAddress(address);
        QCOMPARE(screen.canConnect(), canConnect);
        screen.connectToAddress();
        QTRY_VERIFY_WITH_TIMEOUT(!screen.busy(), 5000);
        QCOMPARE(m_actions.calls, QStringList{QStringLiteral("add:") + address});
        QCOMPARE(screen.error(), QStringLiteral("unusable"));
    }

    void copyWithoutAServerCannotRunOne()
    {
        WelcomeScreen screen;
        screen.setState(&m_state);
        QVERIFY(screen.canRun());
        QCOMPARE(screen.runFootnote(),
                 QStringLiteral("Starts Ostrel’s server now and each time you log in. It keeps running while this window is closed."));
        // Connected after setState(), so that it counts just what the change below causes. At
        // least one signal is asked for, and repeats are allowed.
        QSignalSpy canRun(&screen, &WelcomeScreen::canRunChanged);
        m_state.setLocalServerMissing(true);
        QVERIFY(!screen.canRun());
        QVERIFY(canRun.count() >= 1);
        QCOMPARE(screen.runFootnote(),
                 QStringLiteral("This copy of Ostrel has no server inside it. Start one with “bun run app” in the Ostrel "
                                "folder and this window connects by itself."));
    }

    void screenGoneWhileAnActionRuns()
    {
        m_actions.hold = true;
        // Made with new so that it can be deleted while its call is pending. The fake outlives it,
        // and the release afterwards resumes a call whose screen is gone.
        auto* screen = new WelcomeScreen;
        screen->setState(&m_state);
        screen->setAddress(QStringLiteral("mac.local"));
        screen->connectToAddress();
        delete screen;
        m_actions.release();
        // The call ends, and finds no screen to tell.
        QTRY_COMPARE(m_actions.held, 0);
        QCOMPARE(m_actions.calls.size(), 1);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestWelcomeScreen)
#include "tst_welcomescreen.moc"
