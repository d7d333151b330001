/*
 * Checks how a launch is sorted into normal, fixture, tests or refused, and which addresses each
 * of these modes may contact. A launch is a plain value holding bundle ID, environment, arguments
 * and an isolation callback, so the tests build one, change a single part and compare the mode.
 * The checks run in a fixed order: bundle ID, preference domain, machine, then fixture address,
 * and the first that fails gives the reason. The last test is different, as it looks at the mode
 * this very process was given.
 */
#include <QTest>

#include "settings/LaunchGuard.h"
#include "support/TestMain.h"

using namespace ostrel;
using Mode = LaunchGuard::Mode;
using Fixture = LaunchGuard::Fixture;
using Finding = LaunchGuard::Finding;

namespace {

const QString kFixtureID = QStringLiteral("com.tryostrel.ostrel.fixture");
// The four reasons are compared in full, down to the curly apostrophe, so a change of wording in
// the guard has to be made here as well.
const QString kBundleReason = QStringLiteral(
    "A test or simulator launch needs a bundle ID of its own (com.tryostrel.ostrel.fixture), so it never shares the "
    "owner’s preferences. Build with Config/Fixture.");
const QString kDomainReason = QStringLiteral(
    "A test or simulator launch has to name its preference domain (OSTREL_FIXTURE_DOMAIN), and it has to be this "
    "app’s own.");
const QString kLiveIsolationReason = QStringLiteral(
    "A test or simulator launch runs only on a disposable computer made for it (apple/README, Tests). Such launches are "
    "not approved.");
// One text covers all refusals over the address, whether it is missing, badly written or on the
// wrong port.
const QString kFixtureReason = QStringLiteral(
    "A test or simulator launch needs the Ostrel made for it (OSTREL_FIXTURE_URL), as http://127.0.0.1:<port>, with "
    "the port the disposable computer lets through. The ports of the owner’s Ostrel and of Ostrel Preview are refused.");

// For ports that Fixture::parse accepts, such as 4242. The result is dereferenced unchecked, so a
// refused port like 8800 must not be passed.
Fixture fixtureAt(int port)
{
    return *Fixture::parse(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

// A launch of the fixture identifier with its domain named, on a machine that lets `port` through.
LaunchGuard::Launch fixtureLaunch(int attestedPort, int* isolationCalls = nullptr)
{
    // The fixture address is left out, so this launch is not yet complete: a test that wants
    // fixture mode adds OSTREL_FIXTURE_URL.
    LaunchGuard::Launch launch;
    launch.bundleID = kFixtureID;
    launch.environment.insert(QStringLiteral("OSTREL_FIXTURE_DOMAIN"), kFixtureID);
    launch.arguments = {QStringLiteral("/opt/ostrel/ostrel")};
    // Stands in for the check of the machine and reports the given port. The counter is held by
    // pointer and has to outlive the launch; it lets a test prove whether the machine was asked.
    launch.isolation = [attestedPort, isolationCalls] {
        if (isolationCalls)
            ++*isolationCalls;
        return Finding::attested(attestedPort);
    };
    return launch;
}

} // namespace

// Each launch is built afresh within its test, so the slots share no state and can run alone.
class TestLaunchGuard : public QObject {
    Q_OBJECT
private slots:
    void identifiersAndDomain()
    {
        // Shared by several launches below, so each later count also shows that the launches
        // before it did not ask the machine.
        int calls = 0;
        LaunchGuard::Launch owner;
        owner.bundleID = QStringLiteral("com.tryostrel.ostrel.preview");
        owner.isolation = [&calls] {
            ++calls;
            return Finding::attested(4242);
        };
        // An ordinary bundle ID, with no test host and no simulator, gives normal mode without an
        // environment or a fixture.
        QCOMPARE(LaunchGuard::mode(owner), Mode::makeNormal());

        // The variable is present but empty, and that is enough: the launch that was normal a
        // moment ago is now refused.
        owner.environment.insert(QStringLiteral("XCTestBundlePath"), QString());
        owner.hostsTests = LaunchGuard::isTestHost(owner.environment);
        QCOMPARE(LaunchGuard::mode(owner), Mode::makeRefused(kBundleReason));

        LaunchGuard::Launch none;
        // A launch without a bundle ID is refused and does not fall back to normal.
        QCOMPARE(LaunchGuard::mode(none), Mode::makeRefused(kBundleReason));

        LaunchGuard::Launch simulator = fixtureLaunch(4242);
        simulator.bundleID = QStringLiteral("com.tryostrel.ostrel");
        // Domain and machine would both pass here. The bundle ID alone causes the refusal, because
        // a simulator launch may not use the app's ordinary one.
        simulator.simulator = true;
        QCOMPARE(LaunchGuard::mode(simulator), Mode::makeRefused(kBundleReason));

        LaunchGuard::Launch glued = fixtureLaunch(4242);
        // The fixture ID may be extended only after a dot: "fixturex" is refused, while
        // "fixture.ci" below is accepted.
        glued.bundleID = kFixtureID + QStringLiteral("x");
        QCOMPARE(LaunchGuard::mode(glued), Mode::makeRefused(kBundleReason));

        LaunchGuard::Launch dotted = fixtureLaunch(4242, &calls);
        dotted.bundleID = kFixtureID + QStringLiteral(".ci");
        // The domain has to match the launch's own bundle ID, so it gets the same ".ci" ending.
        dotted.environment.insert(QStringLiteral("OSTREL_FIXTURE_DOMAIN"), kFixtureID + QStringLiteral(".ci"));
        dotted.environment.insert(QStringLiteral("OSTREL_FIXTURE_URL"), QStringLiteral("http://127.0.0.1:4242"));
        QCOMPARE(LaunchGuard::mode(dotted), Mode::makeFixture(fixtureAt(4242)));
        // The one call is from the dotted launch. The owner launches above carry a counting
        // callback too, and it was not run.
        QCOMPARE(calls, 1);

        LaunchGuard::Launch noDomain = fixtureLaunch(4242, &calls);
        noDomain.environment.clear();
        QCOMPARE(LaunchGuard::mode(noDomain), Mode::makeRefused(kDomainReason));
        LaunchGuard::Launch otherDomain = fixtureLaunch(4242, &calls);
        otherDomain.environment.insert(QStringLiteral("OSTREL_FIXTURE_DOMAIN"), QStringLiteral("com.example"));
        QCOMPARE(LaunchGuard::mode(otherDomain), Mode::makeRefused(kDomainReason));
        QCOMPARE(calls, 1); // the domain is checked before the machine

        LaunchGuard::Launch live = fixtureLaunch(4242);
        // Swaps in the check a real launch uses, which approves nothing here. No address is set
        // either, yet the reason is about the machine, so the machine is judged before the
        // address.
        live.isolation = LaunchGuard::liveLaunch().isolation;
        QCOMPARE(LaunchGuard::mode(live), Mode::makeRefused(kLiveIsolationReason));
    }

    // Each row gives the same setting by variable, by argument or by both. A dash stands for
    // absent, which keeps the empty text free as a case of its own.
    void lookup_data()
    {
        QTest::addColumn<QString>("variable"); // "-": not set
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected"); // "-": none

        const QString name = QStringLiteral("-ostrel.fixtureDomain");
        QTest::newRow("variable alone") << "a" << QStringList{"app"} << "a";
        QTest::newRow("argument alone") << "-" << QStringList{"app", name, "a"} << "a";
        QTest::newRow("both agree") << "a" << QStringList{"app", name, "a"} << "a";
        // Sources that disagree cancel each other; neither the variable nor the argument has
        // priority.
        QTest::newRow("they differ") << "a" << QStringList{"app", name, "b"} << "-";
        QTest::newRow("two arguments differ") << "-" << QStringList{"app", name, "a", name, "b"} << "-";
        // A name without a value spoils the whole lookup, even though the variable holds a usable
        // one.
        QTest::newRow("name as the last argument") << "a" << QStringList{"app", name} << "-";
        // The first name takes the second as its value, but the second is then also read as a
        // name, has nothing after it, and so the result is none.
        QTest::newRow("the value is read again as a name") << "-" << QStringList{"app", name, name} << "-";
        QTest::newRow("empty value") << "" << QStringList{"app"} << "-";
        QTest::newRow("nothing given") << "-" << QStringList{"app"} << "-";
    }

    void lookup()
    {
        QFETCH(QString, variable);
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        LaunchGuard::Launch launch;
        if (variable != QLatin1String("-"))
            launch.environment.insert(QStringLiteral("OSTREL_FIXTURE_DOMAIN"), variable);
        launch.arguments = arguments;
        const auto found = LaunchGuard::lookup(QStringLiteral("OSTREL_FIXTURE_DOMAIN"),
                                               QStringLiteral("-ostrel.fixtureDomain"), launch);
        // Turns "nothing found" back into the dash used in the table.
        QCOMPARE(found.value_or(QStringLiteral("-")), expected);
    }

    // The machine lets port 4242 through in all rows. What varies is the address text and whether
    // the launch hosts tests.
    void fixtureAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("hostsTests");
        QTest::addColumn<int>("expectedKind");
        QTest::addColumn<int>("expectedPort");

        const int fixture = int(Mode::Kind::fixture);
        const int tests = int(Mode::Kind::tests);
        const int refused = int(Mode::Kind::refused);
        QTest::newRow("the attested port") << "http://127.0.0.1:4242" << false << fixture << 4242;
        QTest::newRow("another port") << "http://127.0.0.1:4243" << false << refused << 0;
        // The text must be exact: 04242 is the same number as 4242 but is still refused, and so is
        // a harmless-looking slash at the end.
        QTest::newRow("leading zero") << "http://127.0.0.1:04242" << false << refused << 0;
        QTest::newRow("three digits") << "http://127.0.0.1:424" << false << refused << 0;
        QTest::newRow("trailing slash") << "http://127.0.0.1:4242/" << false << refused << 0;
        // As the name of the fixture, localhost is refused, although allows() accepts it for later
        // requests.
        QTest::newRow("localhost") << "http://localhost:4242" << false << refused << 0;
        QTest::newRow("not named") << "-" << false << refused << 0;
        // Only a test host may leave the address out; it then runs in tests mode without a
        // fixture, shown as port 0.
        QTest::newRow("tests, not named") << "-" << true << tests << 0;
        QTest::newRow("tests, named but unacceptable") << "http://127.0.0.1:80" << true << refused << 0;
        // Set but empty is not the same as unset: the address counts as named, so the test host is
        // refused.
        QTest::newRow("tests, named but empty") << "" << true << refused << 0;
        QTest::newRow("tests with the fixture") << "http://127.0.0.1:4242" << true << tests << 4242;
    }

    void fixtureAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, hostsTests);
        QFETCH(int, expectedKind);
        QFETCH(int, expectedPort);
        LaunchGuard::Launch launch = fixtureLaunch(4242);
        launch.hostsTests = hostsTests;
        if (address != QLatin1String("-"))
            launch.environment.insert(QStringLiteral("OSTREL_FIXTURE_URL"), address);
        const Mode mode = LaunchGuard::mode(launch);
        QCOMPARE(int(mode.kind), expectedKind);
        // Port 0 means that the mode carries no fixture. No accepted port is 0, so the two cannot
        // be confused.
        QCOMPARE(mode.fixture ? mode.fixture->port : 0, expectedPort);
        if (mode.kind == Mode::Kind::refused)
            QCOMPARE(mode.reason, kFixtureReason);
    }

    void fixturePorts_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("lowest") << 1024 << true;
        QTest::newRow("below the range") << 1023 << false;
        // The highest port that still has a next one, 65535. Requests to the port after the
        // fixture's are allowed too, which is why 65535 itself does not qualify.
        QTest::newRow("highest") << 65534 << true;
        QTest::newRow("65535") << 65535 << false;
        // Its next port would be 8800, which belongs to the owner.
        QTest::newRow("right below an owner port") << 8799 << false;
        QTest::newRow("owner port") << 8800 << false;
        QTest::newRow("owner's workspace port") << 8801 << false;
        QTest::newRow("past the owner ports") << 8802 << true;
        QTest::newRow("preview") << 8810 << false;
    }

    void fixturePorts()
    {
        QFETCH(int, port);
        QFETCH(bool, accepted);
        // Calls the parser directly, so the port range is tested without a machine that attests
        // one port.
        const auto fixture = Fixture::parse(QStringLiteral("http://127.0.0.1:%1").arg(port));
        QCOMPARE(fixture.has_value(), accepted);
        if (fixture) {
            QCOMPARE(fixture->host, QStringLiteral("127.0.0.1"));
            QCOMPARE(fixture->port, port);
        }
    }

    // Each address is tried in two modes. With the fixture on 4242, ports 4242 and 4243 are open;
    // tests mode without a fixture is wider but still bound to plain http on this computer.
    void allows_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("inFixture");  // fixture mode on port 4242
        QTest::addColumn<bool>("inTests");    // tests mode without a fixture

        QTest::newRow("fixture port, any path") << "http://127.0.0.1:4242/api/x?y=1" << true << true;
        QTest::newRow("localhost on the next port") << "http://localhost:4243/" << true << true;
        QTest::newRow("https") << "https://127.0.0.1:4242/" << false << false;
        QTest::newRow("user part") << "http://me@127.0.0.1:4242/" << false << false;
        // Without a port, http means port 80, which lies below the accepted range.
        QTest::newRow("no port") << "http://127.0.0.1/" << false << false;
        // 4244 is past the fixture's pair of ports, so fixture mode stops it. Without a fixture
        // there is no pair to keep to, and the port passes.
        QTest::newRow("two ports on") << "http://127.0.0.1:4244/" << false << true;
        QTest::newRow("IPv6 loopback") << "http://[::1]:4242/" << false << false;
        QTest::newRow("another machine") << "http://192.168.1.20:4242/" << false << false;
        QTest::newRow("the owner's server") << "http://127.0.0.1:8800/" << false << false;
        QTest::newRow("a file") << "file:///etc/passwd" << false << false;
    }

    void allows()
    {
        QFETCH(QString, url);
        QFETCH(bool, inFixture);
        QFETCH(bool, inTests);
        QCOMPARE(LaunchGuard::allows(QUrl(url), Mode::makeFixture(fixtureAt(4242))), inFixture);
        QCOMPARE(LaunchGuard::allows(QUrl(url), Mode::makeTests(std::nullopt)), inTests);
        // A test host that has a fixture is held to the fixture's narrow rule, so it is compared
        // with inFixture and not with inTests.
        QCOMPARE(LaunchGuard::allows(QUrl(url), Mode::makeTests(fixtureAt(4242))), inFixture);
        // Normal mode lets every row through, even the file address, and refused mode lets none
        // through.
        QVERIFY(LaunchGuard::allows(QUrl(url), Mode::makeNormal()));
        QVERIFY(!LaunchGuard::allows(QUrl(url), Mode::makeRefused(QStringLiteral("no"))));
    }

    // A request without an address cannot be shown to go to the fixture, so fixture mode stops it,
    // while normal mode does not look at it.
    void noAddressIsStopped()
    {
        QVERIFY(!LaunchGuard::allows(std::nullopt, Mode::makeFixture(fixtureAt(4242))));
        QVERIFY(LaunchGuard::allows(std::nullopt, Mode::makeNormal()));
    }

    // Test programs decide their own launch before main: tests mode, no fixture.
    void thisProgramRunsInTestsMode()
    {
        QCOMPARE(LaunchGuard::current(), Mode::makeTests(std::nullopt));
        // The decision is made once. The empty launch would be refused on its own merits, but
        // decideFrom returns false and the mode stays as it was.
        QVERIFY(!LaunchGuard::decideFrom(LaunchGuard::Launch{}));
        QCOMPARE(LaunchGuard::current(), Mode::makeTests(std::nullopt));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestLaunchGuard)
#include "tst_launchguard.moc"
