// The desktop's position source behind the Workspace's location bridge: a
// request ends on its own however the source behaves. A source with no
// location service behind it fails within two seconds as unavailable, one
// with a slow service at the request's limit; the source here answers only
// when the test makes it, and time is the test's.

#include <QGeoPositionInfoSource>
#include <QTest>

#include "platform/linux/PositioningLocationManager.h"
#include "support/FakeScheduler.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

// A source that never answers by itself. Without a service it reports no
// methods and, as the desktop's source does, the failed question as refused
// access.
class SilentPositionSource : public QGeoPositionInfoSource {
    Q_OBJECT

public:
    explicit SilentPositionSource(bool service) : QGeoPositionInfoSource(nullptr), service(service) {}

    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override
    {
        if (service)
            return AllPositioningMethods;
        emit const_cast<SilentPositionSource*>(this)->errorOccurred(AccessError);
        return NoPositioningMethods;
    }
    int minimumUpdateInterval() const override { return 1000; }
    Error error() const override { return NoError; }
    void startUpdates() override {}
    void stopUpdates() override {}
    void requestUpdate(int timeout) override { timeouts.append(timeout); }

    bool service;
    QList<int> timeouts;
};

struct LocationOutcomes final : LocationManagerDelegate {
    QList<int> failures;
    QList<LocationFix> fixes;

    void locationAuthorizationChanged(int) override {}
    void locationsUpdated(const QList<LocationFix>& more) override { fixes += more; }
    void locationFailed(int code) override { failures.append(code); }
};

QGeoPositionInfo positionAt(double latitude, double longitude)
{
    return QGeoPositionInfo(QGeoCoordinate(latitude, longitude), QDateTime::currentDateTimeUtc());
}

constexpr int unavailable = LocationManagerDelegate::otherFailure;
constexpr int denied = LocationManagerDelegate::permissionDenied;

} // namespace

class TestPositioningLocation : public QObject {
    Q_OBJECT

private slots:
    void unansweredRequestsEndOnTheirOwn_data()
    {
        QTest::addColumn<bool>("service");
        QTest::addColumn<int>("endsAtMs");
        QTest::newRow("no location service") << false << 2000;
        QTest::newRow("a slow location service") << true << 30000;
    }
    void unansweredRequestsEndOnTheirOwn()
    {
        QFETCH(bool, service);
        QFETCH(int, endsAtMs);
        FakeScheduler scheduler;
        LocationOutcomes outcomes;
        auto* source = new SilentPositionSource(service);
        PositioningLocationManager manager(outcomes, scheduler, source);
        manager.requestLocation();
        QCOMPARE(source->timeouts, QList<int>{30000});
        scheduler.advance(std::chrono::milliseconds(endsAtMs - 1));
        QCOMPARE(outcomes.failures, QList<int>());
        scheduler.advance(1ms);
        QCOMPARE(outcomes.failures, QList<int>{unavailable});
        scheduler.advance(60s);
        QCOMPARE(outcomes.failures, QList<int>{unavailable});
        QVERIFY(outcomes.fixes.isEmpty());
    }

    void sourceErrors_data()
    {
        QTest::addColumn<bool>("service");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("code");
        QTest::newRow("refused by the service") << true << int(QGeoPositionInfoSource::AccessError) << denied;
        QTest::newRow("no service to ask") << false << int(QGeoPositionInfoSource::AccessError) << unavailable;
        QTest::newRow("closed") << true << int(QGeoPositionInfoSource::ClosedError) << unavailable;
        QTest::newRow("timed out") << true << int(QGeoPositionInfoSource::UpdateTimeoutError) << unavailable;
    }
    void sourceErrors()
    {
        QFETCH(bool, service);
        QFETCH(int, error);
        FakeScheduler scheduler;
        LocationOutcomes outcomes;
        auto* source = new SilentPositionSource(service);
        PositioningLocationManager manager(outcomes, scheduler, source);
        manager.requestLocation();
        emit source->errorOccurred(QGeoPositionInfoSource::Error(error));
        scheduler.advance(60s);
        QCOMPARE(outcomes.failures.size(), 1);
        QTEST(outcomes.failures.first(), "code");
    }

    void aRequestEndsOnce()
    {
        FakeScheduler scheduler;
        LocationOutcomes outcomes;
        auto* source = new SilentPositionSource(false);
        PositioningLocationManager manager(outcomes, scheduler, source);

        // A fix ends the request; its limits then say nothing.
        manager.requestLocation();
        emit source->positionUpdated(positionAt(52.5, 13.4));
        emit source->positionUpdated(positionAt(1, 1));
        scheduler.advance(60s);
        QCOMPARE(outcomes.fixes.size(), 1);
        QCOMPARE(outcomes.fixes.first().latitude, 52.5);
        QVERIFY(outcomes.failures.isEmpty());

        // A stopped request hears nothing, and the limits of a request are
        // not those of the next one.
        manager.requestLocation();
        scheduler.advance(1s);
        manager.stopUpdatingLocation();
        emit source->positionUpdated(positionAt(2, 2));
        manager.requestLocation();
        scheduler.advance(1s);
        QVERIFY(outcomes.failures.isEmpty());
        scheduler.advance(1s);
        QCOMPARE(outcomes.failures, QList<int>{unavailable});

        // A position the source cannot vouch for is no position.
        manager.requestLocation();
        emit source->positionUpdated(QGeoPositionInfo());
        QCOMPARE(outcomes.failures, (QList<int>{unavailable, unavailable}));
        QCOMPARE(outcomes.fixes.size(), 1);
    }

    void withoutAnySourceEveryRequestFails()
    {
        FakeScheduler scheduler;
        LocationOutcomes outcomes;
        PositioningLocationManager manager(outcomes, scheduler, static_cast<QGeoPositionInfoSource*>(nullptr));
        manager.requestLocation();
        QVERIFY(outcomes.failures.isEmpty()); // never from inside the call
        scheduler.advance(0ms);
        QCOMPARE(outcomes.failures, QList<int>{unavailable});
    }
};

OSTREL_TEST_GUILESS_MAIN(TestPositioningLocation)
#include "tst_positioninglocation.moc"
