/*
 * Decides once per process what kind of launch this is, then answers which URLs such a launch may
 * reach. The facts of the launch go through a fixed series of checks: bundle ID, preference
 * domain, isolation, then the fixture's address; the first that fails gives the reason for the
 * refusal. The result is kept for the life of the process, so a launch supplied through
 * `decideFrom()` counts only if it comes before the first call of `current()`.
 */
#include "settings/LaunchGuard.h"

#include <mutex>

#include <QFile>
#include <QProcessEnvironment>

#ifndef OSTREL_BUNDLE_ID
#error "OSTREL_BUNDLE_ID must name the build's bundle identifier"
#endif

namespace ostrel {

namespace {

// Constant-initialised, like the class's own constants (see the header).
constexpr QLatin1String kDomainVariable{"OSTREL_FIXTURE_DOMAIN"};
constexpr QLatin1String kDomainArgument{"-ostrel.fixtureDomain"};
constexpr QLatin1String kFixtureVariable{"OSTREL_FIXTURE_URL"};
constexpr QLatin1String kFixtureArgument{"-ostrel.fixtureURL"};
constexpr QLatin1String kFixturePrefix{"http://127.0.0.1:"};

QString bundleReason()
{
    return QStringLiteral("A test or simulator launch needs a bundle ID of its own (") + LaunchGuard::fixtureBundleID
        + QStringLiteral("), so it never shares the owner’s preferences. Build with Config/Fixture.");
}

QString domainReason()
{
    return QStringLiteral("A test or simulator launch has to name its preference domain (OSTREL_FIXTURE_DOMAIN), and "
                          "it has to be this app’s own.");
}

QString isolationReason(const QString& finding)
{
    return QStringLiteral("A test or simulator launch runs only on a disposable computer made for it (apple/README, Tests). ")
        + finding;
}

QString fixtureReason()
{
    return QStringLiteral("A test or simulator launch needs the Ostrel made for it (OSTREL_FIXTURE_URL), as "
                          "http://127.0.0.1:<port>, with the port the disposable computer lets through. The ports of the "
                          "owner’s Ostrel and of Ostrel Preview are refused.");
}

// The mode is filled in under the once flag, so it has a value as soon as either `call_once` has
// returned.
struct Decision {
    std::once_flag once;
    std::optional<LaunchGuard::Mode> mode;
};

Decision& decision()
{
    // Process-wide because it is decided before the application object exists
    // and read from every thread, network managers on worker threads among them.
    static Decision d;
    return d;
}

QStringList processArguments()
{
    // The mode may be asked before the application object exists, so the
    // command line is read from the kernel rather than from QCoreApplication.
    QFile file(QStringLiteral("/proc/self/cmdline"));
    // Without a readable command line the list is empty, and arguments count as not given.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    const QByteArray all = file.readAll();
    for (const QByteArray& piece : all.split('\0'))
        out.append(QString::fromLocal8Bit(piece));
    // Every argument ends in a NUL, so splitting leaves one empty piece too many. Only that one is
    // dropped: "a", NUL, NUL still gives "a" and a real empty argument.
    if (!out.isEmpty() && out.last().isEmpty() && all.endsWith('\0'))
        out.removeLast();
    return out;
}

bool isOwnerPort(int port)
{
    return LaunchGuard::ownerPorts().contains(port);
}

} // namespace

const QStringList& LaunchGuard::ownerBundleIDs()
{
    static const QStringList ids{QStringLiteral("com.tryostrel.ostrel"), QStringLiteral("com.tryostrel.ostrel.preview")};
    return ids;
}

const QList<int>& LaunchGuard::ownerPorts()
{
    static const QList<int> ports{8800, 8801, 8810, 8811};
    return ports;
}

std::optional<LaunchGuard::Fixture> LaunchGuard::Fixture::parse(const QString& text)
{
    if (!text.startsWith(kFixturePrefix))
        return std::nullopt;
    const QString rest = text.mid(kFixturePrefix.size());
    // Four or five digits without a leading zero give each port a single spelling and keep the
    // number well inside an int.
    if (rest.size() < 4 || rest.size() > 5 || rest.startsWith(QLatin1Char('0')))
        return std::nullopt;
    // Digits only, so no path, query or user info can follow the port.
    for (QChar c : rest) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const int port = rest.toInt();
    // A fixture also uses the port after its own, so both must be free of the owner's: 8799 is
    // refused because 8800 follows it. The upper limit of 65534 leaves room for that second port.
    if (port < 1024 || port > 65534 || isOwnerPort(port) || isOwnerPort(port + 1))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return Fixture{url, QString(fixtureHost), port};
}

const LaunchGuard::Mode& LaunchGuard::current()
{
    Decision& d = decision();
    std::call_once(d.once, [&d] { d.mode = mode(liveLaunch()); });
    return *d.mode;
}

bool LaunchGuard::decideFrom(const Launch& launch)
{
    Decision& d = decision();
    bool decided = false;
    // If the mode is already decided, the block does not run, `launch` is ignored and the result
    // is false.
    std::call_once(d.once, [&] {
        d.mode = mode(launch);
        decided = true;
    });
    return decided;
}

LaunchGuard::Launch LaunchGuard::liveLaunch()
{
    Launch launch;
    const QString id = QStringLiteral(OSTREL_BUNDLE_ID);
    // An empty identifier is left unset; `mode()` reads both as an empty string, which is none of
    // the owner's IDs.
    if (!id.isEmpty())
        launch.bundleID = id;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys())
        launch.environment.insert(key, env.value(key));
    launch.hostsTests = isTestHost(launch.environment);
    launch.arguments = processArguments();
    // The finding here is always "missing", so a live launch that is not a normal one ends
    // refused, at the isolation check if not before.
    launch.isolation = [] { return Finding::missing(QStringLiteral("Such launches are not approved.")); };
    return launch;
}

LaunchGuard::Mode LaunchGuard::mode(const Launch& launch)
{
    const QString id = launch.bundleID.value_or(QString());
    // The owner's ID alone is not enough: under a test host or a simulator the launch goes on to
    // the stricter checks below.
    if (!launch.simulator && !launch.hostsTests && ownerBundleIDs().contains(id))
        return Mode::makeNormal();
    if (id != fixtureBundleID && !id.startsWith(fixtureBundlePrefix))
        return Mode::makeRefused(bundleReason());

    // The domain must equal the bundle ID exactly; a missing, empty or contradictory one is
    // refused in the same way.
    const std::optional<QString> domain = lookup(QString(kDomainVariable), QString(kDomainArgument), launch);
    if (!domain || *domain != id)
        return Mode::makeRefused(domainReason());

    // A launch without an isolation check is treated like one whose check found nothing.
    const Finding finding = launch.isolation ? launch.isolation()
                                             : Finding::missing(QStringLiteral("Such launches are not approved."));
    if (finding.kind == Finding::Kind::missing)
        return Mode::makeRefused(isolationReason(finding.reason));
    const int allowedPort = finding.port;

    // Looks only for the name, whatever its value. This separates a test run that gave no fixture
    // from one that gave a bad or conflicting one.
    const bool named = launch.environment.contains(QString(kFixtureVariable))
        || launch.arguments.contains(QString(kFixtureArgument));
    std::optional<Fixture> candidate;
    if (const auto text = lookup(QString(kFixtureVariable), QString(kFixtureArgument), launch)) {
        // A well-formed address is still dropped unless its port is the one the isolation finding
        // allows.
        if (auto fixture = Fixture::parse(*text); fixture && fixture->port == allowedPort)
            candidate = std::move(fixture);
    }

    if (launch.hostsTests) {
        // Tests may run without a fixture, but one that was named and did not pass is refused
        // rather than quietly ignored.
        if (!named)
            return Mode::makeTests(std::nullopt);
        if (!candidate)
            return Mode::makeRefused(fixtureReason());
        return Mode::makeTests(candidate);
    }
    if (!candidate)
        return Mode::makeRefused(fixtureReason());
    return Mode::makeFixture(*candidate);
}

bool LaunchGuard::isTestHost(const QMap<QString, QString>& environment)
{
    static const QStringList markers{QStringLiteral("XCTestConfigurationFilePath"), QStringLiteral("XCTestBundlePath"),
                                     QStringLiteral("XCTestSessionIdentifier"), QStringLiteral("XCInjectBundleInto")};
    // The presence of a marker is enough, even with an empty value.
    for (const QString& marker : markers) {
        if (environment.contains(marker))
            return true;
    }
    return false;
}

std::optional<QString> LaunchGuard::lookup(const QString& variable, const QString& argument, const Launch& launch)
{
    // Gathers every value given, from the environment and from each use of the argument, and
    // accepts them only if all agree. With "a" in the variable and "b" as argument, neither wins
    // and the result is none.
    QStringList candidates;
    if (auto it = launch.environment.constFind(variable); it != launch.environment.constEnd())
        candidates.append(it.value());
    const QStringList& args = launch.arguments;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) != argument)
            continue;
        // A name at the very end has no value, which voids the whole lookup, including a value
        // found in the environment.
        if (i + 1 >= args.size())
            return std::nullopt;
        candidates.append(args.at(i + 1));
        // The value itself is looked at again as a possible name.
    }
    if (candidates.isEmpty())
        return std::nullopt;
    const QString& first = candidates.first();
    for (const QString& c : candidates) {
        if (c != first)
            return std::nullopt;
    }
    if (first.isEmpty())
        return std::nullopt;
    return first;
}

bool LaunchGuard::allows(const std::optional<QUrl>& url, const Mode& mode)
{
    // A normal launch may reach everything, even when there is no URL, and a refused one nothing;
    // only the other two kinds look at the address.
    switch (mode.kind) {
    case Mode::Kind::normal:
        return true;
    case Mode::Kind::refused:
        return false;
    case Mode::Kind::fixture:
    case Mode::Kind::tests:
        break;
    }
    if (!url)
        return false;
    if (url->scheme() != QLatin1String("http"))
        return false;
    const QString host = url->host(QUrl::FullyEncoded);
    if (host != fixtureHost && host != QLatin1String("localhost"))
        return false;
    if (!url->userInfo().isEmpty())
        return false;
    // Without a port in the URL this is -1. The default port of http is not assumed, so such a URL
    // is refused.
    const int port = url->port();
    if (port < 0)
        return false;
    // With a fixture on port 9000, only 9000 and 9001 pass, for test runs that name one as well.
    if (mode.fixture)
        return port == mode.fixture->port || port == mode.fixture->port + 1;
    // A test program names no fixture: its fake servers listen on loopback
    // ports the system hands out, so any loopback port passes except those of
    // the owner's own servers.
    return mode.kind == Mode::Kind::tests && !isOwnerPort(port);
}

} // namespace ostrel
