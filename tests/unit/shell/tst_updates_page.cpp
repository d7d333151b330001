// The rules of the Updates page: the app's and the server's texts, when the
// server follows the app's channel, where a server is updated, the
// prerelease note, links, when the app's channel reaches the server, and
// the request to scroll to the server's section.

#include <functional>

#include <QSignalSpy>
#include <QTest>

#include "settings/SettingsSearch.h"
#include "shell/UpdatesPageModel.h"
#include "support/FakeScheduler.h"
#include "support/TestMain.h"
#include "support/TestServices.h"
#include "window/AppUI.h"

using namespace ostrel;
using Edit = std::function<void(UpdatesPageInputs&)>;
using Check = std::function<void(const UpdatesPageTexts&)>;
using MaybeText = std::optional<QString>;

// Lets the test tables hold functions as column values. The macro specialises a Qt template and so
// has to stand outside the namespaces.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(Check)

namespace {

// This computer's server, ready, on the app's stable channel.
UpdatesPageInputs localServer()
{
    // The starting point for each case in texts_data, which then changes just the inputs it is
    // about. The channels keep their defaults, which the first case shows as Stable.
    UpdatesPageInputs in;
    in.computerName = QStringLiteral("Desk");
    in.appVersion = QStringLiteral("1.4.0");
    in.appBuild = 141;
    in.configured = true;
    in.canCheck = true;
    in.active = true;
    in.environmentName = QStringLiteral("Home");
    in.address = QUrl(QStringLiteral("http://127.0.0.1:8800"));
    // Set separately from the address: a loopback address does not by itself make this the app's
    // own server, as the case with port 9900 shows.
    in.thisComputersServer = true;
    in.ready = true;
    in.serverVersion = QStringLiteral("1.4.0");
    // The text to show is kept apart from the bare version, because a server run from source shows
    // more than a number.
    in.serverVersionText = QStringLiteral("v1.4.0");
    return in;
}

UpdateInfo checkedUpdate()
{
    // A finished check that found nothing newer: no latest version is set. The cases that need a
    // release add it on top.
    UpdateInfo update;
    update.current = QStringLiteral("1.4.0");
    update.checkedAt = QStringLiteral("2026-12-17T10:00:00Z");
    return update;
}

} // namespace

// Apart from scrollRequestTakenOnce, the tests call static functions of UpdatesPageModel with
// plain values and need no page object, no server and no clock.
class TestUpdatesPage : public QObject {
    Q_OBJECT

private slots:
    // Each row holds two functions: one edits the inputs from localServer(), the other checks the
    // texts made from them. A failed QCOMPARE returns from its lambda only, which is enough
    // because texts() calls the check last.
    void texts_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<Check>("check");

        // The base case without changes. The server is this computer's and on the app's channel,
        // so it follows the app.
        QTest::newRow("this computer's server on the app's channel")
            << Edit([](UpdatesPageInputs&) {}) << Check([](const UpdatesPageTexts& t) {
                   QCOMPARE(t.appHeader, QStringLiteral("This Computer app (Desk)"));
                   QCOMPARE(t.appVersion, QStringLiteral("v1.4.0 (141)"));
                   QCOMPARE(t.appFooter, QStringLiteral("Tested public releases."));
                   QVERIFY(t.serverShown);
                   QCOMPARE(t.serverHeader, QStringLiteral("Connected server (this computer)"));
                   QVERIFY(t.follows);
                   QCOMPARE(t.serverChannelTitle, QStringLiteral("Stable"));
                   // Empty because the server follows: the app's footer already describes the
                   // channel they share.
                   QCOMPARE(t.serverFooter, QString());
                   QCOMPARE(t.checkButton, QStringLiteral("Check Server Feed"));
                   QVERIFY(t.checkEnabled);
               });
        // A different channel ends the following, so the server's footer now describes its own
        // channel, Beta at index 1.
        QTest::newRow("this computer's server on another channel")
            << Edit([](UpdatesPageInputs& in) { in.serverChannel = UpdateChannel::beta; })
            << Check([](const UpdatesPageTexts& t) {
                   QVERIFY(!t.follows);
                   QCOMPARE(t.serverChannelIndex, 1);
                   QCOMPARE(t.serverFooter, QStringLiteral("Pre-releases before public rollout, plus stable updates."));
               });
        // Both are still on the same channel, but an app without updates set up has no channel to
        // follow. The server therefore gets its own picker and footer, and the app's footer is
        // empty.
        QTest::newRow("updates not configured: the server has its own picker")
            << Edit([](UpdatesPageInputs& in) { in.configured = false; }) << Check([](const UpdatesPageTexts& t) {
                   QVERIFY(!t.configured);
                   QCOMPARE(t.appFooter, QString());
                   QVERIFY(!t.follows);
                   QCOMPARE(t.serverFooter, QStringLiteral("Tested public releases."));
               });
        // The notice is a sentence about the app, a blank, and a sentence about the server.
        // Without an environment the last part is missing and the blank remains, so the expected
        // text must keep it. The channel is named in brackets when the release is a beta.
        QTest::newRow("no environment: the app alone, its notice ends with a blank")
            << Edit([](UpdatesPageInputs& in) {
                   in.active = false;
                   in.availableVersion = QStringLiteral("1.5.0");
                   in.availableChannel = UpdateChannel::beta;
               })
            << Check([](const UpdatesPageTexts& t) {
                   QVERIFY(!t.serverShown);
                   QCOMPARE(t.appNotice, QStringLiteral("Ostrel v1.5.0 (Beta) is available for the app on this computer. "));
               });
        // Being a service of this computer is what links the two updates: the notice gains a
        // second sentence and the page says where this server is updated. No channel is given for
        // the release, so no brackets appear.
        QTest::newRow("the app's update also updates this computer's service")
            << Edit([](UpdatesPageInputs& in) {
                   in.availableVersion = QStringLiteral("1.5.0");
                   in.serverIsService = true;
               })
            << Check([](const UpdatesPageTexts& t) {
                   QCOMPARE(t.appNotice, QStringLiteral("Ostrel v1.5.0 is available for the app on this computer. "
                                                        "Installing it also updates this computer's server."));
                   QCOMPARE(t.whereToUpdate,
                            QStringLiteral("Updating the Ostrel app on this computer updates this server."));
               });
        // The machine's name appears in the header, the notice and the advice. The channels are
        // still equal, but a server on another computer does not follow the app.
        QTest::newRow("another computer's server is named")
            << Edit([](UpdatesPageInputs& in) {
                   in.address = QUrl(QStringLiteral("https://studio.tail.ts.net:8800"));
                   in.thisComputersServer = false;
                   in.serverMachine = QStringLiteral("Studio");
                   in.availableVersion = QStringLiteral("1.5.0");
               })
            << Check([](const UpdatesPageTexts& t) {
                   QCOMPARE(t.serverHeader, QStringLiteral("Connected server (Studio)"));
                   QVERIFY(t.appNotice.endsWith(QStringLiteral("It does not update the server on Studio.")));
                   QCOMPARE(t.whereToUpdate, QStringLiteral("To update this server, update the Ostrel app on Studio."));
                   QVERIFY(!t.follows);
               });
        // No serverMachine is set here, so the advice falls back on the environment's name, Home
        // from localServer().
        QTest::newRow("without a machine name the environment's name")
            << Edit([](UpdatesPageInputs& in) {
                   in.address = QUrl(QStringLiteral("https://studio.tail.ts.net:8800"));
                   in.thisComputersServer = false;
               })
            << Check([](const UpdatesPageTexts& t) {
                   QCOMPARE(t.whereToUpdate, QStringLiteral("To update this server, update the Ostrel app on Home."));
               });
        // The address points at this computer, but the server is not the one this app looks after.
        // So the app's update leaves it alone, and no advice is given even though it is marked as
        // a service.
        QTest::newRow("a loopback address on another port has no note")
            << Edit([](UpdatesPageInputs& in) {
                   in.address = QUrl(QStringLiteral("http://127.0.0.1:9900"));
                   in.thisComputersServer = false;
                   in.serverIsService = true;
                   in.availableVersion = QStringLiteral("1.5.0");
               })
            << Check([](const UpdatesPageTexts& t) {
                   QCOMPARE(t.whereToUpdate, QString());
                   QVERIFY(t.appNotice.endsWith(QStringLiteral("It does not update the server on this computer.")));
                   QVERIFY(!t.follows);
               });
        // The suffix in 1.4.0-beta.2 makes it a prerelease. On the stable channel the footer then
        // adds that the app stays there until something newer is published.
        QTest::newRow("a prerelease app on stable")
            << Edit([](UpdatesPageInputs& in) {
                   in.appVersion = QStringLiteral("1.4.0-beta.2");
                   in.serverChannel = UpdateChannel::beta;
               })
            << Check([](const UpdatesPageTexts& t) {
                   QCOMPARE(t.appFooter, QStringLiteral("Tested public releases. You will stay on this prerelease until "
                                                        "a newer stable release is published."));
               });
        // With updates configured this server would follow the app, and the first case shows an
        // empty footer for that. Turning them off gives it a footer in which the note can appear.
        QTest::newRow("a prerelease server on stable, with its own picker")
            << Edit([](UpdatesPageInputs& in) {
                   in.configured = false;
                   in.serverVersion = QStringLiteral("1.5.0-rc.1");
               })
            << Check([](const UpdatesPageTexts& t) {
                   QVERIFY(t.serverFooter.endsWith(QStringLiteral("until a newer stable release is published.")));
               });
        // Without a dev feed the list ends at Beta, and the chosen channel is found at index 1.
        QTest::newRow("dev kept without a feed shows Beta, no Dev")
            << Edit([](UpdatesPageInputs& in) { in.appChannel = UpdateChannel::beta; })
            << Check([](const UpdatesPageTexts& t) {
                   QCOMPARE(t.appChannels, (QStringList{"Stable", "Beta"}));
                   QCOMPARE(t.appChannelIndex, 1);
               });
        // Dev is added at the end, so the indexes of Stable and Beta stay the same with and
        // without the feed.
        QTest::newRow("with a dev feed")
            << Edit([](UpdatesPageInputs& in) {
                   in.devFeed = true;
                   in.appChannel = UpdateChannel::dev;
               })
            << Check([](const UpdatesPageTexts& t) {
                   QCOMPARE(t.appChannels, (QStringList{"Stable", "Beta", "Dev"}));
                   QCOMPARE(t.appChannelIndex, 2);
                   QCOMPARE(t.appFooter, QStringLiteral("Early development builds, plus beta and stable updates."));
               });
        // The app's choice can be passed on to this computer's server, see
        // appChannelReachesServer, so a save in progress locks both pickers.
        QTest::newRow("the app's picker waits while this computer's server saves")
            << Edit([](UpdatesPageInputs& in) { in.savingIdle = false; }) << Check([](const UpdatesPageTexts& t) {
                   QVERIFY(!t.appChannelEnabled);
                   QVERIFY(!t.serverChannelEnabled);
               });
        // The two links go through the same rule as in linksOnlyToWebAddresses: the https address
        // is kept, while the javascript one gives an empty link. With a newer release there is no
        // "up to date" text, but the time of the check is still shown.
        QTest::newRow("a newer release with its links")
            << Edit([](UpdatesPageInputs& in) {
                   UpdateInfo update = checkedUpdate();
                   update.latest = QStringLiteral("1.5.0");
                   update.latestChannel = UpdateChannel::dev;
                   update.available = true;
                   update.notesUrl = QStringLiteral("https://example.com/notes");
                   update.downloadUrl = QStringLiteral("javascript:alert(1)");
                   in.update = update;
                   in.checkedAgo = QStringLiteral("2 hours ago");
               })
            << Check([](const UpdatesPageTexts& t) {
                   QCOMPARE(t.serverNotice, QStringLiteral("Ostrel v1.5.0 (Dev) is available for this server."));
                   QCOMPARE(t.notesLink, QUrl(QStringLiteral("https://example.com/notes")));
                   QCOMPARE(t.downloadLink, QUrl());
                   QCOMPARE(t.upToDate, QString());
                   QCOMPARE(t.checked, QStringLiteral("Checked 2 hours ago"));
               });
        // The server says there is an update but names no version. A notice could not say what to
        // install, so the page treats the server as up to date, on the Beta channel set here.
        QTest::newRow("available without a version: up to date on its channel")
            << Edit([](UpdatesPageInputs& in) {
                   UpdateInfo update = checkedUpdate();
                   update.available = true;
                   in.update = update;
                   in.serverChannel = UpdateChannel::beta;
               })
            << Check([](const UpdatesPageTexts& t) {
                   QCOMPARE(t.serverNotice, QString());
                   QCOMPARE(t.upToDate, QStringLiteral("Server is up to date on the Beta channel."));
               });
        // The button names the running check and is disabled. The earlier result is no longer
        // claimed, but its time stays until the new check ends.
        QTest::newRow("during a check")
            << Edit([](UpdatesPageInputs& in) {
                   in.update = checkedUpdate();
                   in.checkedAgo = QStringLiteral("1 minute ago");
                   in.checking = true;
               })
            << Check([](const UpdatesPageTexts& t) {
                   QCOMPARE(t.checkButton, QStringLiteral("Checking…"));
                   QVERIFY(!t.checkEnabled);
                   QCOMPARE(t.upToDate, QString());
                   QCOMPARE(t.checked, QStringLiteral("Checked 1 minute ago"));
               });
        // The release is available and the server is a service, yet both the notice and the advice
        // stay empty, because releases do not apply to a source checkout. The newest release is
        // shown for information, and the version text is passed through as given.
        QTest::newRow("a server run from source")
            << Edit([](UpdatesPageInputs& in) {
                   in.fromSource = true;
                   in.serverVersionText = QStringLiteral("1.4.0 (dev, from source)");
                   UpdateInfo update = checkedUpdate();
                   update.latest = QStringLiteral("1.5.0");
                   update.available = true;
                   in.update = update;
                   in.serverIsService = true;
               })
            << Check([](const UpdatesPageTexts& t) {
                   QVERIFY(t.sourceNote.startsWith(QStringLiteral("Release updates don't apply")));
                   QCOMPARE(t.newestRelease, QStringLiteral("v1.5.0"));
                   QCOMPARE(t.serverNotice, QString());
                   QCOMPARE(t.whereToUpdate, QString());
                   QCOMPARE(t.serverVersion, QStringLiteral("1.4.0 (dev, from source)"));
               });
        QTest::newRow("a restart this computer's server needs")
            << Edit([](UpdatesPageInputs& in) { in.needsRestart = true; })
            << Check([](const UpdatesPageTexts& t) { QVERIFY(t.restartShown); });
        // Without a ready server there is nothing to ask for a check and nowhere to save a
        // channel, so both controls are off.
        QTest::newRow("not connected: no check")
            << Edit([](UpdatesPageInputs& in) { in.ready = false; }) << Check([](const UpdatesPageTexts& t) {
                   QVERIFY(!t.checkEnabled);
                   QVERIFY(!t.serverChannelEnabled);
               });
    }
    void texts()
    {
        QFETCH(Edit, edit);
        QFETCH(Check, check);
        // Built anew for each row, so one case's edits cannot reach the next.
        UpdatesPageInputs in = localServer();
        edit(in);
        check(UpdatesPageModel::describe(in));
    }

    // The app's new channel is passed on when three things hold together: the server is this
    // computer's, it is ready, and it is on a different channel. The first row meets them all and
    // each other row breaks one.
    void appChannelReachesServer_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("ready");
        // The channels are plain numbers here and are cast in the test; what matters is whether
        // the two differ.
        QTest::addColumn<int>("server");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("reaches");
        QTest::newRow("this computer's, ready, other channel") << true << true << 0 << 1 << true;
        QTest::newRow("already on it") << true << true << 1 << 1 << false;
        QTest::newRow("not ready") << true << false << 0 << 1 << false;
        QTest::newRow("another server") << false << true << 0 << 1 << false;
    }
    void appChannelReachesServer()
    {
        QFETCH(bool, local);
        QFETCH(bool, ready);
        QFETCH(int, server);
        QFETCH(int, chosen);
        QFETCH(bool, reaches);
        QCOMPARE(UpdatesPageModel::appChannelReachesServer(local, ready, UpdateChannel(server), UpdateChannel(chosen)),
                 reaches);
    }

    void linksOnlyToWebAddresses_data()
    {
        // Optional, because an update may come without an address at all; the last row passes
        // none.
        QTest::addColumn<MaybeText>("address");
        QTest::addColumn<bool>("link");
        QTest::newRow("https") << MaybeText("https://example.com/a") << true;
        QTest::newRow("http") << MaybeText("http://example.com/a") << true;
        QTest::newRow("file") << MaybeText("file:///etc/passwd") << false;
        // The scheme is right, but there is nothing to open, so a host is required as well.
        QTest::newRow("no host") << MaybeText("https://") << false;
        QTest::newRow("not an address") << MaybeText("not a url") << false;
        QTest::newRow("none") << MaybeText() << false;
    }
    void linksOnlyToWebAddresses()
    {
        QFETCH(MaybeText, address);
        QFETCH(bool, link);
        // An address that is refused comes back as an empty QUrl, so being empty is the whole
        // answer.
        QCOMPARE(!UpdatesPageModel::linkTo(address).isEmpty(), link);
    }

    // Another part of the app asks for the server's section: the page
    // scrolls there once, 0.05 s after it is shown, and clears the request,
    // so that showing the page again does not scroll.
    void scrollRequestTakenOnce()
    {
        using namespace std::chrono_literals;
        auto owned = std::make_unique<test::FakeScheduler>();
        // Taken before the scheduler is moved into the services. The move hands over the pointer
        // and not the object, so the reference stays good as long as services lives.
        test::FakeScheduler& scheduler = *owned;
        test::TestServices services({}, {}, std::move(owned));
        AppUI ui;
        UpdatesPageModel page(*services.views());
        QSignalSpy scrolled(&page, &UpdatesPageModel::scrollToServer);

        page.takeScrollRequest(&ui);
        // With no section asked for, nothing may be scheduled, not even a call that would later do
        // nothing.
        QCOMPARE(scheduler.pending(), 0);

        ui.sheets()->setSettingsSection(SettingsSection::connectedServer);
        page.takeScrollRequest(&ui);
        // One millisecond short of the delay: no scroll yet, and the request is still set.
        scheduler.advance(49ms);
        QCOMPARE(scrolled.count(), 0);
        QVERIFY(ui.sheets()->settingsSection());
        // The 50th millisecond brings the scroll and clears the request. Clearing it at this
        // point, not when it is taken, is what lets a page closed early leave it behind.
        scheduler.advance(1ms);
        QCOMPARE(scrolled.count(), 1);
        QVERIFY(!ui.sheets()->settingsSection());

        // Stands for showing the page again. The request is gone, so even a full second later the
        // count is still 1.
        page.takeScrollRequest(&ui);
        scheduler.advance(1s);
        QCOMPARE(scrolled.count(), 1);

        // A page closed before its time leaves the request for the next one.
        ui.sheets()->setSettingsSection(SettingsSection::connectedServer);
        {
            // Destroyed at the end of this block with its scroll still waiting. The call must go
            // with the page: fired later, it would use a dead object or clear a request that was
            // never carried out.
            UpdatesPageModel closed(*services.views());
            closed.takeScrollRequest(&ui);
        }
        // Well past the delay, so a call left behind by the closed page would have run by now.
        scheduler.advance(1s);
        QVERIFY(ui.sheets()->settingsSection());
    }
};

// The page model runs here without a window and on a fake clock, so the test needs neither a GUI
// nor real waiting.
OSTREL_TEST_GUILESS_MAIN(TestUpdatesPage)
#include "tst_updates_page.moc"
