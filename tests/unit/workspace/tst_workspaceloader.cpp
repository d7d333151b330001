/*
 * Drives the workspace loader through failures, retries and returns to the window, on a clock the
 * tests move by hand. A failure marked unreachable schedules a retry by itself, while one that is
 * not waits for retryNow() or resume(); either way the retry ends in the load callback, which
 * LoaderRig counts. The failure stays visible and the retry count grows until finished() clears
 * both. The last table checks which network errors count as unreachable in the first place.
 */
#include <QSignalSpy>
#include <QTest>

#include "support/FakeScheduler.h"
#include "support/TestMain.h"
#include "workspace/WorkspaceLoader.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;
using Domain = WorkspaceLoadFailure::Domain;

namespace {

WorkspaceLoadFailure unreachableFailure()
{
    return WorkspaceLoadFailure::make(QStringLiteral("Connection refused"), true);
}

WorkspaceLoadFailure refusedFailure()
{
    return WorkspaceLoadFailure::make(QStringLiteral("Not allowed"), false);
}

// A loader whose load answers `accepts` and counts its calls.
struct LoaderRig {
    // Declared ahead of the loader, which is built on it and so has to be destroyed first. Time
    // passes when a test calls advance(), so no test really waits.
    FakeScheduler scheduler;
    WorkspaceLoader loader{scheduler};
    int loads = 0;
    // False plays a load that could not begin. The call still shows up in loads, which lets a test
    // tell "asked and declined" from "not asked".
    bool accepts = true;

    LoaderRig()
    {
        loader.setLoad([this] {
            ++loads;
            return accepts;
        });
    }
};

} // namespace

class TestWorkspaceLoader : public QObject {
    Q_OBJECT

private slots:
    // The delay doubles from one second, 2^retries, up to 16 seconds at the fifth try, then drops
    // to a steady 10. A negative count gives no delay, and 40 makes sure a large count does not
    // run through the doubling, where it would overflow an int.
    void retryDelays_data()
    {
        QTest::addColumn<int>("retries");
        QTest::addColumn<int>("seconds");
        QTest::newRow("negative") << -1 << 0;
        QTest::newRow("first") << 0 << 1;
        QTest::newRow("second") << 1 << 2;
        QTest::newRow("fourth") << 3 << 8;
        QTest::newRow("fifth") << 4 << 16;
        QTest::newRow("sixth") << 5 << 10;
        QTest::newRow("many") << 40 << 10;
    }
    void retryDelays()
    {
        QFETCH(int, retries);
        QFETCH(int, seconds);
        QCOMPARE(WorkspaceLoader::retryDelay(retries), std::chrono::milliseconds(std::chrono::seconds(seconds)));
    }

    // A server that stays away is tried after 1, 2, 4, 8, 16, 10, 10 seconds,
    // each retry waiting for its own delay and no less.
    void unreachablePagesAreRetriedOnTheirOwn()
    {
        LoaderRig rig;
        const QList<int> expected{1, 2, 4, 8, 16, 10, 10};
        for (int i = 0; i < expected.size(); ++i) {
            // Each round plays one whole attempt: the load starts, fails and schedules the next.
            // With i = 2 the delay is 4 seconds, so nothing happens at 3.999 and the third load
            // comes at 4.
            rig.loader.started();
            rig.loader.fail(unreachableFailure());
            QCOMPARE(rig.scheduler.requested().last(), std::chrono::milliseconds(std::chrono::seconds(expected[i])));
            rig.scheduler.advance(std::chrono::seconds(expected[i]) - 1ms);
            QCOMPARE(rig.loads, i);
            rig.scheduler.advance(1ms);
            QCOMPARE(rig.loads, i + 1);
            QCOMPARE(rig.loader.retries(), i + 1);
            QVERIFY(rig.loader.loading());
            QVERIFY(rig.loader.failed()); // shown until a load finishes
        }
        // A finished load resets the count as well as the failure, so the next outage begins again
        // at one second.
        rig.loader.finished();
        QVERIFY(!rig.loader.failed());
        QCOMPARE(rig.loader.retries(), 0);
    }

    void aStartedLoadCancelsTheScheduledRetry()
    {
        LoaderRig rig;
        rig.loader.fail(unreachableFailure());
        rig.loader.started();
        // Well past the first delay of one second, so a retry left behind by started() would have
        // fired by now.
        rig.scheduler.advance(60s);
        QCOMPARE(rig.loads, 0);
        QVERIFY(!rig.loader.retryPending());
    }

    void otherFailuresWaitForTheUser()
    {
        LoaderRig rig;
        rig.loader.fail(unreachableFailure());
        // Lets the first automatic retry run, so there is a count of 1 that the refusal could
        // wrongly reset.
        rig.scheduler.advance(1s);
        QCOMPARE(rig.loader.retries(), 1);
        rig.loader.fail(refusedFailure());
        QVERIFY(!rig.loader.retryPending());
        rig.scheduler.advance(60s);
        QCOMPARE(rig.loads, 1);
        QCOMPARE(rig.loader.retries(), 1); // kept
        QCOMPARE(rig.loader.failureMessage(), QStringLiteral("Not allowed"));
    }

    // The signal reports each failure and not a change of text, so a listener hears that a retry
    // failed again for the same reason.
    void twoFailuresWithOneTextAreTwoChanges()
    {
        LoaderRig rig;
        QSignalSpy changes(&rig.loader, &WorkspaceLoader::failureChanged);
        rig.loader.fail(refusedFailure());
        rig.loader.fail(refusedFailure());
        QCOMPARE(changes.count(), 2);
    }

    // Three refusals in turn: there is no failure to retry, a load is already running, and the
    // callback declines. In the last case the callback is asked once, but the attempt is neither
    // counted as a retry nor shown as loading, and the failure stays.
    void retryNowNeedsAFailureAndNoLoad()
    {
        LoaderRig rig;
        rig.loader.retryNow();
        QCOMPARE(rig.loads, 0);
        rig.loader.fail(refusedFailure());
        rig.loader.started();
        rig.loader.retryNow();
        QCOMPARE(rig.loads, 0);
        rig.loader.fail(refusedFailure());
        rig.accepts = false; // no web view in a window yet
        rig.loader.retryNow();
        QCOMPARE(rig.loads, 1);
        QCOMPARE(rig.loader.retries(), 0);
        QVERIFY(!rig.loader.loading());
        QVERIFY(rig.loader.failed());
    }

    // Content beginning to arrive is no proof of success, so the failure and the retry count wait
    // for finished().
    void aCommitAloneKeepsTheFailure()
    {
        LoaderRig rig;
        rig.loader.fail(refusedFailure());
        rig.loader.retryNow();
        rig.loader.started();
        rig.loader.setCommitted(true);
        QVERIFY(rig.loader.failed());
        QCOMPARE(rig.loader.retries(), 1);
    }

    // A failure is retried whether or not the window was hidden. A load is restarted only after a
    // hidden spell, and then if the web view has stopped or nothing was committed; one that is
    // running and arriving is left to finish.
    void resume_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("committed");
        QTest::addColumn<bool>("wasHidden");
        QTest::addColumn<bool>("webViewLoading");
        QTest::addColumn<bool>("retried");
        QTest::newRow("all well") << false << false << false << true << false << false;
        QTest::newRow("stopped while away") << false << true << true << true << false << true;
        QTest::newRow("still loading, nothing arrived") << false << true << false << true << true << true;
        QTest::newRow("still loading, arriving") << false << true << true << true << true << false;
        QTest::newRow("never left, loading") << false << true << false << false << false << false;
        QTest::newRow("never left, failed") << true << false << false << false << false << true;
        QTest::newRow("back after a failure") << true << false << false << true << false << true;
    }
    void resume()
    {
        QFETCH(bool, failed);
        QFETCH(bool, loading);
        QFETCH(bool, committed);
        QFETCH(bool, wasHidden);
        QFETCH(bool, webViewLoading);
        QFETCH(bool, retried);
        LoaderRig rig;
        if (failed)
            rig.loader.fail(unreachableFailure()); // its retry is replaced by the resume
        if (loading)
            rig.loader.started();
        rig.loader.setCommitted(committed);
        rig.loader.resume(wasHidden, webViewLoading);
        QCOMPARE(rig.loads, retried ? 1 : 0);
        QCOMPARE(rig.loader.retries(), retried ? 1 : 0);
        if (retried) {
            QVERIFY(rig.loader.loading());
            // The failed rows start with a scheduled retry. Had resume() left it in place, a
            // second load would follow the one it just made.
            QVERIFY(!rig.loader.retryPending());
        }
    }

    // The verdict depends on domain and code together: -102 is unreachable as a connection error
    // but not as an HTTP status. The server answering badly, a certificate problem or a blocked
    // request would not be cured by waiting, so they are false.
    void unreachableErrors_data()
    {
        QTest::addColumn<int>("domain");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("unreachable");
        QTest::newRow("refused") << int(Domain::connection) << -102 << true;
        QTest::newRow("reset") << int(Domain::connection) << -101 << true;
        QTest::newRow("closed") << int(Domain::connection) << -100 << true;
        QTest::newRow("connection timed out") << int(Domain::connection) << -118 << true;
        QTest::newRow("address unreachable") << int(Domain::connection) << -109 << true;
        QTest::newRow("timed out") << int(Domain::internal) << -7 << true;
        QTest::newRow("no network") << int(Domain::connection) << -106 << true;
        QTest::newRow("name not resolved") << int(Domain::connection) << -105 << true;
        QTest::newRow("dns timed out") << int(Domain::dns) << -803 << true;
        QTest::newRow("empty response") << int(Domain::http) << -324 << true;
        QTest::newRow("invalid response") << int(Domain::http) << -320 << false;
        QTest::newRow("aborted") << int(Domain::internal) << -3 << false;
        QTest::newRow("blocked by client") << int(Domain::internal) << -20 << false;
        QTest::newRow("bad certificate") << int(Domain::certificate) << -202 << false;
        QTest::newRow("unknown scheme") << int(Domain::connection) << -301 << false;
        QTest::newRow("status 404") << int(Domain::httpStatus) << 404 << false;
        QTest::newRow("status with a network code") << int(Domain::httpStatus) << -102 << false;
    }
    void unreachableErrors()
    {
        QFETCH(int, domain);
        QFETCH(int, code);
        QFETCH(bool, unreachable);
        QCOMPARE(WorkspaceLoadFailure::isUnreachable(Domain(domain), code), unreachable);
        // Cancellation is judged by the code alone, so among these rows it holds for "aborted" and
        // no other.
        QCOMPARE(WorkspaceLoadFailure::isCancellation(code), code == -3);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestWorkspaceLoader)
#include "tst_workspaceloader.moc"
