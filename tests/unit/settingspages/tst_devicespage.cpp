// The Devices page's rules and what it does with its host: which computer
// it pairs on, the device lists and their lines, the explanation while the
// broker does not answer, the re-checks after the server was registered
// again, the removal confirmation, and the copied code taken back from the
// clipboard only while the clipboard still holds it.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include "settingspages/DevicesPageModel.h"
#include "support/EnvironmentsRig.h"
#include "support/FakeDeviceBroker.h"
#include "support/TestMain.h"
#include "window/Clipboard.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

// The present for every test here: PageRig gives it to the page as its clock and the static rules
// take it as an argument, so the expected ages and countdowns are counted from it.
const QDateTime pageNow = QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());

// The time zone and language are fixed, so a text such as "Jan 2, 2026" does not change with the
// machine's settings.
CalendarSettings pageCalendar()
{
    return CalendarSettings{QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedStates)};
}

// One pass may queue work for the next, so a chain of steps needs several. processEvents() returns
// when nothing is pending and does not wait, so a step held by a ManualPause stays held until the
// test passes it.
void pageSettle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// The label is built from the id, which is why the texts below speak of "Tablet a". A device given
// a revokedAt counts as removed, one without it as paired.
PairedDevice pageDevice(const QString& id, std::optional<QString> revokedAt = std::nullopt)
{
    return PairedDevice{id,
                        QStringLiteral("Tablet ") + id,
                        QStringLiteral("iPad"),
                        QStringLiteral("2026-01-02T10:00:00Z"),
                        std::nullopt,
                        std::move(revokedAt)};
}

// The page on this computer's own server, with a host over a fake broker.
struct PageRig {
    // Declared first and so destroyed last: the page holds a plain pointer into it.
    EnvironmentsRig environments;
    // Shared with the host, so the calls it recorded can still be read after the page is gone.
    std::shared_ptr<FakeDeviceBroker> broker = std::make_shared<FakeDeviceBroker>();
    // Two separate pauses, so a test can let the host ask for its next status without also moving
    // the re-checks on, and the other way round.
    ManualPause hostPauses;
    ManualPause recheckPauses;
    // The rig never deletes this. It is made with the page as its last argument, so do not use it
    // after the page has been reset.
    PairingHost* host = nullptr;
    std::unique_ptr<DevicesPageModel> page;

    // The default address is the one that counts as this computer's own.
    explicit PageRig(const QString& address = QStringLiteral("http://127.0.0.1:8800"))
    {
        environments.make({QStringLiteral("-ostrel.serverURL"), address});
        page = std::make_unique<DevicesPageModel>();
        host = new PairingHost(broker, hostPauses.pause(), page.get());
        page->setHost(host);
        page->setPause(recheckPauses.pause());
        page->setClock([] { return pageNow; });
        page->setCalendar(pageCalendar());
        // Set last, so the page already has its host, hand-driven pauses, clock and calendar when
        // it first learns which server it belongs to.
        page->setEnvironments(environments.environments.get());
    }
    // Lets the tasks still waiting end.
    ~PageRig()
    {
        // The page goes before the pauses are passed, so waiting tasks wake up to find it gone and
        // do not start another round on it. A test may have reset it already; a second reset does
        // nothing.
        page.reset();
        hostPauses.pass();
        recheckPauses.pass();
        pageSettle();
    }
    FakeLocalServer& server() { return environments.localServer; }
    // Brings the page to the point where a code is on screen. Whatever the broker should answer
    // has to be set before this call. A failed check in here is recorded but leaves only this
    // helper, so the calling test goes on.
    void show()
    {
        page->appear();
        page->startPairing();
        pageSettle();
        QCOMPARE(page->step(), int(DevicesPageModel::Showing));
    }
};

// A clipboard without data and one with empty text both read as an empty string, which is how a
// code taken back appears.
QString clipboardText()
{
    const QMimeData* data = Clipboard::contents();
    return data ? data->text() : QString();
}

} // namespace

// Nearly every test builds its own PageRig, acts on the page, lets the queued work run with
// pageSettle, and then reads the page's state and the fake broker's list of calls.
class TestDevicesPage : public QObject {
    Q_OBJECT

private slots:
    // The address must match exactly: another port or the name localhost already counts as
    // elsewhere. This is stricter than the push key section, where any loopback address will do.
    void pairsOnlyOnThisComputersOwnAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("local");
        QTest::newRow("this computer") << "http://127.0.0.1:8800" << true;
        QTest::newRow("another port") << "http://127.0.0.1:8801" << false;
        QTest::newRow("the loopback by name") << "http://localhost:8800" << false;
        QTest::newRow("another server") << "http://10.0.0.5:8800" << false;
    }
    void pairsOnlyOnThisComputersOwnAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, local);
        PageRig r(address);
        // Known as soon as the environment is set, before the page appears or any event has run.
        QCOMPARE(r.page->local(), local);
        r.page->appear();
        pageSettle();
        // Elsewhere the broker is never asked.
        QCOMPARE(r.broker->calls, local ? QStringList{"devices"} : QStringList{});
        QCOMPARE(r.page->elsewhereText(),
                 QStringLiteral("Devices are paired on the computer Ostrel runs on, in its own Settings."));
    }

    // Made without the rig: a page with neither environments nor host must still answer, and the
    // answer is no.
    void noEnvironmentIsNotThisComputer()
    {
        DevicesPageModel page;
        QVERIFY(!page.local());
    }

    // The platform is compared with its exact case, so "ipad" falls back to the phone, as an empty
    // platform does.
    void symbols_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("iPhone") << "iPhone" << "iphone";
        QTest::newRow("ipad in lower case") << "ipad" << "iphone";
        QTest::newRow("nothing") << "" << "iphone";
        QTest::newRow("iPad") << "iPad" << "ipad";
        QTest::newRow("Mac") << "Mac" << "desktopcomputer";
        QTest::newRow("this app on another computer") << "Linux" << "desktopcomputer";
    }
    void symbols()
    {
        QFETCH(QString, platform);
        QFETCH(QString, symbol);
        QCOMPARE(DevicesPageModel::symbolName(platform), symbol);
    }

    void recentlyRemoved_data()
    {
        QTest::addColumn<std::optional<QString>>("revokedAt");
        QTest::addColumn<bool>("listed");
        // The clock is in UTC, so the text ends in Z and reads back as the same instant.
        auto ago = [](qint64 seconds) { return pageNow.addSecs(-seconds).toString(Qt::ISODate); };
        // One hour short of the limit: 2588400 seconds against 2592000 for 30 days. The limit
        // itself is already too old, as the next row shows.
        QTest::newRow("29 days 23 hours") << std::optional(ago(29 * 86400 + 23 * 3600)) << true;
        QTest::newRow("exactly 30 days") << std::optional(ago(30 * 86400)) << false;
        QTest::newRow("30 days and a second") << std::optional(ago(30 * 86400 + 1)) << false;
        // A removal time that cannot be read keeps the device off the list instead of showing it
        // for good.
        QTest::newRow("unreadable") << std::optional(QStringLiteral("last week")) << false;
        QTest::newRow("still paired") << std::optional<QString>() << false;
    }
    void recentlyRemoved()
    {
        QFETCH(std::optional<QString>, revokedAt);
        QFETCH(bool, listed);
        QCOMPARE(DevicesPageModel::recentlyRemoved(pageDevice(QStringLiteral("d"), revokedAt), pageNow), listed);
    }

    // Each case copies the first device and changes one field, so a difference in the line comes
    // from that field.
    void detailLines_data()
    {
        QTest::addColumn<PairedDevice>("device");
        QTest::addColumn<QString>("detail");
        PairedDevice phone{"p", "Phone", "iPhone", "2026-01-02T10:00:00Z", std::nullopt, std::nullopt};
        QTest::newRow("never used") << phone << "iPhone · Paired Jan 2, 2026 · Not used yet";
        PairedDevice recent = phone;
        // 11:55 to the page's noon is five minutes.
        recent.lastUsedAt = QStringLiteral("2026-03-10T11:55:00Z");
        QTest::newRow("used minutes ago") << recent << "iPhone · Paired Jan 2, 2026 · Last used 5 min ago";
        PairedDevice justNow = phone;
        // The same instant as the clock. The age text begins with a capital when it stands alone,
        // and it is lowered here because it follows "Last used".
        justNow.lastUsedAt = QStringLiteral("2026-03-10T12:00:00Z");
        QTest::newRow("a capital lowered") << justNow << "iPhone · Paired Jan 2, 2026 · Last used just now";
        PairedDevice unreadableUse = phone;
        unreadableUse.lastUsedAt = QStringLiteral("soon");
        // A time that cannot be read is treated like no use at all.
        QTest::newRow("an unreadable use") << unreadableUse << "iPhone · Paired Jan 2, 2026 · Not used yet";
        PairedDevice unreadablePairing = phone;
        unreadablePairing.enrolledAt = QStringLiteral("then");
        // Two blanks are expected: the unreadable date becomes empty text while the words around
        // it stay.
        QTest::newRow("an unreadable pairing") << unreadablePairing << "iPhone · Paired  · Not used yet";
        PairedDevice removed = phone;
        // Once removed, the line drops the pairing and the last use and gives just the platform
        // and the day of removal.
        removed.revokedAt = QStringLiteral("2026-03-01T08:00:00Z");
        QTest::newRow("removed") << removed << "iPhone · Removed Mar 1, 2026";
    }
    void detailLines()
    {
        QFETCH(PairedDevice, device);
        QFETCH(QString, detail);
        QCOMPARE(DevicesPageModel::detail(device, pageNow, pageCalendar()), detail);
    }

    // A running restart decides the explanation before anything else and is the one case where
    // checking again is disabled. The restart button depends on the other two inputs: it shows
    // when the server may be replaced and is on, whether or not a restart is running.
    void unreachableExplanations_data()
    {
        QTest::addColumn<bool>("restarting");
        QTest::addColumn<bool>("mayReplace");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<bool>("restartShown");
        QTest::addColumn<bool>("checkAgain");
        QTest::newRow("restarting") << true << true << true << DevicesPageModel::restartingText << true << false;
        QTest::newRow("restarting, not replaceable")
            << true << false << false << DevicesPageModel::restartingText << false << false;
        QTest::newRow("must restart") << false << true << true << DevicesPageModel::mustRestartText << true << true;
        // Either condition missing, here the server being off and in the next row not being
        // replaceable, leads to the same text without a restart button.
        QTest::newRow("off") << false << true << false << DevicesPageModel::startedByAppText << false << true;
        QTest::newRow("not replaceable") << false << false << true << DevicesPageModel::startedByAppText << false
                                         << true;
    }
    void unreachableExplanations()
    {
        QFETCH(bool, restarting);
        QFETCH(bool, mayReplace);
        QFETCH(bool, on);
        QFETCH(QString, explanation);
        QFETCH(bool, restartShown);
        QFETCH(bool, checkAgain);
        const DevicesUnreachableTexts texts = DevicesPageModel::unreachableTexts(restarting, mayReplace, on);
        QCOMPARE(texts.explanation, explanation);
        QCOMPARE(texts.restartShown, restartShown);
        QCOMPARE(texts.checkAgainEnabled, checkAgain);
    }

    void listsFollowTheFirstAnswer()
    {
        PageRig r;
        // At the page's time b was removed nine and a half days ago and is listed as removed. c
        // was removed more than 99 days ago and must appear in neither list.
        r.broker->devices = {pageDevice(QStringLiteral("a")),
                             pageDevice(QStringLiteral("b"), QStringLiteral("2026-03-01T00:00:00Z")),
                             pageDevice(QStringLiteral("c"), QStringLiteral("2025-12-01T00:00:00Z"))};
        // Before the first answer the lists stay hidden, so an empty list is not mistaken for
        // having no devices.
        QVERIFY(!r.page->devicesShown());
        r.page->appear();
        pageSettle();
        QVERIFY(r.page->devicesShown());
        QCOMPARE(r.page->pairedRows().size(), 1);
        QCOMPARE(r.page->removedRows().size(), 1);
        const QVariantMap removed = r.page->removedRows().first().toMap();
        QCOMPARE(removed.value("label").toString(), QStringLiteral("Tablet b"));
        QVERIFY(!removed.value("removable").toBool());
        const QVariantMap paired = r.page->pairedRows().first().toMap();
        QCOMPARE(paired.value("removeName").toString(), QStringLiteral("Remove Tablet a"));
        QVERIFY(paired.value("removable").toBool());
    }

    void removingAskesFirstAndDisablesTheOthers()
    {
        PageRig r;
        r.broker->devices = {pageDevice(QStringLiteral("a")), pageDevice(QStringLiteral("b"))};
        r.page->appear();
        pageSettle();
        // With no device asked about there is no label to put in, so the title stays general.
        QCOMPARE(r.page->confirmTitle(), QStringLiteral("Remove this device?"));
        r.page->askRemove(QStringLiteral("a"));
        QVERIFY(r.page->confirmOpen());
        QCOMPARE(r.page->confirmTitle(), QStringLiteral("Remove Tablet a?"));
        r.page->dismissRemove();
        QVERIFY(!r.page->confirmOpen());
        // Dismissing must not reach the broker.
        QVERIFY(!r.broker->calls.contains(QStringLiteral("revoke a")));

        // Holds the broker's answer back until release(), so the state in the middle of a removal
        // can be looked at.
        r.broker->held = {QStringLiteral("revoke")};
        r.page->askRemove(QStringLiteral("a"));
        r.page->confirmRemove();
        QVERIFY(!r.page->confirmOpen());
        // There is no pageSettle before this: the broker is asked within confirmRemove itself.
        QCOMPARE(r.broker->calls.last(), QStringLiteral("revoke a"));
        const QVariantList rows = r.page->pairedRows();
        // The device being removed shows its progress in place of its button, while the other one
        // keeps its button, disabled.
        QVERIFY(rows[0].toMap().value("removing").toBool());
        QVERIFY(!rows[0].toMap().value("removable").toBool());
        QVERIFY(!rows[1].toMap().value("removeEnabled").toBool());
        // One removal at a time: no confirmation opens meanwhile.
        r.page->askRemove(QStringLiteral("b"));
        QVERIFY(!r.page->confirmOpen());
        r.broker->release(QStringLiteral("revoke"));
        pageSettle();
        QVERIFY(r.page->pairedRows()[1].toMap().value("removeEnabled").toBool());
    }

    void theCopiedCodeIsTakenBackOnlyWhileItIsThere_data()
    {
        QTest::addColumn<bool>("copiedElsewhere");
        QTest::newRow("still ours") << false;
        QTest::newRow("something else copied since") << true;
    }
    // The page empties the clipboard when its code goes away, but only if the code is still there.
    // The second row puts a note in its place first, and that note must survive.
    void theCopiedCodeIsTakenBackOnlyWhileItIsThere()
    {
        QFETCH(bool, copiedElsewhere);
        PageRig r;
        r.show();
        QCOMPARE(r.page->copyTitle(), QStringLiteral("Copy code"));
        r.page->copyCode();
        QCOMPARE(clipboardText(), QStringLiteral("OSTREL1.code"));
        // A second format beside the text marks the copy as secret, for programs that look at it.
        QCOMPARE(Clipboard::contents()->data(QString::fromLatin1(Clipboard::concealedType)), QByteArray("secret"));
        QCOMPARE(r.page->copyTitle(), QStringLiteral("Copied"));
        // A status that keeps the code on screen keeps the copy.
        r.broker->statuses = {PairingStatus{PairingState::open, QStringLiteral("inv-1"), std::nullopt, std::nullopt}};
        // The status is set first, then the host's wait is ended, so its next question gets this
        // answer. It is still open and names the same invitation.
        r.hostPauses.pass();
        pageSettle();
        QCOMPARE(r.page->copyTitle(), QStringLiteral("Copied"));
        if (copiedElsewhere)
            Clipboard::copy(QStringLiteral("a note"));
        // The page is not told about the other copy; it has to look at the clipboard at this
        // moment.
        r.page->cancel();
        pageSettle();
        QCOMPARE(clipboardText(), copiedElsewhere ? QStringLiteral("a note") : QString());
        // The button returns to its first title in both cases, even when the clipboard was left
        // alone.
        QCOMPARE(r.page->copyTitle(), QStringLiteral("Copy code"));
        QVERIFY(!r.page->copied());
    }

    void theCountdownReadsTheCodesEnd()
    {
        PageRig r;
        // Has to be set before show(), which requests the invitation. It ends 245 seconds after
        // the page's clock, and 245 is 4 minutes and 5 seconds, the seconds padded to two digits.
        r.broker->invitation.expiresAt = QStringLiteral("2026-03-10T12:04:05Z");
        r.show();
        QCOMPARE(r.page->countdown(), QStringLiteral("Expires in 4:05"));
        PageRig unreadable;
        unreadable.broker->invitation.expiresAt = QStringLiteral("soon");
        unreadable.show();
        // An end that cannot be read counts as already past, so the code is not shown as valid
        // without limit.
        QCOMPARE(unreadable.page->countdown(), QStringLiteral("Expired"));
    }

    // Takes one pairing through all its steps in order: showing the code, comparing the number,
    // confirming, paired, and idle again.
    void stepTexts()
    {
        PageRig r;
        r.show();
        const PairingClaim claim{QStringLiteral("c1"), QStringLiteral("Ana’s phone"), QStringLiteral("iPhone"),
                                 QStringLiteral("123456")};
        // The claim reaches the page through the host's next status, so the pause has to be passed
        // before the step changes.
        r.broker->statuses = {PairingStatus{PairingState::claimed, QStringLiteral("inv-1"), std::nullopt, claim}};
        r.hostPauses.pass();
        pageSettle();
        QCOMPARE(r.page->step(), int(DevicesPageModel::Comparing));
        QCOMPARE(r.page->claimText(),
                 QStringLiteral("“Ana’s phone” (iPhone) is asking to pair. Check that it shows the same number."));
        // The six digits are split into two groups of three for reading aloud or comparing.
        QCOMPARE(r.page->numberText(), QStringLiteral("123 456"));
        // Without holding the answer, the approval could finish before the confirming step is
        // checked.
        r.broker->held = {QStringLiteral("approve")};
        r.page->approve();
        QCOMPARE(r.page->step(), int(DevicesPageModel::Confirming));
        QCOMPARE(r.page->claimText(), QStringLiteral("Confirm with your password to pair “Ana’s phone”."));
        r.broker->release(QStringLiteral("approve"));
        pageSettle();
        QCOMPARE(r.page->pairedText(), QStringLiteral("Ana’s phone is paired."));
        // Leaves a note on the host so that done() has something to clear; the page must not carry
        // it into the next pairing.
        r.host->setNote(QStringLiteral("a note"));
        r.page->done();
        QCOMPARE(r.page->step(), int(DevicesPageModel::Idle));
        QCOMPARE(r.page->note(), QString());
    }

    void anUnansweredBrokerIsCheckedOnceUntilTheServerIsRegisteredAgain()
    {
        PageRig r;
        r.server().setState(LocalServerControl::State::on);
        // Stays in force for each call until it is cleared, so the re-checks fail too.
        r.broker->failing.insert(QStringLiteral("devices"), FakeDeviceBroker::unanswered);
        r.broker->devices = {pageDevice(QStringLiteral("a"))};
        r.page->appear();
        pageSettle();
        QVERIFY(r.page->unreachable());
        QVERIFY(!r.page->devicesShown());
        QCOMPARE(r.broker->calls, QStringList{"devices"});
        // No pause was asked for, so the page is not polling by itself; only a new registration
        // starts the re-checks.
        QCOMPARE(r.recheckPauses.asked, 0);

        // The restart registered the server: re-checks 2 s apart.
        r.server().setChanges(1);
        pageSettle();
        // The first re-check comes at once and the wait follows it, which makes two calls and one
        // pause.
        QCOMPARE(r.broker->calls.size(), 2);
        QCOMPARE(r.recheckPauses.durations, QList<std::chrono::milliseconds>{2000ms});
        r.recheckPauses.pass();
        pageSettle();
        QCOMPARE(r.broker->calls.size(), 3);
        // The broker answers: the run ends and the list shows.
        r.broker->failing.clear();
        r.recheckPauses.pass();
        pageSettle();
        QCOMPARE(r.broker->calls.size(), 4);
        QVERIFY(!r.page->unreachable());
        QVERIFY(r.page->devicesShown());
        // The fourth call was answered, so no third pause was asked for: the waits came after the
        // second and third calls only.
        QCOMPARE(r.recheckPauses.asked, 2);
    }

    void reChecksStopAfterFifteenPasses()
    {
        PageRig r;
        r.broker->failing.insert(QStringLiteral("devices"), FakeDeviceBroker::unanswered);
        r.page->appear();
        pageSettle();
        r.server().setChanges(1);
        // Ends more waits than the run may use, so it stops by its own limit and not because the
        // test ran out of passes.
        for (int i = 0; i < 20; ++i) {
            pageSettle();
            r.recheckPauses.pass();
        }
        pageSettle();
        // The one extra call is the first check, made when the page appeared.
        QCOMPARE(r.broker->calls.size(), 1 + DevicesPageModel::recheckPasses);
    }

    void leavingThePageCancelsTheCode()
    {
        PageRig r;
        r.show();
        // Destroys the page while a code is on screen. The broker has to hear of it, or the
        // invitation would stay open with no page to show it.
        r.page.reset();
        pageSettle();
        QCOMPARE(r.broker->calls, (QStringList{"devices", "start", "cancel inv-1"}));
    }
};

// The clipboard tests need a QGuiApplication, so this file does not use the main without a GUI
// that the data pages use.
OSTREL_TEST_MAIN(TestDevicesPage)
#include "tst_devicespage.moc"
