#pragma once
// How this launch may run, decided once before anything else runs: the
// owner's app (normal), a test launch pinned to a disposable server made for
// it (fixture), a test program hosting the app's code (tests), or refused with
// a one-sentence reason.
//
// The decision is a pure function of a `Launch` record. The live record is
// read from the process the first time `current()` is asked; after that the
// mode never changes. Any thread may read it.
//
// Outside a normal launch every network access manager of the app is made
// with the gate (see NetworkAccess), so that no request leaves the process
// except to the fixture's own addresses.

#include <functional>
#include <optional>

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace ostrel {

class LaunchGuard {
public:
    LaunchGuard() = delete;

    // The disposable server of a test launch: always http://127.0.0.1:<port>.
    struct Fixture {
        QUrl url;
        QString host;
        int port = 0;

        bool operator==(const Fixture&) const = default;

        // Reads "http://127.0.0.1:<port>" with a 4- or 5-digit port from 1024
        // to 65534 (no leading zero, nothing after it) that is neither an
        // owner port nor right below one.
        static std::optional<Fixture> parse(const QString& text);
    };

    // Whether this machine is a disposable one made for test launches.
    struct Finding {
        enum class Kind { attested, missing };
        Kind kind = Kind::missing;
        int port = 0;   // attested: the one port the machine lets through
        QString reason; // missing: why not

        static Finding attested(int port) { return {Kind::attested, port, {}}; }
        static Finding missing(QString reason) { return {Kind::missing, 0, std::move(reason)}; }
        bool operator==(const Finding&) const = default;
    };

    struct Launch {
        std::optional<QString> bundleID;
        bool simulator = false;
        bool hostsTests = false;
        QMap<QString, QString> environment;
        QStringList arguments; // program path first
        std::function<Finding()> isolation;
    };

    struct Mode {
        enum class Kind { fixture, tests, refused, normal };
        Kind kind = Kind::normal;
        std::optional<Fixture> fixture; // fixture: always; tests: when one was named
        QString reason;                 // refused

        static Mode makeFixture(Fixture f) { return {Kind::fixture, std::move(f), {}}; }
        static Mode makeTests(std::optional<Fixture> f) { return {Kind::tests, std::move(f), {}}; }
        static Mode makeRefused(QString reason) { return {Kind::refused, std::nullopt, std::move(reason)}; }
        static Mode makeNormal() { return {}; }

        bool isNormal() const { return kind == Kind::normal; }
        bool operator==(const Mode&) const = default;
    };

    // Constant-initialised: test programs decide their launch before any
    // dynamic initialisation is sure to have run.
    static constexpr QLatin1String fixtureBundleID{"com.tryostrel.ostrel.fixture"};
    static constexpr QLatin1String fixtureBundlePrefix{"com.tryostrel.ostrel.fixture."};
    static constexpr QLatin1String fixtureHost{"127.0.0.1"};
    static const QStringList& ownerBundleIDs();
    static const QList<int>& ownerPorts();

    // The mode of this process; decided on the first call.
    static const Mode& current();

    // Decides this process's mode from `launch` instead of the live record.
    // Only for test programs, which set up their own launch before main runs;
    // gives false and changes nothing when the mode is already decided.
    static bool decideFrom(const Launch& launch);

    // The live record: the build's bundle identifier, the process environment
    // and command line, and an isolation check that never attests.
    static Launch liveLaunch();

    // The decision itself. Calls `launch.isolation` at most once, and only for
    // a fixture identifier whose preference domain is in order.
    static Mode mode(const Launch& launch);

    static bool isTestHost(const QMap<QString, QString>& environment);

    // One setting given as an environment variable and/or launch arguments
    // ("-name value"); none unless every place that gives it agrees on one
    // non-empty value, or when the argument name ends the command line.
    static std::optional<QString> lookup(const QString& variable, const QString& argument, const Launch& launch);

    // Whether a request to `url` may leave the process in `mode`.
    static bool allows(const std::optional<QUrl>& url, const Mode& mode);
};

} // namespace ostrel
