/*
 * Tests the service that shares one position source among many page requests, and the bridge that
 * turns page messages into calls on it. A request goes through two calls: start() settles as
 * denied, cancelled, an immediate cached position or acquiring, and wait() then collects the
 * answer of an acquiring one. Answers can come before the wait, so the service keeps them for a
 * time. The later tests send JSON messages through the bridge, which checks the frame's origin
 * first and ends pending calls when the page or the bridge goes.
 */
#include <memory>
#include <optional>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "support/FakeLocationManager.h"
#include "support/FakeScheduler.h"
#include "support/TestMain.h"
#include "workspace/WorkspaceLocation.h"
#include "workspace/WorkspaceLocationBridge.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

// These stand in for two bridges. A request holds the address as its owner, so the values do not
// matter, but the two must be separate objects.
int locationOwner = 1;
int otherLocationOwner = 2;

// Owner, document and id together make the key; two requests are the same one when all three
// match. The defaults let most tests vary the id alone.
WorkspaceLocation::Request locationKey(qint64 id, const QString& document = QStringLiteral("doc"), const void* by = &locationOwner)
{
    return WorkspaceLocation::Request{by, document, id};
}

// Latitude is the one value that differs between fixes made here, so a test can tell from it which
// fix an answer came from.
LocationFix fixAtLatitude(double latitude)
{
    LocationFix fix;
    fix.latitude = latitude;
    fix.longitude = 8.5;
    fix.horizontalAccuracy = 20;
    return fix;
}

// A service over a fake source, with a record of how every call ended.
struct LocationRig {
    // Built before the service that takes it, and destroyed after it.
    FakeScheduler clock;
    // Not owned: the service holds the fake, and this points into it. It is null until the factory
    // below has run, so a test must call start() before it touches the source.
    FakeLocationManager* source = nullptr;
    WorkspaceLocation location{[this](LocationManagerDelegate& delegate) -> std::unique_ptr<LocationManaging> {
                                   auto made = std::make_unique<FakeLocationManager>(delegate);
                                   made->status = initialStatus;
                                   source = made.get();
                                   return made;
                               },
                               clock};
    // Read when the factory runs, which is at the first start and not when the rig is built. Tests
    // may therefore set it on a finished rig; once the source exists, they change source->status
    // instead.
    int initialStatus = LocationManaging::authorized;

    struct Started {
        // Empty until the callback has run, which is how a test sees that a request is still
        // waiting for permission.
        std::optional<WorkspaceLocation::Start> outcome;
        std::optional<LocationFix> fix;
        int calls = 0;
    };
    struct Waited {
        // Needed beside answer, because a wait that ended with nothing and one that is still open
        // both have an empty answer.
        bool done = false;
        std::optional<WorkspaceLocation::Answer> answer;
        int calls = 0;
    };

    // The record is shared with the callback, which may run long after this returns, so a test may
    // also ignore the result. The current time is passed in from the fake clock, and maximumAge is
    // in seconds.
    std::shared_ptr<Started> start(const WorkspaceLocation::Request& request, bool high = false, double maximumAge = 0)
    {
        auto out = std::make_shared<Started>();
        location.start(request, high, maximumAge, clock.now(), [out](WorkspaceLocation::Start outcome, std::optional<LocationFix> fix) {
            out->outcome = outcome;
            out->fix = fix;
            ++out->calls;
        });
        return out;
    }
    std::shared_ptr<Waited> wait(const WorkspaceLocation::Request& request)
    {
        auto out = std::make_shared<Waited>();
        location.wait(request, [out](std::optional<WorkspaceLocation::Answer> answer) {
            out->done = true;
            out->answer = answer;
            ++out->calls;
        });
        return out;
    }
    // A position reaches the service and becomes the cached one.
    void position(double latitude) { source->deliver(fixAtLatitude(latitude)); }
};

} // namespace

class TestWorkspaceLocation : public QObject {
    Q_OBJECT

private slots:
    // The last position answers at once only when the page accepts its age.
    void cachedPositions_data()
    {
        // The limit is inclusive, so 30 seconds passes at 30 and fails at 31. A maximum age of 0
        // turns the cache off altogether: even a position of age 0 is not used.
        QTest::addColumn<double>("maximumAge");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("fromCache");
        QTest::newRow("no cache, just received") << 0.0 << 0 << false;
        QTest::newRow("exactly as old as allowed") << 30.0 << 30 << true;
        QTest::newRow("a second too old") << 30.0 << 31 << false;
        QTest::newRow("fraction of a second") << 0.5 << 0 << true;
    }
    void cachedPositions()
    {
        QFETCH(double, maximumAge);
        QFETCH(int, ageSeconds);
        QFETCH(bool, fromCache);
        LocationRig rig;
        auto first = rig.start(locationKey(1));
        rig.position(47.1);
        QCOMPARE(first->outcome, WorkspaceLocation::Start::acquiring);
        // Collects the first answer, so that request 1 is gone and the count at the end covers the
        // second request alone.
        QCOMPARE(rig.wait(locationKey(1))->answer->position->latitude, 47.1);
        rig.clock.advance(std::chrono::seconds(ageSeconds));

        auto started = rig.start(locationKey(2), false, maximumAge);
        QCOMPARE(started->outcome, fromCache ? WorkspaceLocation::Start::position : WorkspaceLocation::Start::acquiring);
        QCOMPARE(started->fix.has_value(), fromCache);
        // The first start made one request to the source. A cached answer leaves it at one and
        // leaves nothing outstanding; otherwise a second fix is begun.
        QCOMPARE(rig.source->locationRequests, fromCache ? 1 : 2);
        QCOMPARE(rig.location.outstanding(), fromCache ? 0 : 1);
    }

    // Status 3 alone starts a fix. Status 0 asks the user and leaves the request open, and the
    // others are refused at once, without asking and without a trace in outstanding().
    void permissionStatuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("outcome"); // -1: still waiting
        QTest::newRow("authorized always") << 3 << int(WorkspaceLocation::Start::acquiring);
        QTest::newRow("authorized when in use counts as refused") << 4 << int(WorkspaceLocation::Start::denied);
        QTest::newRow("denied") << 2 << int(WorkspaceLocation::Start::denied);
        QTest::newRow("restricted") << 1 << int(WorkspaceLocation::Start::denied);
        QTest::newRow("not determined waits") << 0 << -1;
    }
    void permissionStatuses()
    {
        QFETCH(int, status);
        QFETCH(int, outcome);
        LocationRig rig;
        rig.initialStatus = status;
        auto started = rig.start(locationKey(1));
        // The column holds an int, so an outcome that has not been set is mapped to -1.
        QCOMPARE(started->outcome ? int(*started->outcome) : -1, outcome);
        QCOMPARE(rig.source->permissionAsks, status == 0 ? 1 : 0);
        QCOMPARE(rig.source->locationRequests, status == 3 ? 1 : 0);
        QCOMPARE(rig.location.outstanding(), status == 0 || status == 3 ? 1 : 0);
    }

    // Requests that came while the user was asked settle together.
    void permissionAnswers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("requests");
        QTest::newRow("granted") << 3 << int(WorkspaceLocation::Start::acquiring) << 1;
        QTest::newRow("refused") << 2 << int(WorkspaceLocation::Start::denied) << 0;
    }
    void permissionAnswers()
    {
        QFETCH(int, answer);
        QFETCH(int, outcome);
        QFETCH(int, requests);
        LocationRig rig;
        rig.initialStatus = 0;
        auto one = rig.start(locationKey(1));
        auto two = rig.start(locationKey(2), true);
        // Each start asks for permission while the status is undecided; the requests are not
        // merged until the answer comes.
        QCOMPARE(rig.source->permissionAsks, 2);
        // A report that the status is still undecided must settle nobody, or both requests would
        // end before the user has chosen.
        rig.source->grant(0);
        QVERIFY(!one->outcome && !two->outcome);

        rig.source->grant(answer);
        QCOMPARE(int(*one->outcome), outcome);
        QCOMPARE(int(*two->outcome), outcome);
        // One call for each request, which also rules out that the undecided report had already
        // called back.
        QCOMPARE(one->calls + two->calls, 2);
        QCOMPARE(rig.source->locationRequests, requests);
        QCOMPARE(rig.location.requesting(), requests == 1);
        // The second request asked for high accuracy, so the single shared fix begins at the best
        // level.
        if (requests)
            QCOMPARE(rig.source->accuracy, LocationManaging::accuracyBest);
    }

    // A refusal also reaches requests that were already acquiring.
    void refusalReachesAcquiringRequests()
    {
        LocationRig rig;
        auto acquiring = rig.start(locationKey(1));
        auto waited = rig.wait(locationKey(1));
        // Puts the permission back to undecided while request 1 is already acquiring, so the
        // refusal below meets one request of each kind.
        rig.source->status = 0;
        auto asking = rig.start(locationKey(2));
        rig.source->grant(2);
        QCOMPARE(asking->outcome, WorkspaceLocation::Start::denied);
        // Request 1 had already been told it was acquiring, so the refusal reaches it through its
        // wait and not through its start callback.
        QCOMPARE(waited->answer, (WorkspaceLocation::Answer{std::nullopt, WorkspaceLocation::Failure::denied}));
        QCOMPARE(rig.location.outstanding(), 0);
    }

    // One fix for everybody, as accurate as the most demanding waiting request.
    void oneFixAtTheAccuracyAsked()
    {
        LocationRig rig;
        rig.start(locationKey(1));
        QCOMPARE(rig.source->accuracy, LocationManaging::accuracyHundredMeters);
        rig.start(locationKey(2), true);
        QCOMPARE(rig.source->accuracy, LocationManaging::accuracyBest);
        // The second request joins the fix already running; just the accuracy is raised.
        QCOMPARE(rig.source->locationRequests, 1);
        // With the demanding request gone, accuracy falls back to what the remaining one needs,
        // and the fix goes on without a stop or a new request.
        rig.location.cancel(locationKey(2));
        QCOMPARE(rig.source->accuracy, LocationManaging::accuracyHundredMeters);
        QCOMPARE(rig.source->locationRequests, 1);
        QCOMPARE(rig.source->stops, 0);

        // The last one going stops the fix once; a key that is not there changes nothing.
        rig.location.cancel(locationKey(1));
        QCOMPARE(rig.source->stops, 1);
        QVERIFY(!rig.location.requesting());
        rig.location.cancel(locationKey(1));
        rig.location.cancel(locationKey(9));
        QCOMPARE(rig.source->stops, 1);
    }

    // Each call misses in one part of the key: another id, another document of the same owner, and
    // another owner. None may touch the running fix.
    void cancellingAnUnknownKeyLeavesTheFixAlone()
    {
        LocationRig rig;
        rig.start(locationKey(1));
        rig.location.cancel(locationKey(2));
        rig.location.drop(&locationOwner, QStringLiteral("other"));
        rig.location.dropAll(&otherLocationOwner);
        QCOMPARE(rig.source->stops, 0);
        QVERIFY(rig.location.requesting());
    }

    // An answer that comes before the page waits is kept for its wait.
    void answersKeptForTheirWait()
    {
        LocationRig rig;
        rig.start(locationKey(1));
        rig.position(10);
        auto first = rig.wait(locationKey(1));
        QCOMPARE(first->answer->position->latitude, 10.0);
        QCOMPARE(rig.location.outstanding(), 0);
        // The first wait took the kept answer, so this one ends at once with nothing instead of
        // hanging on a request that no longer exists.
        auto second = rig.wait(locationKey(1));
        QVERIFY(second->done);
        QVERIFY(!second->answer);
    }

    // Sixty seconds is still in time, sixty-one is not. A stale answer makes the wait end empty;
    // it does not start a new fix.
    void keptAnswersGoStaleAfterAMinute_data()
    {
        QTest::addColumn<int>("laterSeconds");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a minute later") << 60 << true;
        QTest::newRow("more than a minute later") << 61 << false;
    }
    void keptAnswersGoStaleAfterAMinute()
    {
        QFETCH(int, laterSeconds);
        QFETCH(bool, kept);
        LocationRig rig;
        rig.start(locationKey(1));
        rig.position(10);
        rig.clock.advance(std::chrono::seconds(laterSeconds));
        // A second request brings a second fix while the first answer is still uncollected.
        // Request 1 must get 10, its own fix, and not the newer 20.
        rig.start(locationKey(2));
        rig.position(20); // never replaces the kept one
        auto waited = rig.wait(locationKey(1));
        QVERIFY(waited->done);
        QCOMPARE(waited->answer.has_value(), kept);
        if (kept)
            QCOMPARE(waited->answer->position->latitude, 10.0);
    }

    // A key has room for one waiter. The newcomer is turned away at once, and the first keeps its
    // place and is answered exactly once.
    void aSecondWaitReturnsNothingWhileTheFirstWaits()
    {
        LocationRig rig;
        rig.start(locationKey(1));
        auto first = rig.wait(locationKey(1));
        auto second = rig.wait(locationKey(1));
        QVERIFY(!first->done);
        QVERIFY(second->done && !second->answer);
        rig.position(5);
        QCOMPARE(first->answer->position->latitude, 5.0);
        QCOMPARE(first->calls, 1);
    }

    void aStartWithAKeyInUseEndsTheOlderRequest()
    {
        LocationRig rig;
        rig.initialStatus = 0;
        auto asking = rig.start(locationKey(1));
        // Granted without a grant() call, so the older request is still asking when its key is
        // used again and can end only through the new start.
        rig.source->status = 3;
        auto again = rig.start(locationKey(1));
        QCOMPARE(asking->outcome, WorkspaceLocation::Start::cancelled);
        QCOMPARE(again->outcome, WorkspaceLocation::Start::acquiring);
        auto waited = rig.wait(locationKey(1));
        // This time the older request is past its start and has an open wait, so that wait is what
        // ends, with no answer. One request is left under the key.
        auto third = rig.start(locationKey(1));
        QVERIFY(waited->done && !waited->answer);
        QCOMPARE(third->outcome, WorkspaceLocation::Start::acquiring);
        QCOMPARE(rig.location.outstanding(), 1);
    }

    // One failure ends the shared fix for both requests: the waiting one hears it directly, and
    // the other finds it when it waits later, just as it would a position.
    void failuresReachWaitersAndAreKeptForOthers()
    {
        LocationRig rig;
        rig.start(locationKey(1));
        rig.start(locationKey(2));
        auto waiting = rig.wait(locationKey(1));
        rig.source->fail(LocationManagerDelegate::otherFailure);
        QCOMPARE(waiting->answer, (WorkspaceLocation::Answer{std::nullopt, WorkspaceLocation::Failure::unavailable}));
        QVERIFY(!rig.location.requesting());
        QCOMPARE(rig.wait(locationKey(2))->answer, (WorkspaceLocation::Answer{std::nullopt, WorkspaceLocation::Failure::unavailable}));

        // The service is usable after a failure. This new request also shows that a permission
        // error from the source is reported as denied and not as unavailable.
        rig.start(locationKey(3));
        auto denied = rig.wait(locationKey(3));
        rig.source->fail(LocationManagerDelegate::permissionDenied);
        QCOMPARE(denied->answer, (WorkspaceLocation::Answer{std::nullopt, WorkspaceLocation::Failure::denied}));
    }

    void anEmptyUpdateChangesNothing()
    {
        LocationRig rig;
        rig.start(locationKey(1));
        auto waited = rig.wait(locationKey(1));
        rig.source->delegate.locationsUpdated({});
        QVERIFY(!waited->done);
        QVERIFY(rig.location.requesting());
        // A generous maximum age would accept nearly any cached position, so getting no fix shows
        // that the empty update cached nothing.
        QVERIFY(!rig.start(locationKey(2), false, 1000)->fix);
    }

    // Drop takes one document of one bridge, dropAll all of a bridge's.
    void dropsSelectByBridgeAndDocument()
    {
        LocationRig rig;
        rig.initialStatus = 0;
        auto asking = rig.start(locationKey(1, QStringLiteral("a")));
        // Request 1 keeps asking, while the requests that follow find permission granted and go
        // straight to acquiring. The drop then has to end one of each kind.
        rig.source->status = 3;
        auto waited = rig.start(locationKey(2, QStringLiteral("a")));
        auto waiting = rig.wait(locationKey(2, QStringLiteral("a")));
        rig.start(locationKey(1, QStringLiteral("b")));
        rig.start(locationKey(1, QStringLiteral("a"), &otherLocationOwner));
        rig.location.drop(&locationOwner, QStringLiteral("a"));
        QCOMPARE(asking->outcome, WorkspaceLocation::Start::cancelled);
        QVERIFY(waiting->done && !waiting->answer);
        // Four requests were made. The drop takes the two in document "a" of the first owner; its
        // document "b" and the other owner's "a" remain.
        QCOMPARE(rig.location.outstanding(), 2);
        rig.location.dropAll(&locationOwner);
        QCOMPARE(rig.location.outstanding(), 1);
        QVERIFY(rig.location.requesting());
        rig.location.dropAll(&otherLocationOwner);
        // The source is stopped when the last request goes, and not by the earlier drops.
        QCOMPARE(rig.source->stops, 1);
    }

    // ---- the bridge -------------------------------------------------------------------

    void messageParse_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("op");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("high");
        QTest::addColumn<double>("maximumAge");
        QTest::newRow("string") << R"("start")" << false << "" << qint64(0) << false << 0.0;
        QTest::newRow("number") << "7" << false << "" << qint64(0) << false << 0.0;
        QTest::newRow("null") << "null" << false << "" << qint64(0) << false << 0.0;
        QTest::newRow("array") << R"([{"op":"start","document":"d"}])" << false << "" << qint64(0) << false << 0.0;
        QTest::newRow("no op") << R"({"document":"d"})" << false << "" << qint64(0) << false << 0.0;
        QTest::newRow("op not text") << R"({"op":1,"document":"d"})" << false << "" << qint64(0) << false << 0.0;
        QTest::newRow("empty document") << R"({"op":"start","document":""})" << false << "" << qint64(0) << false
                                        << 0.0;
        QTest::newRow("document not text") << R"({"op":"start","document":3})" << false << "" << qint64(0) << false
                                           << 0.0;
        QTest::newRow("op and document only") << R"({"op":"start","document":"d"})" << true << "start" << qint64(0)
                                              << false << 0.0;
        QTest::newRow("all keys") << R"({"op":"start","document":"d","id":12.9,"highAccuracy":true,"maximumAge":1500})"
                                  << true << "start" << qint64(12) << true << 1500.0;
        QTest::newRow("wrong types count as missing")
            << R"({"op":"wait","document":"d","id":"4","highAccuracy":1,"maximumAge":"9"})" << true << "wait"
            << qint64(0) << false << 0.0;
        QTest::newRow("negative id") << R"({"op":"cancel","document":"d","id":-3.5})" << true << "cancel"
                                     << qint64(-3) << false << 0.0;
    }
    void messageParse()
    {
        QFETCH(QString, json);
        QFETCH(bool, read);
        // The text is wrapped in an array because QJsonDocument holds an array or an object at its
        // top level, while the rows include bare strings, numbers and null.
        const QJsonValue body = QJsonDocument::fromJson(u'[' + json.toUtf8() + u']').array().first();
        const auto message = WorkspaceLocationBridge::Message::parse(body);
        QCOMPARE(message.has_value(), read);
        // An unread body has no message to look into, so the optional must not be dereferenced.
        if (!read)
            return;
        QTEST(message->op, "op");
        QTEST(message->id, "id");
        QTEST(message->highAccuracy, "high");
        QTEST(message->maximumAge, "maximumAge");
    }

    // Pages give milliseconds and the service takes seconds, so 1500 becomes 1.5. Negative and
    // not-a-number input become 0, which means no cached position is accepted.
    void maximumAgeSeconds()
    {
        QCOMPARE(WorkspaceLocationBridge::maximumAgeSeconds(-5), 0.0);
        QCOMPARE(WorkspaceLocationBridge::maximumAgeSeconds(1500), 1.5);
        QCOMPARE(WorkspaceLocationBridge::maximumAgeSeconds(std::nan("")), 0.0);
    }

    // Scheme, host and port must agree. A missing port counts as the scheme's default, 80 or 443,
    // and letter case in scheme and host is ignored. Names are compared as text, so localhost does
    // not match 127.0.0.1.
    void originCheck_data()
    {
        QTest::addColumn<QString>("workspace");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("frameUrl");
        QTest::addColumn<bool>("passes");
        QTest::newRow("same address") << "http://127.0.0.1:8800/" << "http://127.0.0.1:8800"
                                      << "http://127.0.0.1:8800/board" << true;
        QTest::newRow("localhost is not 127.0.0.1") << "http://127.0.0.1:8800/" << "http://localhost:8800"
                                                    << "http://localhost:8800/" << false;
        QTest::newRow("HTTP in capitals, default port") << "HTTP://127.0.0.1/" << "http://127.0.0.1"
                                                        << "http://127.0.0.1/" << true;
        QTest::newRow("explicit 80 against none") << "http://127.0.0.1/" << "http://127.0.0.1:80"
                                                  << "http://127.0.0.1:80/" << true;
        QTest::newRow("other port") << "http://127.0.0.1:8800/" << "http://127.0.0.1:8801"
                                    << "http://127.0.0.1:8801/" << false;
        QTest::newRow("https default port") << "https://work.example.org/" << "https://work.example.org"
                                            << "https://work.example.org:443/x" << true;
        QTest::newRow("scheme differs") << "https://work.example.org/" << "http://work.example.org"
                                        << "http://work.example.org/" << false;
        QTest::newRow("host case") << "http://Work.Example.org:8800/" << "http://work.example.org:8800"
                                   << "http://WORK.example.org:8800/" << true;
        // The origin matches here, but the frame's URL does not, and both have to.
        QTest::newRow("about:blank frame") << "http://127.0.0.1:8800/" << "http://127.0.0.1:8800" << "about:blank"
                                           << false;
        QTest::newRow("opaque origin") << "http://127.0.0.1:8800/" << "null" << "http://127.0.0.1:8800/" << false;
        QTest::newRow("no Workspace") << "" << "http://127.0.0.1:8800" << "http://127.0.0.1:8800/" << false;
    }
    void originCheck()
    {
        QFETCH(QString, workspace);
        QFETCH(QString, origin);
        QFETCH(QString, frameUrl);
        QFETCH(bool, passes);
        using Bridge = WorkspaceLocationBridge;
        // An empty cell means that no workspace is shown, which the check receives as an empty
        // optional.
        const std::optional<QUrl> address = workspace.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(workspace));
        const Bridge::WebOrigin frameOrigin = Bridge::WebOrigin::fromText(origin);
        QCOMPARE(Bridge::Frame::isWorkspace(frameOrigin, frameOrigin, QUrl(frameUrl), address), passes);
    }

    // A subframe is held to the top page's origin as well as its own.
    void subframesAnswerToTheirPage()
    {
        using Bridge = WorkspaceLocationBridge;
        const QUrl workspace(QStringLiteral("http://127.0.0.1:8800/"));
        Bridge::Frame frame;
        frame.isMainFrame = false;
        frame.origin = Bridge::WebOrigin::fromText(QStringLiteral("http://127.0.0.1:8800"));
        frame.url = QUrl(QStringLiteral("http://127.0.0.1:8800/inner"));
        frame.pageUrl = QUrl(QStringLiteral("http://127.0.0.1:8800/"));
        QVERIFY(Bridge::Frame::isWorkspace(frame.pageOrigin(), frame.origin, frame.url, workspace));
        // The frame's own origin and URL still match, so the result changes through pageOrigin()
        // alone, which follows pageUrl.
        frame.pageUrl = QUrl(QStringLiteral("http://127.0.0.1:9900/"));
        QVERIFY(!Bridge::Frame::isWorkspace(frame.pageOrigin(), frame.origin, frame.url, workspace));
        // Without a page URL there is no top origin to compare, and the check fails instead of
        // falling back on the frame's own.
        frame.pageUrl.reset();
        QVERIFY(!Bridge::Frame::isWorkspace(frame.pageOrigin(), frame.origin, frame.url, workspace));
    }

    // Unknown values become null instead of a misleading number. Altitude needs a vertical
    // accuracy above 0, speed must not be negative, and heading needs both a valid course and a
    // speed above 0.
    void answerBodies_data()
    {
        QTest::addColumn<double>("verticalAccuracy");
        QTest::addColumn<double>("course");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("timestamp");
        QTest::addColumn<QString>("json");
        // The fields that do not vary between rows. It is left open, and each row adds the rest
        // and the closing brace.
        const QString start = QStringLiteral(R"({"accuracy":12,"latitude":47.5,"longitude":8.25,)");
        QTest::newRow("all known") << 3.0 << 90.0 << 1.5 << 1700000000000.0
                                   << start + R"("altitude":410,"altitudeAccuracy":3,"heading":90,"speed":1.5,)"
                                          R"("timestamp":1700000000000})";
        QTest::newRow("no vertical accuracy")
            << 0.0 << 90.0 << 1.5 << 0.0
            << start + R"("altitude":null,"altitudeAccuracy":null,"heading":90,"speed":1.5,"timestamp":0})";
        QTest::newRow("no course")
            << 3.0 << -1.0 << 1.5 << 0.0
            << start + R"("altitude":410,"altitudeAccuracy":3,"heading":null,"speed":1.5,"timestamp":0})";
        QTest::newRow("standing still has no heading")
            << 3.0 << 90.0 << 0.0 << 0.0
            << start + R"("altitude":410,"altitudeAccuracy":3,"heading":null,"speed":0,"timestamp":0})";
        QTest::newRow("no speed")
            << 3.0 << 90.0 << -1.0 << 0.0
            << start + R"("altitude":410,"altitudeAccuracy":3,"heading":null,"speed":null,"timestamp":0})";
        QTest::newRow("not a number") << std::nan("") << std::nan("") << std::nan("") << 0.0
                                      << start + R"("altitude":null,"altitudeAccuracy":null,"heading":null,)"
                                             R"("speed":null,"timestamp":0})";
        QTest::newRow("half a millisecond rounds up")
            << 3.0 << 90.0 << 1.5 << 1700000000000.5
            << start + R"("altitude":410,"altitudeAccuracy":3,"heading":90,"speed":1.5,"timestamp":1700000000001})";
    }
    void answerBodies()
    {
        QFETCH(double, verticalAccuracy);
        QFETCH(double, course);
        QFETCH(double, speed);
        QFETCH(double, timestamp);
        QFETCH(QString, json);
        LocationFix fix{47.5, 8.25, 12, 410, verticalAccuracy, course, speed, timestamp};
        // Compared as parsed objects, so the order of keys in the row's text does not matter.
        QCOMPARE(WorkspaceLocationBridge::answerBody(fix), QJsonDocument::fromJson(json.toUtf8()).object());
        QCOMPARE(WorkspaceLocationBridge::answerBody(WorkspaceLocation::Failure::denied), (QJsonObject{{"code", 1}}));
        QCOMPARE(WorkspaceLocationBridge::answerBody(WorkspaceLocation::Failure::unavailable), (QJsonObject{{"code", 2}}));
    }

    // Messages through the handler: what each op does and answers, and how
    // a frame that fails the check is answered.
    void handlerReplies()
    {
        LocationRig rig;
        // The bridge asks for this address through the lambda, which holds a reference, so
        // resetting it later in the test changes what the bridge sees.
        std::optional<QUrl> shown = QUrl(QStringLiteral("http://127.0.0.1:8800/"));
        WorkspaceLocationBridge bridge([&shown] { return shown; });
        bridge.setLocation(&rig.location);
        QList<QJsonValue> replies;
        auto send = [&](const QJsonObject& body, const QString& frameUrl = QStringLiteral("http://127.0.0.1:8800/")) {
            WorkspaceBridgeMessage message;
            message.name = WorkspaceLocationBridge::handlerName();
            message.body = body;
            // The origin is the frame's URL without its path, so one argument moves origin, frame
            // and page together to another address.
            message.frame = {true, QUrl(frameUrl).adjusted(QUrl::RemovePath).toString(), QUrl(frameUrl)};
            message.pageUrl = QUrl(frameUrl);
            bridge.handle(message, [&replies](const QJsonValue& value) { replies.append(value); });
        };
        // The maximum age of 0 matters: later starts follow delivered positions, and a cached
        // answer would take the place of "acquiring".
        const QJsonObject start{{"op", "start"}, {"document", "d"}, {"id", 1}, {"maximumAge", 0}};
        const QJsonObject wait{{"op", "wait"}, {"document", "d"}, {"id", 1}};

        // Ops are matched with their case, and a message without a document is not read. Both are
        // answered with null, so the page's call still ends.
        send(QJsonObject{{"op", "Start"}, {"document", "d"}});
        send(QJsonObject{{"op", "start"}});
        QCOMPARE(replies, (QList<QJsonValue>{QJsonValue(), QJsonValue()}));
        QCOMPARE(rig.location.outstanding(), 0);

        send(start);
        QCOMPARE(replies.last(), QJsonValue(QJsonObject{{"state", "acquiring"}}));
        send(wait);
        rig.source->deliver(LocationFix{1, 2, 3, 0, 0, -1, -1, 5});
        QCOMPARE(replies.last().toObject().value("latitude"), QJsonValue(1));
        // Two nulls, one "acquiring" and one position. The wait itself added no reply until the
        // fix was delivered.
        QCOMPARE(replies.size(), 4);

        // Another origin: start refused, wait told it ended, nothing reaches the service.
        const QString other = QStringLiteral("http://localhost:8800/");
        send(start, other);
        QCOMPARE(replies.last(), QJsonValue(QJsonObject{{"state", "denied"}}));
        send(wait, other);
        QCOMPARE(replies.last(), QJsonValue(QJsonObject{{"state", "cancelled"}}));
        QCOMPARE(rig.location.outstanding(), 0);

        // Cancel and drop need no check and answer null.
        send(start);
        send(wait);
        // Counted after the start has been answered, so what follows is the wait's end and then
        // the cancel's own reply, in that order.
        const qsizetype before = replies.size();
        send(QJsonObject{{"op", "cancel"}, {"document", "d"}, {"id", 1}}, other);
        QCOMPARE(replies.mid(before), (QList<QJsonValue>{QJsonObject{{"state", "cancelled"}}, QJsonValue()}));
        send(start);
        send(QJsonObject{{"op", "drop"}, {"document", "d"}});
        QCOMPARE(replies.last(), QJsonValue());
        QCOMPARE(rig.location.outstanding(), 0);

        // A fresh position answers a start at once.
        send(start);
        // Kept for request 1 and cached as well. The clock stands still, so its age is 0, within
        // the 1.5 seconds the next start allows.
        rig.source->deliver(LocationFix{4, 5, 6, 0, 0, -1, -1, 7});
        QJsonObject cached = start;
        cached.insert("id", 2);
        cached.insert("maximumAge", 1500);
        send(cached);
        QCOMPARE(replies.last().toObject().value("state"), QJsonValue("position"));
        QCOMPARE(replies.last().toObject().value("position").toObject().value("latitude"), QJsonValue(4));

        // Nothing shown: every start and wait fails the check.
        shown.reset();
        send(start);
        QCOMPARE(replies.last(), QJsonValue(QJsonObject{{"state", "denied"}}));
    }

    // The page goes, or the bridge does: pending calls end as cancelled.
    void pageResetAndBridgeEndCancel()
    {
        LocationRig rig;
        auto bridge = std::make_unique<WorkspaceLocationBridge>(
            [] { return std::optional<QUrl>(QUrl(QStringLiteral("http://127.0.0.1:8800/"))); });
        bridge->setLocation(&rig.location);
        // Without a decision on permission the start gets no reply, which leaves a pending call
        // for the reset to end.
        rig.initialStatus = 0;
        QList<QJsonValue> replies;
        WorkspaceBridgeMessage message;
        message.body = QJsonObject{{"op", "start"}, {"document", "d"}, {"id", 1}};
        message.frame = {true, QStringLiteral("http://127.0.0.1:8800"), QUrl(QStringLiteral("http://127.0.0.1:8800/"))};
        message.pageUrl = message.frame.url;
        auto record = [&replies](const QJsonValue& value) { replies.append(value); };
        bridge->handle(message, record);
        QVERIFY(replies.isEmpty());
        bridge->pageReset();
        QCOMPARE(replies, (QList<QJsonValue>{QJsonObject{{"state", "cancelled"}}}));
        // The bridge still works after a page reset, and the same key can be used again.
        bridge->handle(message, record);
        // Ended by hand while the list of replies and the service still exist, because the pending
        // call is answered during destruction.
        bridge.reset();
        QCOMPARE(replies.size(), 2);
        QCOMPARE(rig.location.outstanding(), 0);
    }

    // The refusal is computed from the body alone. A start hears "denied" and a wait "cancelled",
    // the states a page already handles, while a cancel or an unreadable body gets null.
    void refusalsForFramesThatNeverReachTheService()
    {
        using Bridge = WorkspaceLocationBridge;
        QCOMPARE(Bridge::refusal(QJsonObject{{"op", "start"}, {"document", "d"}}),
                 QJsonValue(QJsonObject{{"state", "denied"}}));
        QCOMPARE(Bridge::refusal(QJsonObject{{"op", "wait"}, {"document", "d"}}),
                 QJsonValue(QJsonObject{{"state", "cancelled"}}));
        QCOMPARE(Bridge::refusal(QJsonObject{{"op", "cancel"}, {"document", "d"}}), QJsonValue());
        QCOMPARE(Bridge::refusal(QJsonObject{{"op", "start"}}), QJsonValue());
    }
};

OSTREL_TEST_GUILESS_MAIN(TestWorkspaceLocation)
#include "tst_workspacelocation.moc"
