// The host side of pairing over a scripted broker: making and cancelling a
// code, the status watch with its polls on a hand-driven pause, approval with
// the owner's confirmation, removal, and how failures show.

#include <algorithm>

#include <QCoreApplication>
#include <QTest>

#include "pairing/PairingHost.h"
#include "support/FakeDeviceBroker.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

using HostStep = PairingHostStep;
using HostFailure = BrokerCallFailure;

const HostFailure hostUnanswered = FakeDeviceBroker::unanswered;
const HostFailure hostCanceled{QStringLiteral("Not confirmed."), false, true};
const HostFailure hostRefused{QStringLiteral("Finish the confirmation that is already open."), false, false};

PairingClaim hostClaim(const QString& id, const QString& code)
{
    return PairingClaim{id, QStringLiteral("Ana’s phone"), QStringLiteral("iPhone"), code};
}

PairedDevice hostDevice(const QString& id)
{
    return PairedDevice{id, QStringLiteral("Tablet ") + id, QStringLiteral("iPad"),
                        QStringLiteral("2026-01-02T10:00:00Z"), std::nullopt, std::nullopt};
}

void hostSettle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

struct HostRig {
    std::shared_ptr<FakeDeviceBroker> broker = std::make_shared<FakeDeviceBroker>();
    ManualPause ticks;
    std::unique_ptr<PairingHost> host;

    HostRig() { host = std::make_unique<PairingHost>(broker, ticks.pause()); }
    // Lets a watch still waiting end.
    ~HostRig()
    {
        host.reset();
        ticks.pass();
        hostSettle();
    }

    // One pause passes and the poll after it is answered.
    void tick()
    {
        ticks.pass();
        hostSettle();
    }
    PairingStatus status(PairingState state, std::optional<PairingClaim> claim = std::nullopt,
                         std::optional<QString> id = QStringLiteral("inv-1"))
    {
        return PairingStatus{state, std::move(id), std::nullopt, std::move(claim)};
    }
    // A code on screen, watched.
    void show()
    {
        host->startPairing();
        hostSettle();
        QCOMPARE(host->step(), HostStep::showing(broker->invitation));
    }
    void compare(const PairingClaim& claim)
    {
        show();
        broker->statuses = {status(PairingState::claimed, claim)};
        tick();
        QCOMPARE(host->step(), HostStep::comparing(claim));
    }
};

} // namespace

class TestPairingHost : public QObject {
    Q_OBJECT

private slots:
    void makingACodeShowsItAndWatchesIt()
    {
        HostRig r;
        r.broker->held = {QStringLiteral("start")};
        r.host->startPairing();
        QCOMPARE(r.host->step(), HostStep::starting());
        r.broker->release(QStringLiteral("start"));
        hostSettle();
        QCOMPARE(r.host->step(), HostStep::showing(r.broker->invitation));
        QCOMPARE(r.host->invitation().value_or(QString()), QStringLiteral("inv-1"));
        QVERIFY(r.host->watching());
        QCOMPARE(r.ticks.durations, QList<std::chrono::milliseconds>{1000ms});
        r.broker->statuses = {r.status(PairingState::open)};
        r.tick();
        QCOMPARE(r.host->step(), HostStep::showing(r.broker->invitation));
        QCOMPARE(r.broker->calls, (QStringList{"start", "status"}));
    }

    void cancellingWhileTheCodeIsMadeCancelsItAtTheBroker()
    {
        HostRig r;
        r.broker->held = {QStringLiteral("start")};
        r.host->startPairing();
        r.host->cancelInvitation();
        QCOMPARE(r.host->step(), HostStep::idle());
        r.broker->release(QStringLiteral("start"));
        hostSettle();
        QCOMPARE(r.host->step(), HostStep::idle());
        QVERIFY(!r.host->invitation());
        QCOMPARE(r.broker->calls, (QStringList{"start", "cancel inv-1"}));
        QCOMPARE(r.ticks.asked, 0);
    }

    void aCodeThatCouldNotBeMadeShowsWhy_data()
    {
        QTest::addColumn<HostFailure>("failure");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("unreachable");
        QTest::newRow("refused") << HostFailure{QStringLiteral("Not now."), false, false} << "Not now." << false;
        QTest::newRow("unanswered") << hostUnanswered << QString() << true;
    }
    void aCodeThatCouldNotBeMadeShowsWhy()
    {
        QFETCH(HostFailure, failure);
        QFETCH(QString, problem);
        QFETCH(bool, unreachable);
        HostRig r;
        r.broker->failing.insert(QStringLiteral("start"), failure);
        r.host->startPairing();
        hostSettle();
        QCOMPARE(r.host->step(), HostStep::idle());
        QCOMPARE(r.host->problem().value_or(QString()), problem);
        QCOMPARE(r.host->unreachable(), unreachable);
    }

    void cancellingShownCodeStopsTheWatch()
    {
        HostRig r;
        r.show();
        r.host->cancelInvitation();
        hostSettle();
        QCOMPARE(r.host->step(), HostStep::idle());
        QVERIFY(!r.host->watching());
        r.broker->statuses = {r.status(PairingState::expired)};
        r.tick();
        QCOMPARE(r.host->step(), HostStep::idle());
        QCOMPARE(r.broker->calls, (QStringList{"start", "cancel inv-1"}));
    }

    void statuses_data()
    {
        QTest::addColumn<bool>("comparingFirst"); // else a shown code
        QTest::addColumn<PairingStatus>("status");
        QTest::addColumn<HostStep>("step");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("watchGoesOn");

        const PairingClaim first = hostClaim(QStringLiteral("c1"), QStringLiteral("123456"));
        const PairingClaim second = hostClaim(QStringLiteral("c2"), QStringLiteral("654321"));
        const HostInvitation shown{QStringLiteral("inv-1"), QStringLiteral("OSTREL1.code"),
                                   QStringLiteral("2026-01-02T10:05:00Z")};
        auto status = [&](PairingState state, std::optional<PairingClaim> claim = std::nullopt,
                          std::optional<QString> of = QStringLiteral("inv-1")) {
            return PairingStatus{state, of, std::nullopt, claim};
        };

        QTest::newRow("open") << false << status(PairingState::open) << HostStep::showing(shown) << "" << true;
        QTest::newRow("claimed") << false << status(PairingState::claimed, first) << HostStep::comparing(first) << ""
                                 << true;
        QTest::newRow("claimed without a claim")
            << false << status(PairingState::claimed) << HostStep::showing(shown) << "" << true;
        QTest::newRow("the same claim again")
            << true << status(PairingState::claimed, first) << HostStep::comparing(first) << "" << true;
        QTest::newRow("claimed again with a new number")
            << true << status(PairingState::claimed, second) << HostStep::comparing(second)
            << PairingHost::restartedText << true;
        QTest::newRow("approved") << true << status(PairingState::approved, first)
                                  << HostStep::paired(QStringLiteral("Ana’s phone")) << "" << false;
        QTest::newRow("approved without a claim")
            << false << status(PairingState::approved) << HostStep::paired(QStringLiteral("The device")) << "" << false;
        QTest::newRow("none while shown")
            << false << status(PairingState::none, std::nullopt, std::nullopt)
            << HostStep::ended(PairingHost::noLongerValidText) << "" << false;
        QTest::newRow("none while comparing")
            << true << status(PairingState::none) << HostStep::ended(PairingHost::stoppedPairingText) << "" << false;
        QTest::newRow("another code") << false << status(PairingState::open, std::nullopt, QStringLiteral("inv-2"))
                                      << HostStep::ended(PairingHost::replacedText) << "" << false;
        QTest::newRow("no code named") << true << status(PairingState::claimed, first, std::nullopt)
                                       << HostStep::ended(PairingHost::replacedText) << "" << false;
        QTest::newRow("expired") << false << status(PairingState::expired) << HostStep::ended(PairingHost::expiredText)
                                 << "" << false;
        QTest::newRow("closed") << true << status(PairingState::closed) << HostStep::ended(PairingHost::closedText)
                                << "" << false;
    }
    void statuses()
    {
        QFETCH(bool, comparingFirst);
        QFETCH(PairingStatus, status);
        QFETCH(HostStep, step);
        QFETCH(QString, note);
        QFETCH(bool, watchGoesOn);
        HostRig r;
        if (comparingFirst)
            r.compare(hostClaim(QStringLiteral("c1"), QStringLiteral("123456")));
        else
            r.show();
        r.host->setProblem(QStringLiteral("Earlier trouble."));
        r.broker->statuses = {status};
        r.tick();
        QCOMPARE(r.host->step(), step);
        QCOMPARE(r.host->note().value_or(QString()), note);
        QCOMPARE(r.host->watching(), watchGoesOn);
        if (step.kind == HostStep::Kind::ended || step.kind == HostStep::Kind::paired)
            QVERIFY(!r.host->invitation());
        if (step.kind == HostStep::Kind::ended || !note.isEmpty())
            QVERIFY(!r.host->problem());
        // A finished pairing brings the new device into the list.
        QCOMPARE(r.broker->calls.endsWith(QStringLiteral("devices")), step.kind == HostStep::Kind::paired);
        const int polls = int(r.broker->calls.count(QStringLiteral("status")));
        r.broker->statuses = {r.status(PairingState::expired)};
        r.tick();
        QCOMPARE(int(r.broker->calls.count(QStringLiteral("status"))), watchGoesOn ? polls + 1 : polls);
    }

    void fiveFailedPollsInARowEndTheCode()
    {
        HostRig r;
        r.show();
        const PairingStatus open = r.status(PairingState::open);
        // Four failures, then an answer: the count starts again.
        r.broker->statuses = {hostUnanswered, hostRefused, hostUnanswered, hostUnanswered, open,
                              hostUnanswered, hostUnanswered, hostUnanswered, hostUnanswered};
        for (int i = 0; i < 9; ++i)
            r.tick();
        QCOMPARE(r.host->step(), HostStep::showing(r.broker->invitation));
        QVERIFY(r.broker->statuses.isEmpty());
        r.tick(); // the fifth failure in a row
        QCOMPARE(r.host->step(), HostStep::ended(PairingHost::stoppedAnsweringText));
        QVERIFY(!r.host->invitation());
        QVERIFY(!r.host->watching());
        QVERIFY(!r.host->unreachable());
    }

    void approvingAsksTheOwnerAndPairs()
    {
        HostRig r;
        const PairingClaim claim = hostClaim(QStringLiteral("c1"), QStringLiteral("123456"));
        r.compare(claim);
        r.broker->held = {QStringLiteral("approve")};
        r.broker->devices.append(hostDevice(QStringLiteral("d2")));
        r.host->approve();
        QCOMPARE(r.host->step(), HostStep::confirming(claim));
        QCOMPARE(r.broker->calls.last(), QStringLiteral("approve c1 123456"));
        // While the owner confirms, statuses change nothing.
        r.broker->statuses = {r.status(PairingState::none), r.status(PairingState::claimed, hostClaim("c2", "1"))};
        r.tick();
        r.tick();
        QCOMPARE(r.host->step(), HostStep::confirming(claim));
        r.broker->release(QStringLiteral("approve"));
        hostSettle();
        QCOMPARE(r.host->step(), HostStep::paired(QStringLiteral("Ana’s phone")));
        QVERIFY(!r.host->watching());
        QVERIFY(!r.host->invitation());
        QCOMPARE(r.host->devices()->size(), 2);
    }

    void anApprovalThatFailsGoesBackToComparing_data()
    {
        QTest::addColumn<HostFailure>("failure");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("note");
        QTest::newRow("the owner cancelled") << hostCanceled << QString() << PairingHost::notPairedText;
        QTest::newRow("another confirmation open") << hostRefused << hostRefused.message << QString();
    }
    void anApprovalThatFailsGoesBackToComparing()
    {
        QFETCH(HostFailure, failure);
        QFETCH(QString, problem);
        QFETCH(QString, note);
        HostRig r;
        const PairingClaim claim = hostClaim(QStringLiteral("c1"), QStringLiteral("123456"));
        r.compare(claim);
        r.broker->failing.insert(QStringLiteral("approve"), failure);
        r.host->approve();
        hostSettle();
        QCOMPARE(r.host->step(), HostStep::comparing(claim));
        QCOMPARE(r.host->problem().value_or(QString()), problem);
        QCOMPARE(r.host->note().value_or(QString()), note);
        QCOMPARE(r.broker->calls.mid(r.broker->calls.size() - 2), (QStringList{"approve c1 123456", "devices"}));
        QVERIFY(r.host->watching());
    }

    void anApprovalAnsweredAfterACancelIsDropped()
    {
        HostRig r;
        r.compare(hostClaim(QStringLiteral("c1"), QStringLiteral("123456")));
        r.broker->held = {QStringLiteral("approve")};
        r.host->approve();
        r.host->cancelInvitation();
        r.broker->release(QStringLiteral("approve"), hostCanceled);
        hostSettle();
        QCOMPARE(r.host->step(), HostStep::idle());
        QVERIFY(!r.host->note());
        QVERIFY(r.broker->calls.contains(QStringLiteral("cancel inv-1")));
    }

    void approveOutsideComparingDoesNothing()
    {
        HostRig r;
        r.show();
        r.host->approve();
        hostSettle();
        QCOMPARE(r.host->step(), HostStep::showing(r.broker->invitation));
        QCOMPARE(r.broker->calls, QStringList{"start"});
    }

    void removingOneDeviceAtATime()
    {
        HostRig r;
        r.broker->held = {QStringLiteral("revoke")};
        r.host->setNote(QStringLiteral("old note"));
        r.host->revoke(QStringLiteral("d1"));
        QCOMPARE(r.host->removing().value_or(QString()), QStringLiteral("d1"));
        QVERIFY(!r.host->note());
        r.host->revoke(QStringLiteral("d2"));
        QCOMPARE(r.broker->waiting(QStringLiteral("revoke")), 1);
        r.broker->devices = {};
        r.broker->release(QStringLiteral("revoke"));
        hostSettle();
        QVERIFY(!r.host->removing());
        QCOMPARE(*r.host->devices(), QList<PairedDevice>{});
        QCOMPARE(r.broker->calls, (QStringList{"revoke d1", "devices"}));
    }

    void aRemovalThatFailsStillReloadsTheList_data()
    {
        QTest::addColumn<HostFailure>("failure");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("note");
        QTest::newRow("the owner cancelled") << hostCanceled << QString() << PairingHost::notRemovedText;
        QTest::newRow("refused") << HostFailure{QStringLiteral("Not confirmed."), false, false} << "Not confirmed."
                                 << QString();
    }
    void aRemovalThatFailsStillReloadsTheList()
    {
        QFETCH(HostFailure, failure);
        QFETCH(QString, problem);
        QFETCH(QString, note);
        HostRig r;
        r.broker->failing.insert(QStringLiteral("revoke"), failure);
        r.host->revoke(QStringLiteral("d1"));
        hostSettle();
        QCOMPARE(r.host->problem().value_or(QString()), problem);
        QCOMPARE(r.host->note().value_or(QString()), note);
        QVERIFY(!r.host->removing());
        QCOMPARE(r.host->devices()->size(), 1);
    }

    void aListThatFailsAfterARemovalIsIgnored()
    {
        HostRig r;
        r.host->refreshDevices();
        hostSettle();
        r.broker->failing.insert(QStringLiteral("devices"), hostUnanswered);
        r.host->revoke(QStringLiteral("d1"));
        hostSettle();
        QVERIFY(!r.host->unreachable());
        QCOMPARE(r.host->devices()->size(), 1);
    }

    void anUnansweredListLeavesTheProblemAlone()
    {
        HostRig r;
        r.host->setProblem(QStringLiteral("Earlier trouble."));
        r.broker->failing.insert(QStringLiteral("devices"), hostUnanswered);
        r.host->refreshDevices();
        hostSettle();
        QVERIFY(r.host->unreachable());
        QCOMPARE(r.host->problem().value_or(QString()), QStringLiteral("Earlier trouble."));
        QVERIFY(!r.host->devices());
        r.broker->failing.clear();
        r.host->refreshDevices();
        hostSettle();
        QVERIFY(!r.host->unreachable());
        QCOMPARE(r.host->devices()->size(), 1);
    }

    void aHostThatGoesStillCancelsItsCode()
    {
        HostRig r;
        r.show();
        QPointer<PairingHost> gone = r.host.get();
        r.host->cancelInvitation();
        r.host.reset();
        r.tick();
        QVERIFY(!gone);
        QCOMPARE(r.broker->calls, (QStringList{"start", "cancel inv-1"}));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestPairingHost)
#include "tst_pairinghost.moc"
