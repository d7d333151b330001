// The local server notice's rules: which rows show and what they say for
// each state of the server, and its watch.

#include <memory>

#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorosignal.h>

#include "environments/LocalServerNotice.h"
#include "support/FakeEnvironmentServices.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;
using State = LocalServerControl::State;
using Phase = LocalServerControl::Phase;
using NoticeKind = LocalServerNotice::Kind;

namespace {

// Stands in for the watch's timed pause, so that a test decides when each pass begins. awaited()
// has to be a member because QObject::isSignalConnected is protected.
class Ticker : public QObject {
    Q_OBJECT
public:
    // A pause is waiting for the next tick.
    bool awaited() const { return isSignalConnected(QMetaMethod::fromSignal(&Ticker::tick)); }
signals:
    // An emission that nobody awaits is lost, not saved up, so a test waits for the effect of one
    // pass before it emits for the next.
    void tick();
};

} // namespace

class TestLocalServerNotice : public QObject {
    Q_OBJECT

private slots:
    // Eight input columns come first, then eight expected ones, and the values in a row follow
    // that order. Qt Test checks the type of each value but cannot notice two swapped bools; the
    // five in the middle are stuck, needsRestart, stillStopping, canForceStop and answering.
    void rows_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<bool>("stuck");
        QTest::addColumn<bool>("needsRestart");
        QTest::addColumn<bool>("stillStopping");
        QTest::addColumn<bool>("canForceStop");
        QTest::addColumn<bool>("answering");
        QTest::addColumn<QString>("connectError");
        QTest::addColumn<NoticeKind>("kind");
        QTest::addColumn<QString>("mainText");
        QTest::addColumn<QString>("connectNotice");
        QTest::addColumn<QString>("restartText");
        QTest::addColumn<QString>("logCaption");
        QTest::addColumn<bool>("showsServerLog");
        QTest::addColumn<bool>("showsForceStop");
        QTest::addColumn<bool>("canStart");

        const QString failed = QStringLiteral("Could not reach Ostrel at http://127.0.0.1:8800.");
        // Expected while the notice is of kind Starting and the server is not answering. The other
        // rows, including the one that is stuck but answering, expect the shorter caption below.
        const QString waiting = QStringLiteral("It has not answered yet. Its last lines:");
        const QString lines = QStringLiteral("Its last lines:");
        QTest::newRow("starting") << State::on << Phase::starting << false << false << false << false << false
                                  << QString() << NoticeKind::Starting << LocalServerNotice::startingText << QString()
                                  << QString() << waiting << false << false << false;
        // The server answers but the window has a connect error, so the main text changes from
        // starting to unreadable and the error itself goes to connectNotice.
        QTest::newRow("answers, window cannot read it")
            << State::on << Phase::none << false << false << false << false << true << failed << NoticeKind::Starting
            << LocalServerNotice::unreadableText << failed << QString() << lines << false << false << false;
        // The restart sentence takes the place of the main text here, so restartText has to be
        // empty or the notice would say it twice. In the next row the main text is still the
        // starting one, and the sentence moves to restartText.
        QTest::newRow("answers, needs a restart: said once")
            << State::on << Phase::none << false << true << false << false << true << failed << NoticeKind::Starting
            << LocalServerNotice::restartNeededText << failed << QString() << lines << false << false << false;
        QTest::newRow("not answering, needs a restart")
            << State::on << Phase::none << false << true << false << false << false << QString() << NoticeKind::Starting
            << LocalServerNotice::startingText << QString() << LocalServerNotice::restartNeededText << waiting
            << false << false << false;
        // Stuck and not answering is the one combination here that gives DidNotStart, and it
        // offers the server log. In the next row an answer outweighs stuck and the kind goes back
        // to Starting.
        QTest::newRow("stuck") << State::on << Phase::none << true << false << false << false << false << QString()
                               << NoticeKind::DidNotStart << LocalServerNotice::didNotStartText << QString() << QString()
                               << lines << true << false << false;
        QTest::newRow("stuck but answering") << State::on << Phase::none << true << false << false << false << true
                                             << QString() << NoticeKind::Starting << LocalServerNotice::startingText
                                             << QString() << QString() << lines << false << false << false;
        // Apart from the state, the expected values equal those of the plain off row, canStart
        // included.
        QTest::newRow("waits for approval: no page for it here, reads as off")
            << State::needsApproval << Phase::none << false << false << false << false << false << QString()
            << NoticeKind::Off << LocalServerNotice::notRunningText << QString() << QString() << lines << false << false
            << true;
        QTest::newRow("missing") << State::missing << Phase::none << false << false << false << false << false
                                 << QString() << NoticeKind::Missing << LocalServerNotice::missingText << QString()
                                 << QString() << lines << false << false << false;
        QTest::newRow("off") << State::off << Phase::none << false << false << false << false << false << QString()
                             << NoticeKind::Off << LocalServerNotice::notRunningText << QString() << QString() << lines
                             << false << false << true;
        // The kind is Off as in the row above, but canStart is false: a server cannot be started
        // while the last one is being stopped.
        QTest::newRow("off while stopping") << State::off << Phase::stopping << false << false << false << false
                                            << false << QString() << NoticeKind::Off << LocalServerNotice::stoppingText
                                            << QString() << QString() << lines << false << false << false;
        // stillStopping blocks a start in the same way and also offers the server log. With
        // canForceStop added, the next row changes the text and shows the force stop as well.
        QTest::newRow("old server still stopping")
            << State::off << Phase::none << false << false << true << false << false << QString() << NoticeKind::Off
            << LocalServerControl::oldServerText << QString() << QString() << lines << true << false << false;
        QTest::newRow("old server, force stop offered")
            << State::off << Phase::none << false << false << true << true << false << QString() << NoticeKind::Off
            << LocalServerControl::forceStopText << QString() << QString() << lines << true << true << false;
    }
    void rows()
    {
        QFETCH(State, state);
        QFETCH(Phase, phase);
        QFETCH(bool, stuck);
        QFETCH(bool, needsRestart);
        QFETCH(bool, stillStopping);
        QFETCH(bool, canForceStop);
        QFETCH(bool, answering);
        QFETCH(QString, connectError);

        // The server and the screen state are declared before the notice, so they are destroyed
        // after it and the pointers it holds stay valid to the end.
        FakeLocalServer server;
        server.setState(state);
        server.setPhase(phase);
        server.setStuck(stuck);
        server.setNeedsRestart(needsRestart);
        server.setStillStopping(stillStopping);
        server.setCanForceStop(canForceStop);
        ScreenState screen;
        screen.setConnectError(connectError);
        LocalServerNotice notice;
        notice.setServer(&server);
        notice.setState(&screen);
        notice.setAnswering(answering);
        // A log is given in each row so that showsLog() depends on the kind alone. With no log
        // read yet it is false even for a server that is on, as the watch test below sees after
        // its second pass.
        notice.setLog(QStringLiteral("line"));

        // QTEST compares with the data column of that name, so the strings here must stay the same
        // as those in rows_data.
        QTEST(notice.kind(), "kind");
        QTEST(notice.mainText(), "mainText");
        QTEST(notice.connectNotice(), "connectNotice");
        QTEST(notice.restartText(), "restartText");
        QTEST(notice.logCaption(), "logCaption");
        QTEST(notice.showsServerLog(), "showsServerLog");
        QTEST(notice.showsForceStop(), "showsForceStop");
        QTEST(notice.canStart(), "canStart");
        QFETCH(NoticeKind, kind);
        // These two follow from the kind and need no columns: Starting shows the whole log,
        // DidNotStart shows a log but not the whole, Off and Missing show none.
        QCOMPARE(notice.showsLog(), kind == NoticeKind::Starting || kind == NoticeKind::DidNotStart);
        QCOMPARE(notice.showsWholeLog(), kind == NoticeKind::Starting);
    }

    // bottomNotice() has two sources. The server's own problem shows by default, a failed start
    // covers it, and a later start that succeeds uncovers it again.
    void failedStartShowsUntilALaterOneSucceeds()
    {
        FakeLocalServer server;
        LocalServerNotice notice;
        notice.setServer(&server);
        server.setProblem(QStringLiteral("The system could not end Ostrel’s old server. Restarting the computer will."));
        QCOMPARE(notice.bottomNotice(), server.problem());
        server.failure = OstrelError{QStringLiteral("Could not start Ostrel’s server: denied"), {}, {}};
        notice.startServer();
        QCOMPARE(notice.bottomNotice(), QStringLiteral("Could not start Ostrel’s server: denied"));
        server.failure.reset();
        notice.startServer();
        QCOMPARE(notice.bottomNotice(), server.problem());
        // The failed attempt is recorded as well, so two entries mean that both calls reached the
        // server, each with the local address.
        QCOMPARE(server.turnedOn, (QList<QUrl>{Environments::localURL(), Environments::localURL()}));
    }

    // The first pass runs inside start() and each tick begins another, counted by refreshes and
    // kickstarts. The log stays unread for two passes, so a server that comes up quickly shows
    // none.
    void watchReadsTheLogFromTheThirdPass()
    {
        FakeLocalServer server;
        server.setState(State::on);
        server.log = QStringLiteral("1\n2\n3\n4\n5\n6\n7");
        server.answering = true;
        Ticker ticker;
        // Held by pointer so that the test can destroy the notice while its watch is still paused.
        // The reference below must not be used after that reset.
        auto owned = std::make_unique<LocalServerNotice>();
        LocalServerNotice& notice = *owned;
        notice.setServer(&server);
        // The requested duration is ignored: the pause ends at the next tick, however long the
        // watch asked for.
        notice.setPause([&ticker](std::chrono::milliseconds) -> QCoro::Task<> { co_await qCoro(&ticker, &Ticker::tick); });
        notice.start();
        notice.start(); // one watch
        QCOMPARE(server.refreshes, 1);
        QCOMPARE(server.kickstarts, 1);
        emit ticker.tick();
        QTRY_COMPARE(server.kickstarts, 2);
        QVERIFY(!notice.showsLog());
        emit ticker.tick();
        QTRY_COMPARE(server.kickstarts, 3);
        QCOMPARE(notice.log(), QStringLiteral("2\n3\n4\n5\n6\n7"));
        QVERIFY(notice.answering());
        QCOMPARE(notice.logCaption(), QStringLiteral("Its last lines:"));

        // Woken after the notice went, the watch ends without another pass.
        owned.reset();
        emit ticker.tick();
        // Nothing is expected to happen, so there is no condition to wait for; the event loop gets
        // 50 ms in which a wrong extra pass could show itself.
        QTest::qWait(50);
        QCOMPARE(server.refreshes, 3);
        // A watch that had gone round again would be waiting on tick once more, so no connection
        // means that it really ended.
        QVERIFY(!ticker.awaited());
    }
};

OSTREL_TEST_GUILESS_MAIN(TestLocalServerNotice)
#include "tst_localservernotice.moc"
