// Which update the rail announces and in which words, how its server label
// gives way as the rail narrows, this computer's name, and the feed's
// reading and choosing, what a check the user asked for shows while it
// runs, and how the update's and the app's versions are set side by side.

#include <QTest>

#include "model/ServerState.h"
#include "model/ThisComputer.h"
#include "support/TestMain.h"
#include "updates/UpdateFeed.h"
#include "updates/UpdateLabelLayout.h"
#include "updates/UpdateNotice.h"
#include "updates/ThisComputerVersionDisplay.h"
#include "updates/UpdateProgress.h"

using namespace ostrel;
using Placed = UpdateLabelLayout::Placed;

// Checks the value side of updates: plain inputs go into static functions and the returned notice,
// label positions, feed items, progress or version texts are compared whole or field by field. No
// state is shared between the tests, and no feed is fetched or package installed. The two metatype
// declarations let table columns carry a notice that may be absent and a list of placed pieces.
// Most tests are pairs, a _data slot with the rows and a slot that runs once for each.
Q_DECLARE_METATYPE(std::optional<UpdateNotice>)
Q_DECLARE_METATYPE(QList<Placed>)

namespace {

// Varies only what decides a notice. The latest version and the available flag are separate so
// that a row can withhold one while the other still speaks for an update.
UpdateInfo serverUpdate(std::optional<QString> latest, bool available = true)
{
    UpdateInfo info;
    info.current = QStringLiteral("1.1");
    info.latest = std::move(latest);
    info.available = available;
    return info;
}

} // namespace

class TestUpdateNotice : public QObject {
    Q_OBJECT

private slots:
    // The app's update wins unless that version was dismissed, and then the server's gets its
    // turn. The server's needs the available flag, a latest version, no dismissal of that same
    // version and skipServer unset.
    void choosingTheNotice_data()
    {
        QTest::addColumn<std::optional<QString>>("app");
        QTest::addColumn<std::optional<UpdateInfo>>("server");
        QTest::addColumn<std::optional<QString>>("machine");
        QTest::addColumn<std::optional<QString>>("environment");
        QTest::addColumn<bool>("skipServer");
        QTest::addColumn<QString>("dismissedApp");
        QTest::addColumn<std::optional<QString>>("dismissedServer");
        QTest::addColumn<std::optional<UpdateNotice>>("notice");
        using T = UpdateNotice::Target;
        // Typed on purpose: the row operator takes a cell's type from its argument, and a bare
        // std::nullopt would not match a column of optional strings. The rows wrap their other
        // optional values for the same reason.
        const std::optional<QString> none;
        const auto s12 = std::optional<UpdateInfo>(serverUpdate(QStringLiteral("1.2")));
        QTest::newRow("nothing") << none << std::optional<UpdateInfo>() << none << none << false << QString() << none
                                 << std::optional<UpdateNotice>();
        // The server has 1.2 on offer as well, yet only one notice is returned, and the app's
        // carries no name.
        QTest::newRow("the app comes first")
            << std::optional<QString>("2.0") << s12 << none << none << false << QString() << none
            << std::optional<UpdateNotice>(UpdateNotice{T::app, none, "2.0"});
        // Dismissing 2.0 removes the app's notice only. The server's 1.2 is announced in its
        // place, with the machine's name.
        QTest::newRow("a dismissed app falls through to the server")
            << std::optional<QString>("2.0") << s12 << std::optional<QString>("Studio Mac") << none << false << "2.0"
            << none << std::optional<UpdateNotice>(UpdateNotice{T::server, QStringLiteral("Studio Mac"), "1.2"});
        QTest::newRow("server dismissed at 1.2")
            << none << s12 << none << none << false << QString() << std::optional<QString>("1.2")
            << std::optional<UpdateNotice>();
        // A dismissal remembers one version, not the wish to hear nothing more: 1.3 differs from
        // the dismissed 1.2 and is shown.
        QTest::newRow("dismissing 1.2 still shows 1.3")
            << none << std::optional<UpdateInfo>(serverUpdate(QStringLiteral("1.3"))) << none << none << false
            << QString() << std::optional<QString>("1.2")
            << std::optional<UpdateNotice>(UpdateNotice{T::server, none, "1.3"});
        QTest::newRow("not available") << none << std::optional<UpdateInfo>(serverUpdate(QStringLiteral("1.2"), false))
                                       << none << none << false << QString() << none << std::optional<UpdateNotice>();
        QTest::newRow("no latest") << none << std::optional<UpdateInfo>(serverUpdate(none)) << none << none << false
                                   << QString() << none << std::optional<UpdateNotice>();
        // The same update that other rows announce is held back by skipServer alone.
        QTest::newRow("this computer's server with the app")
            << none << s12 << none << none << true << QString() << none << std::optional<UpdateNotice>();
        // The machine name is blank once trimmed and so counts as missing. The environment's name
        // takes its place, without its outer spaces.
        QTest::newRow("blank machine, environment trimmed")
            << none << s12 << std::optional<QString>(" \n") << std::optional<QString>("  Office ") << false
            << QString() << none << std::optional<UpdateNotice>(UpdateNotice{T::server, QStringLiteral("Office"), "1.2"});
    }
    void choosingTheNotice()
    {
        QFETCH(std::optional<QString>, app);
        QFETCH(std::optional<UpdateInfo>, server);
        QFETCH(std::optional<QString>, machine);
        QFETCH(std::optional<QString>, environment);
        QFETCH(bool, skipServer);
        QFETCH(QString, dismissedApp);
        QFETCH(std::optional<QString>, dismissedServer);
        QFETCH(std::optional<UpdateNotice>, notice);
        UpdateNotice::Inputs inputs;
        inputs.appVersion = app;
        // The inputs hold a pointer, null for no update, into the fetched optional. That local
        // must therefore live until choose has returned, as it does here.
        inputs.serverUpdate = server ? &*server : nullptr;
        inputs.serverMachine = machine;
        inputs.environmentName = environment;
        inputs.skipServer = skipServer;
        inputs.dismissedApp = dismissedApp;
        inputs.dismissedServer = dismissedServer;
        QCOMPARE(UpdateNotice::choose(inputs), notice);
    }

    // A name is used twice, for what the update is for and for where to install it. Without one,
    // both places get general words, so the sentence never has a gap.
    void theWords_data()
    {
        QTest::addColumn<UpdateNotice>("notice");
        QTest::addColumn<QString>("text");
        using T = UpdateNotice::Target;
        QTest::newRow("app") << UpdateNotice{T::app, std::nullopt, "1.4"} << "Ostrel v1.4 is available";
        QTest::newRow("unnamed server") << UpdateNotice{T::server, std::nullopt, "1.4"}
                                        << "Ostrel v1.4 is available for the server. Update the Ostrel app on its computer.";
        QTest::newRow("named server") << UpdateNotice{T::server, QStringLiteral("Office"), "1.4"}
                                      << "Ostrel v1.4 is available for Office. Update the Ostrel app on Office.";
    }
    void theWords()
    {
        QFETCH(UpdateNotice, notice);
        QFETCH(QString, text);
        QCOMPARE(notice.composeText(), text);
        // The title is the same for every row: it gives the version but not whose update it is.
        // The row's text tells them apart.
        QCOMPARE(notice.composeTitle(), QStringLiteral("Update \u00B7 v1.4"));
    }

    // Pieces 40 ("Update"), 80 (the name), 6 ("·") and 30 (the version), gap 3.
    void theServerLabelGivesWay_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<Placed>>("placed");
        // The pieces and their three gaps take 40 + 80 + 6 + 30 + 9 = 165. The remaining 35 stay
        // free at the right, as the positions start from 0 and nothing is stretched.
        QTest::newRow("wide") << 200.0
                              << QList<Placed>{{true, 0, 40}, {true, 43, 80}, {true, 126, 6}, {true, 135, 30}};
        // Everything but the name needs 40 + 6 + 30 + 9 = 85, which leaves it 120 - 85 = 35. The
        // other pieces keep their full widths.
        QTest::newRow("the name is cut") << 120.0
                                         << QList<Placed>{{true, 0, 40}, {true, 43, 35}, {true, 81, 6}, {true, 90, 30}};
        // 110 - 85 = 25, the least a long name may be cut to while "Update" still stands.
        QTest::newRow("down to 25 points") << 110.0
                                           << QList<Placed>{{true, 0, 40}, {true, 43, 25}, {true, 71, 6}, {true, 80, 30}};
        // One point less would leave the name 24, so "Update" is dropped together with its gap.
        // The rest needs 6 + 30 + 6 = 42, and the name grows back to 109 - 42 = 67. A narrower
        // label can thus show more of the name.
        QTest::newRow("then Update goes") << 109.0
                                          << QList<Placed>{{}, {true, 0, 67}, {true, 70, 6}, {true, 79, 30}};
        // 67 - 42 = 25, again the least. At 66 the name would get 24, so it goes along with the
        // dot, which would have nothing to separate.
        QTest::newRow("name at its least") << 67.0 << QList<Placed>{{}, {true, 0, 25}, {true, 28, 6}, {true, 37, 30}};
        QTest::newRow("the version alone") << 66.0 << QList<Placed>{{}, {}, {}, {true, 0, 30}};
        // The version is the last piece left and is cut to the width given, not hidden.
        QTest::newRow("the version cut") << 20.0 << QList<Placed>{{}, {}, {}, {true, 0, 20}};
    }
    // A hidden piece is compared as a default Placed, so its position and width must be reset as
    // well as its shown flag.
    void theServerLabelGivesWay()
    {
        QFETCH(double, width);
        QFETCH(QList<Placed>, placed);
        QCOMPARE(UpdateLabelLayout::place({40, 80, 6, 30}, width, 3), placed);
    }

    // The least width of a name is 25 or its own width, whichever is smaller. With a name of 10
    // the whole label takes 40 + 10 + 6 + 30 + 9 = 95, so 95 is the narrowest width that keeps
    // "Update".
    void labelEdges()
    {
        // A short name needs only its own width.
        QCOMPARE(UpdateLabelLayout::place({40, 10, 6, 30}, 95, 3).at(0).shown, true);
        // At 94 the name would get 9 of its 10 points. It is not cut below its own short width, so
        // "Update" goes.
        QCOMPARE(UpdateLabelLayout::place({40, 10, 6, 30}, 94, 3).at(0).shown, false);
        // Other than four pieces: nothing shown.
        QCOMPARE(UpdateLabelLayout::place({40, 80, 6}, 500, 3), QList<Placed>(3));
        // The natural width is 156 for the pieces plus 9 for three gaps. The last argument is an
        // upper limit, which leaves 165 alone and brings it down to 100 in the next check.
        QCOMPARE(UpdateLabelLayout::fittingWidth({40, 80, 6, 30}, 3, 1000), 165.0);
        QCOMPARE(UpdateLabelLayout::fittingWidth({40, 80, 6, 30}, 3, 100), 100.0);
        // With no pieces the answer is plain zero. Counting gaps as one less than the pieces would
        // otherwise give -3.
        QCOMPARE(UpdateLabelLayout::fittingWidth({}, 3, 100), 0.0);
    }

    // A computer name wins over the host and is kept exactly as given, outer spaces included. The
    // host stands in only when that name is empty, and it loses a final .local but no other
    // ending.
    void computerName_data()
    {
        QTest::addColumn<QString>("computer");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("name");
        QTest::newRow("computer name") << " Office Mac " << "office.local" << " Office Mac ";
        QTest::newRow("host ending .local") << "" << "office.local" << "office";
        QTest::newRow("other host") << "" << "office.lan" << "office.lan";
    }
    void computerName()
    {
        QFETCH(QString, computer);
        QFETCH(QString, host);
        QFETCH(QString, name);
        QCOMPARE(computerNameFrom(computer, host), name);
    }

    // An item that cannot be used is dropped alone and the rest of the feed is kept, while a
    // document that is not well formed gives no list at all. Choosing then works on build numbers
    // and on the channels the caller accepts.
    void readingTheFeed()
    {
        // 64 filler bytes are enough for an item to be kept, so parsing looks at the form of a
        // signature and does not check it against a package.
        const QByteArray sig = QByteArray(64, 's').toBase64();
        const QByteArray doc = "<rss><channel>"
                               "<item><version>1.5</version><build>5</build><notes>https://n/1.5</notes>"
                               "<package url=\"https://p/1.5.deb\" length=\"10\" signature=\"" + sig + "\"/></item>"
                               "<item><version>1.6</version><build>6</build><channel>beta</channel>"
                               "<package url=\"https://p/1.6.deb\" length=\"10\" signature=\"" + sig + "\"/></item>"
                               "<item><version>1.7</version><build>x</build>"
                               "<package url=\"https://p/1.7.deb\" length=\"10\" signature=\"" + sig + "\"/></item>"
                               "<item><version>1.8</version><build>8</build>"
                               "<package url=\"https://p/1.8.deb\" length=\"10\" signature=\"short\"/></item>"
                               "</channel></rss>";
        const auto items = updatefeed::parse(doc);
        // Stops the test when parsing failed, because the lines below dereference the result.
        QVERIFY(items);
        // Four items go in. 1.7 is dropped for a build that is not a number and 1.8 for its
        // malformed signature, which leaves 1.5 and the beta 1.6.
        QCOMPARE(items->size(), 2);
        QCOMPARE(items->at(0).notesURL, std::optional<QUrl>(QUrl("https://n/1.5")));
        // With no extra channel the beta is passed over although its build 6 is higher. Build 5 is
        // above the 3 given as the current build, so 1.5 is chosen.
        QCOMPARE(updatefeed::choose(*items, {}, 3)->displayVersion, QStringLiteral("1.5"));
        QCOMPARE(updatefeed::choose(*items, {"beta"}, 3)->displayVersion, QStringLiteral("1.6"));
        // Nothing is offered when the current build equals the highest in the feed: 6 is not above
        // 6, and 5 is below it.
        QCOMPARE(updatefeed::choose(*items, {"beta"}, 6), std::nullopt);
        // The tags are never closed, so the XML itself fails. This is told apart from a readable
        // feed without usable items.
        QVERIFY(!updatefeed::parse("<feed><item>"));
    }

    // Plain http is accepted for loopback only, in each of its three spellings and with or without
    // a port. Elsewhere https is required, and an address without a scheme is not completed.
    void allowedAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://feeds.example.com/a.xml" << true;
        QTest::newRow("http loopback") << "http://127.0.0.1:8/a.xml" << true;
        QTest::newRow("http localhost") << "http://localhost/a.xml" << true;
        QTest::newRow("http ::1") << "http://[::1]:8/a.xml" << true;
        QTest::newRow("http elsewhere") << "http://feeds.example.com/a.xml" << false;
        // The address is passed as text, which makes this row possible: QUrl turns a scheme into
        // lower case when it parses, and the capitals would be lost before the check.
        QTest::newRow("capital scheme") << "HTTPS://feeds.example.com/a.xml" << false;
        QTest::newRow("no scheme") << "feeds.example.com/a.xml" << false;
        QTest::newRow("file") << "file:///tmp/a.xml" << false;
    }
    void allowedAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(updatefeed::isAllowedAddress(address), allowed);
    }

    // Only a check the user asked for shows anything; one in the background stays silent even when
    // it fails. A fraction of -1 means that there is no measure of how far the step has come.
    void progressOfACheck_data()
    {
        using Stage = UpdateEngine::Stage;
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<bool>("byUser");
        // The rows wrap their byte counts in qint64 because a plain literal would enter the table
        // as int and not match this column.
        QTest::addColumn<qint64>("downloaded");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("failed");
        const QString failure = QStringLiteral("Ostrel could not reach the update server.");
        QTest::newRow("background download") << Stage::downloading << false << qint64(5) << qint64(10) << false
                                             << QString() << -1.0 << false;
        // The test passes a failure text for this row too, so the empty text shows that it was
        // held back and not merely missing.
        QTest::newRow("background failure") << Stage::failed << false << qint64(0) << qint64(0) << false << QString()
                                            << -1.0 << false;
        QTest::newRow("idle") << Stage::idle << true << qint64(0) << qint64(0) << false << QString() << -1.0 << false;
        QTest::newRow("checking") << Stage::checking << true << qint64(0) << qint64(0) << true
                                  << QStringLiteral("Checking for updates…") << -1.0 << false;
        // A length of 0 means that the size is not known yet. No percentage is given then, which
        // also avoids dividing by zero.
        QTest::newRow("download not started")
            << Stage::downloading << true << qint64(0) << qint64(0) << true
            << QStringLiteral("Downloading the update…") << -1.0 << false;
        // Also zero bytes so far, but the length is known, so a true 0% replaces the missing
        // measure.
        QTest::newRow("download begun") << Stage::downloading << true << qint64(0) << qint64(2000) << true
                                        << QStringLiteral("Downloading the update… 0%") << 0.0 << false;
        QTest::newRow("download half") << Stage::downloading << true << qint64(1000) << qint64(2000) << true
                                       << QStringLiteral("Downloading the update… 50%") << 0.5 << false;
        // 1999 of 2000 is 99.95%, and the text rounds down to 99%. Rounding to the nearest would
        // claim 100% before the last byte is in. The fraction keeps its full value.
        QTest::newRow("one byte short of whole")
            << Stage::downloading << true << qint64(1999) << qint64(2000) << true
            << QStringLiteral("Downloading the update… 99%") << 0.9995 << false;
        // The byte counts are still those of the finished download, yet the fraction returns to
        // -1: they measure the download and say nothing about later steps.
        QTest::newRow("verifying") << Stage::verifying << true << qint64(2000) << qint64(2000) << true
                                   << QStringLiteral("Checking the downloaded update…") << -1.0 << false;
        QTest::newRow("installing") << Stage::installing << true << qint64(2000) << qint64(2000) << true
                                    << QStringLiteral("Opening the package installer…") << -1.0 << false;
        // Once the package has been handed over there is nothing left to follow, so the progress
        // disappears even for the user's own check.
        QTest::newRow("handed off") << Stage::handedOff << true << qint64(2000) << qint64(2000) << false
                                    << QString() << -1.0 << false;
        // The failure text takes the place of any download text, and the half-finished byte counts
        // no longer give a fraction.
        QTest::newRow("failed") << Stage::failed << true << qint64(1000) << qint64(2000) << true << failure << -1.0
                                << true;
    }

    void progressOfACheck()
    {
        QFETCH(UpdateEngine::Stage, stage);
        QFETCH(bool, byUser);
        QFETCH(qint64, downloaded);
        QFETCH(qint64, length);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        QFETCH(double, fraction);
        QFETCH(bool, failed);
        const QString failure = stage == UpdateEngine::Stage::failed
            ? QStringLiteral("Ostrel could not reach the update server.") : QString();
        // Passed for every stage, so wherever the result has no versions it was UpdateProgress::of
        // that left them out.
        const QString versions = QStringLiteral("Ostrel 1.5, replacing 1.4 on this computer (Desk)");
        const UpdateProgress progress = UpdateProgress::of(stage, byUser, downloaded, length, failure, versions);
        QCOMPARE(progress.shown, shown);
        QCOMPARE(progress.text, text);
        QCOMPARE(progress.fraction, fraction);
        QCOMPARE(progress.failed, failed);
        // Which version comes shows while it comes, and not beside a failure.
        const bool coming = stage == UpdateEngine::Stage::downloading || stage == UpdateEngine::Stage::verifying
            || stage == UpdateEngine::Stage::installing;
        // Both conditions are needed. A background download is coming but not shown, and a running
        // check is shown before any version is known to come; both must leave this empty.
        QCOMPARE(progress.versions, shown && coming ? versions : QString());
    }

    // Build numbers appear only when the two versions are the same text, since they alone could
    // then tell the two apart. The comparison is literal, so 1.4.0 and 1.4 count as different and
    // need no builds.
    void versionsSideBySide_data()
    {
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shownUpdate");
        QTest::addColumn<QString>("shownApp");
        QTest::newRow("the same version: builds tell them apart")
            << "1.4" << "1.4" << "Office" << "1.4 (141)" << "1.4 (139) on this computer (Office)";
        QTest::newRow("a newer version") << "1.5" << "1.4" << "Office" << "1.5" << "1.4 on this computer (Office)";
        QTest::newRow("the same only when read loosely")
            << "1.4.0" << "1.4" << "Office" << "1.4.0" << "1.4 on this computer (Office)";
        // The name goes between the brackets untrimmed, so its outer spaces stay visible in the
        // expected text.
        QTest::newRow("a name as the system gives it")
            << "2.0" << "1.9" << " Studio " << "2.0" << "1.9 on this computer ( Studio )";
    }
    void versionsSideBySide()
    {
        QFETCH(QString, update);
        QFETCH(QString, app);
        QFETCH(QString, name);
        QFETCH(QString, shownUpdate);
        QFETCH(QString, shownApp);
        // The builds 141 and 139 are the same for every row, so whether they appear depends on the
        // versions alone.
        const ShownVersions shown = ThisComputerVersionDisplay::formatVersions(update, QStringLiteral("141"), app,
                                                                             QStringLiteral("139"), name);
        QCOMPARE(shown.update, shownUpdate);
        QCOMPARE(shown.app, shownApp);
        // The line is put together from the two finished texts, so builds added to them reach it
        // too. For the first row it reads: Ostrel 1.4 (141), replacing 1.4 (139) on this computer
        // (Office).
        QCOMPARE(ThisComputerVersionDisplay::line(shown),
                 QStringLiteral("Ostrel ") + shownUpdate + QStringLiteral(", replacing ") + shownApp);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestUpdateNotice)
#include "tst_updatenotice.moc"
