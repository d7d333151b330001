// What the pair-device sheet shows for each step, and the key store's rules.

#include <QSignalSpy>
#include <QTest>

#include "pairing/SecretStoreDeviceKeys.h"
#include "pairing/PairDeviceScreen.h"
#include "support/Await.h"
#include "support/FakeEnvironmentServices.h"
#include "support/FakeSecretStore.h"
#include "support/PairingServerKit.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

using Step = DevicePairingFlow::Step;

// The expiry is in milliseconds, so it equals 2000 seconds, the very time the test clocks return.
// A code read at that moment is still accepted. The port is there to show that the screen leaves
// it out of the server name.
const QString code = PairingServerKit::codeOf({{"n", "inv"},
                                               {"i", "inst"},
                                               {"o", "https://studio.example.com:8443"},
                                               {"p", "pair"},
                                               {"s", "secret"},
                                               {"e", 2000000.0}});

} // namespace

// Covers the fixed texts first, then a screen joined to a real pairing flow with fake keys and a
// fixed clock, and last the key store over a fake secret store. The flow test is one long sequence
// in which each step starts from the state the one before it left.
class TestPairDeviceScreen : public QObject {
    Q_OBJECT

private slots:
    void countdown_data()
    {
        QTest::addColumn<double>("left");
        QTest::addColumn<QString>("text");
        // The time is rounded to whole seconds before it is judged, with halves going up: 0.4
        // becomes 0 and counts as expired, 0.5 becomes 1, and 9.5 becomes 10.
        QTest::newRow("0.4 seconds") << 0.4 << "Expired";
        QTest::newRow("0.5 seconds") << 0.5 << "Expires in 0:01";
        QTest::newRow("9.5 seconds") << 9.5 << "Expires in 0:10";
        // 245 is 4 times 60 plus 5. Seconds are padded to two digits, minutes are not.
        QTest::newRow("245 seconds") << 245.0 << "Expires in 4:05";
        QTest::newRow("600 seconds") << 600.0 << "Expires in 10:00";
        QTest::newRow("past") << -3.0 << "Expired";
        // NaN makes ordinary comparisons false, so it needs a row of its own to show that it ends
        // as expired and not as a number.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "Expired";
    }

    void countdown()
    {
        QFETCH(double, left);
        QFETCH(QString, text);
        QCOMPARE(PairDeviceScreen::countdownText(left), text);
    }

    void number()
    {
        QCOMPARE(PairDeviceScreen::groupedNumber("123456"), QStringLiteral("123 456"));
        QCOMPARE(PairDeviceScreen::spokenNumber("123456"), QStringLiteral("1 2 3 4 5 6"));
        // No digits must give no text, not the lone space between two empty groups.
        QCOMPARE(PairDeviceScreen::groupedNumber(""), QString());
    }

    void readingAndNamingTexts()
    {
        PairDeviceScreen screen;
        QCOMPARE(screen.closeTitle(), QStringLiteral("Cancel"));
        QCOMPARE(screen.footer(), QString()); // no flow yet: an empty form
        FakeDeviceKeys keys;
        DevicePairingFlow::Services services;
        services.keys = &keys;
        services.now = [] { return 2000.0; };
        // The screen is the flow's parent and deletes it, so the test never does.
        auto* flow = new DevicePairingFlow(services, QStringLiteral("Kitchen"), &screen);
        screen.setFlow(flow);
        // The screen has its own clock besides the flow's, and both are held at the same time so
        // that they agree about the expiry.
        screen.setClock([] { return 2000.0; });

        QVERIFY(screen.footer().startsWith(QStringLiteral("On the computer Ostrel runs on, open Settings")));
        QVERIFY(!screen.canContinue());
        // Spaces and line breaks alone count as an empty field.
        screen.setPasted(QStringLiteral(" \n "));
        QVERIFY(!screen.canContinue());
        // Return in the blank field still reads it.
        screen.submitCode();
        QVERIFY(flow->problem().startsWith(QStringLiteral("That is not a Ostrel pairing code.")));
        QCOMPARE(flow->step(), Step::Reading);

        screen.setPasted(code);
        QVERIFY(screen.canContinue());
        screen.submitCode();
        // The step has changed by the time submitCode returns, so there is nothing to wait for.
        // The problem from the failed attempt must be gone as well.
        QCOMPARE(flow->step(), Step::Naming);
        QCOMPARE(flow->problem(), QString());
        QCOMPARE(screen.serverName(), QStringLiteral("studio.example.com"));
        QCOMPARE(screen.footer(), QStringLiteral("The other computer lists this computer under this name."));
        QVERIFY(screen.canContinue());
        flow->setLabel(QStringLiteral("   "));
        QVERIFY(!screen.canContinue());
        // Submitting is checked apart from canContinue: a blank name is refused by the flow
        // itself, which sets a problem and stays on the same step.
        screen.submitName();
        QCOMPARE(flow->problem(), QStringLiteral("Name this device first."));
        QCOMPARE(flow->step(), Step::Naming);

        // "Enter a new code" empties the field and the problem.
        screen.enterNewCode();
        QCOMPARE(flow->step(), Step::Reading);
        QCOMPARE(screen.pasted(), QString());
        QCOMPARE(flow->problem(), QString());
        QCOMPARE(screen.failedButtonTitle(), QStringLiteral("Enter a new code"));
        QCOMPARE(screen.doneText(), QStringLiteral("This computer is paired with Ostrel."));
    }

    void fixtureLaunchKeepsNoKeys()
    {
        auto secrets = std::make_shared<FakeSecretStore>();
        // A key is put in beforehand so that the checks can tell "not read" and "not deleted" from
        // "never there".
        secrets->secrets.insert("key-a", "stored");
        SecretStoreDeviceKeys keys(secrets, LaunchGuard::Mode::Kind::fixture);
        // The first star unwraps the awaited result, leaving an optional of its own. From loadKey
        // an empty one means no key, but from saveKey it means success.
        QCOMPARE(*awaitTask(keys.loadKey("key-a")), std::nullopt);
        QCOMPARE(*awaitTask(keys.saveKey("key-b", "x")), std::optional<KeySaveFailure>(KeySaveFailure::refused));
        keys.deleteKey("key-a");
        // Comparing the whole map shows both halves: key-a was not deleted and key-b was not
        // added.
        QCOMPARE(secrets->secrets, (QMap<QString, QByteArray>{{"key-a", "stored"}}));
    }

    void normalLaunchKeepsKeysInTheSecretStore()
    {
        auto secrets = std::make_shared<FakeSecretStore>();
        SecretStoreDeviceKeys keys(secrets, LaunchGuard::Mode::Kind::normal);
        QCOMPARE(*awaitTask(keys.saveKey("key-a", "x")), std::nullopt);
        QCOMPARE(*awaitTask(keys.loadKey("key-a")), std::optional<QByteArray>("x"));
        keys.deleteKey("key-a");
        // deleteKey gives nothing to await, so the event loop is run until the entry disappears.
        QTRY_VERIFY(secrets->secrets.isEmpty());
        secrets->available = false;
        // A store that cannot be used gives notKept, unlike the refused of a fixture launch, so
        // callers can tell the two apart.
        QCOMPARE(*awaitTask(keys.saveKey("key-a", "x")), std::optional<KeySaveFailure>(KeySaveFailure::notKept));
        QCOMPARE(*awaitTask(keys.loadKey("key-a")), std::nullopt);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestPairDeviceScreen)
#include "tst_pairdevicescreen.moc"
