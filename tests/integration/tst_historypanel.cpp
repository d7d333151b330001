/*
 * Exercises the version history panel, its row model and the diff view, mostly by scripting a fake
 * HTTP server and watching what the state objects expose. The row model is tested first with
 * commits built by hand. The panel tests then give a HistoryPanelState a store, wait for its load,
 * and swap a route before announcing a newer commit, because the announcement is what sets off the
 * next load. Replies arrive through the event loop, so outcomes are awaited with the QTRY macros.
 * In the panel tests the server and the store rig are declared before the panel, so they outlive
 * it.
 */
#include <memory>

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include "support/FakeServer.h"
#include "support/StoreKit.h"
#include "support/StoreOpsFakes.h"
#include "support/TestMain.h"
#include "window/AppUI.h"
#include "workspace/DiffViewState.h"
#include "workspace/HistoryPanelState.h"
#include "workspace/WorkspaceRules.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

// One commit in the server's JSON shape, used both inside history replies and as the payload of a
// commit event. The subject is built from the hash, so "c1" is titled "Version c1", and the
// restore test relies on that. Every file has status M and a numbered path starting at
// src/file0.ts; a count of 0 gives an empty array.
QJsonObject versionJson(const QString& hash, const QString& author = QStringLiteral("Ada"), int files = 1)
{
    QJsonArray changed;
    for (int i = 0; i < files; ++i)
        changed.append(QJsonObject{{"status", "M"}, {"path", QStringLiteral("src/file%1.ts").arg(i)}});
    return QJsonObject{{"hash", hash},
                       {"author", author},
                       {"date", "2025-01-01T10:00:00Z"},
                       {"subject", QStringLiteral("Version ") + hash},
                       {"files", changed}};
}

// The order of the hashes is kept and becomes the row order, so callers list the newest first: the
// panel treats the first row as the current version. An empty list gives a valid body with no
// commits.
QByteArray historyBody(const QStringList& hashes)
{
    QJsonArray commits;
    for (const QString& hash : hashes)
        commits.append(versionJson(hash));
    return QJsonDocument(QJsonObject{{"commits", commits}}).toJson(QJsonDocument::Compact);
}

// Method, path and compact body as one recorded line. Comparing the whole line proves that the
// restore sends this hash and nothing besides it.
const QString restoreLine = QStringLiteral("POST /api/workspace/restore {\"hash\":\"c1\"}");

// Matches whole lines, so a history request recorded with anything added to it would not be
// counted.
int historyLoads(const FakeServer& server)
{
    return int(requestLines(server).count(QStringLiteral("GET /api/workspace/history")));
}

// Hands the event straight to the store's dispatcher, so a test decides exactly when the store
// hears of a version. The event does not put the commit into the panel's list; that changes only
// when the history load it causes succeeds.
void announce(OstrelStore& store, const QString& hash)
{
    store.dispatcher().handleEvent(serverEvent(QStringLiteral("workspace.commit"), versionJson(hash)));
}

// The hashes from top to bottom, so one comparison checks both which versions are listed and their
// order.
QStringList shownHashes(const HistoryPanelState& panel)
{
    QStringList out;
    for (const Commit& commit : panel.versions()->commits())
        out.append(commit.hash);
    return out;
}

} // namespace

class TestHistoryPanel : public QObject {
    Q_OBJECT

private slots:
    // Only the exact letters A, D and R have words of their own. The match covers the whole status
    // and its case, so "R100" and "a" fall back to "Changed", as does an empty status.
    void changeWords_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("word");
        QTest::newRow("added") << "A" << "Added";
        QTest::newRow("removed") << "D" << "Removed";
        QTest::newRow("renamed") << "R" << "Renamed";
        QTest::newRow("modified") << "M" << "Changed";
        QTest::newRow("a rename with a score") << "R100" << "Changed";
        QTest::newRow("lower case") << "a" << "Changed";
        QTest::newRow("empty") << "" << "Changed";
    }
    void changeWords()
    {
        QFETCH(QString, status);
        // QTEST compares with the current row's column of that name, which is why the expected
        // word is not fetched above.
        QTEST(HistoryVersions::statusLabel(status), "word");
    }

    // At most twelve paths are listed and the rest are only counted: 13 files give 12 lines and 13
    // - 12 = 1 more, 40 give 12 and 28 more. With exactly twelve there is no remainder, so the
    // extra text stays empty.
    void fileLists_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("more");
        QTest::newRow("none") << 0 << 0 << "";
        QTest::newRow("twelve") << 12 << 12 << "";
        QTest::newRow("thirteen") << 13 << 12 << "and 1 more";
        QTest::newRow("forty") << 40 << 12 << "and 28 more";
    }
    void fileLists()
    {
        QFETCH(int, files);
        // Parsed from JSON instead of filled in by hand, so the file list takes the same route as
        // one from a server reply.
        Commit commit = *Commit::fromJson(versionJson(QStringLiteral("c1"), QStringLiteral("Ada"), files));
        HistoryVersions versions;
        versions.setCommits({commit});
        const QModelIndex row = versions.index(0);
        QTEST(int(versions.data(row, HistoryVersions::FilesRole).toList().size()), "lines");
        QTEST(versions.data(row, HistoryVersions::MoreFilesRole).toString(), "more");
    }

    // The first version is the current one; colours follow the first agent of the author's name.
    void rowsOfVersions()
    {
        HistoryVersions versions;
        // Attached before any rows exist, so it checks the model's signals and indexes during
        // every later change and fails the test if they disagree.
        QAbstractItemModelTester tester(&versions);
        // Thirty seconds after the date in versionJson, which is what makes both bylines read
        // "Just now". Without a fixed time the text would depend on when the test runs.
        versions.setNow(QDateTime::fromString(QStringLiteral("2025-01-01T10:00:30Z"), Qt::ISODate));
        Agent first;
        first.name = QStringLiteral("Ada");
        first.color = QStringLiteral("#ff0000");
        // Both agents are called Ada and differ only in colour. The top row is expected to be red,
        // so the first match must win.
        Agent second = first;
        second.color = QStringLiteral("00ff00");
        versions.setAgents({first, second});
        versions.setCommits({*Commit::fromJson(versionJson(QStringLiteral("c2"))),
                             *Commit::fromJson(versionJson(QStringLiteral("c1"), QStringLiteral("Grace")))});
        const QModelIndex top = versions.index(0);
        const QModelIndex older = versions.index(1);
        // Only row 0 gets the "Current" part. It follows from the position in the list, as nothing
        // in the commit's JSON marks it.
        QCOMPARE(versions.data(top, HistoryVersions::BylineRole).toString(), QStringLiteral("Ada · Just now · Current"));
        QCOMPARE(versions.data(older, HistoryVersions::BylineRole).toString(), QStringLiteral("Grace · Just now"));
        QVERIFY(versions.data(top, HistoryVersions::CurrentRole).toBool());
        QVERIFY(!versions.data(older, HistoryVersions::CurrentRole).toBool());
        QCOMPARE(versions.data(top, HistoryVersions::ColorRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(versions.data(top, HistoryVersions::ColorKnownRole).toBool());
        // No agent is called Grace yet, so this row has no known colour. The second half of the
        // test changes that.
        QVERIFY(!versions.data(older, HistoryVersions::ColorKnownRole).toBool());

        // Created after the first fill, so it counts only the signals of the setAgents call below.
        // New agents must repaint the existing rows with a single dataChanged; the commits are not
        // set again.
        QSignalSpy repainted(&versions, &QAbstractItemModel::dataChanged);
        Agent grace = first;
        grace.name = QStringLiteral("Grace");
        versions.setAgents({grace});
        QCOMPARE(repainted.count(), 1);
        QVERIFY(versions.data(older, HistoryVersions::ColorKnownRole).toBool());
    }

    // These texts come from static functions, so neither a panel nor a store is needed. The action
    // text puts curly quotes around the version's title.
    void panelTexts()
    {
        QCOMPARE(HistoryPanelState::restoreButtonText(false), QStringLiteral("Restore this version"));
        QCOMPARE(HistoryPanelState::restoreButtonText(true), QStringLiteral("Restoring…"));
        QCOMPARE(HistoryPanelState::restoreActionText(QStringLiteral("Board")), QStringLiteral("Restore “Board”"));
        QCOMPARE(HistoryPanelState::toggleHint(false), QStringLiteral("Shows what changed"));
        QCOMPARE(HistoryPanelState::toggleHint(true), QStringLiteral("Hides what changed"));
    }

    // Once on screen, again for each newer version the store hears of, not for the same one.
    void loadsKeyedByTheLatestVersion()
    {
        FakeServer server;
        server.route("GET", "/api/workspace/history", FakeReply::json(200, historyBody({"c2", "c1"})));
        StoreRig rig(server.url());
        // Announced before the panel gets its store, so the latest version is already c2 when the
        // panel first loads. That is why exactly one request is expected below.
        announce(*rig.store, QStringLiteral("c2"));
        HistoryPanelState panel;
        panel.setStore(rig.store.get());
        QTRY_VERIFY(panel.loaded());
        QCOMPARE(shownHashes(panel), (QStringList{"c2", "c1"}));
        QCOMPARE(historyLoads(server), 1);

        // The new reply must be in place before the announcement; the other way round the reload
        // could still receive the list of two.
        server.route("GET", "/api/workspace/history", FakeReply::json(200, historyBody({"c3", "c2", "c1"})));
        announce(*rig.store, QStringLiteral("c3"));
        QTRY_COMPARE(shownHashes(panel).size(), 3);
        announce(*rig.store, QStringLiteral("c3"));
        // A request that must not happen cannot be waited for, so the barrier comes first and the
        // count after it. Two loads are right: one for c2 and one for the first c3.
        QVERIFY(server.barrier());
        QCOMPARE(historyLoads(server), 2);
    }

    // A failed load shows its sentence above the list it keeps; the next success clears it.
    void failedLoadsKeepTheList()
    {
        FakeServer server;
        server.route("GET", "/api/workspace/history", FakeReply::json(200, historyBody({"c1"})));
        StoreRig rig(server.url());
        HistoryPanelState panel;
        panel.setStore(rig.store.get());
        QTRY_VERIFY(panel.loaded());

        // The panel shows the text of the body's error member, not a sentence made from the status
        // 500.
        server.route("GET", "/api/workspace/history", FakeReply::json(500, R"({"error":"History is unreadable."})"));
        announce(*rig.store, QStringLiteral("c2"));
        QTRY_COMPARE(panel.error(), QStringLiteral("History is unreadable."));
        // The announced c2 is missing here because its load failed; the event alone adds no row.
        QCOMPARE(shownHashes(panel), QStringList{"c1"});

        // This reply holds c3 alone, so the check below also shows that a successful load replaces
        // the old list and does not append to it.
        server.route("GET", "/api/workspace/history", FakeReply::json(200, historyBody({"c3"})));
        announce(*rig.store, QStringLiteral("c3"));
        QTRY_COMPARE(shownHashes(panel), QStringList{"c3"});
        QCOMPARE(panel.error(), QString());
    }

    // An empty history counts as a successful load: loaded is true, with no rows and no error. A
    // store without a connection reports a sentence and stays not loaded, so the two cases can be
    // told apart.
    void emptyAndUnconnected()
    {
        FakeServer server;
        server.route("GET", "/api/workspace/history", FakeReply::json(200, historyBody({})));
        StoreRig rig(server.url());
        HistoryPanelState panel;
        panel.setStore(rig.store.get());
        QTRY_VERIFY(panel.loaded());
        QCOMPARE(panel.versions()->rowCount(), 0);
        QCOMPARE(panel.error(), QString());

        // A rig without an address stands for an app that has no server.
        StoreRig offline(std::nullopt);
        HistoryPanelState alone;
        alone.setStore(offline.store.get());
        QTRY_COMPARE(alone.error(), QStringLiteral("Ostrel is not connected."));
        QVERIFY(!alone.loaded());
    }

    // A version asked for before the list holds it opens once a load brings it.
    void revealWaitsForItsVersion()
    {
        FakeServer server;
        server.route("GET", "/api/workspace/history", FakeReply::json(200, historyBody({"c2", "c1"})));
        StoreRig rig(server.url());
        AppUI ui;
        HistoryPanelState panel;
        // Connected before the store is set, so no scroll request can be missed.
        QSignalSpy scrolled(&panel, &HistoryPanelState::scrollToRow);
        panel.setUi(&ui);
        panel.setStore(rig.store.get());
        QTRY_VERIFY(panel.loaded());

        // The list already holds c1, so the request is met within this call and the checks need no
        // waiting. In the order c2, c1 it is row 1, the number the scroll signal carries.
        ui.setFocusCommit(QStringLiteral("c1"));
        QCOMPARE(panel.openHash(), QStringLiteral("c1"));
        QCOMPARE(scrolled.count(), 1);
        QCOMPARE(scrolled.last().at(0).toInt(), 1);
        // Clearing the focus marks the request as done; otherwise a later load could open the same
        // version again.
        QCOMPARE(ui.focusCommit(), QString());

        // c3 is not listed yet, so the request stays in the AppUI and the row that is open stays
        // open.
        ui.setFocusCommit(QStringLiteral("c3"));
        QCOMPARE(ui.focusCommit(), QStringLiteral("c3"));
        QCOMPARE(panel.openHash(), QStringLiteral("c1"));
        server.route("GET", "/api/workspace/history", FakeReply::json(200, historyBody({"c3", "c2", "c1"})));
        announce(*rig.store, QStringLiteral("c3"));
        // The announced load brings c3 as row 0, and only then does the waiting request open it,
        // scroll to it and get cleared.
        QTRY_COMPARE(panel.openHash(), QStringLiteral("c3"));
        QCOMPARE(scrolled.last().at(0).toInt(), 0);
        QCOMPARE(ui.focusCommit(), QString());

        // One row open at a time; its header closes it.
        panel.toggle(QStringLiteral("c2"));
        QCOMPARE(panel.openHash(), QStringLiteral("c2"));
        panel.toggle(QStringLiteral("c2"));
        QCOMPARE(panel.openHash(), QString());
    }

    // Follows a restore from question to result. The two flags are separate: restoring() is true
    // while the question is open, busy() from the confirmation until the work is done.
    void restoreReloadsTheWorkspace()
    {
        FakeServer server;
        server.route("GET", "/api/workspace/history", FakeReply::json(200, historyBody({"c2", "c1"})));
        // The delay keeps the restore under way while the busy checks below run.
        server.route("POST", "/api/workspace/restore", FakeReply::json(200, "{}").withDelay(50ms));
        StoreRig rig(server.url());
        AppUI ui;
        QSignalSpy reloads(&ui, &AppUI::reloadRequested);
        HistoryPanelState panel;
        panel.setUi(&ui);
        panel.setStore(rig.store.get());
        QTRY_VERIFY(panel.loaded());

        // Takes a row, not a hash. Row 1 of c2, c1 is c1, so the question names "Version c1" and
        // the request must carry that hash.
        panel.askRestore(1);
        QVERIFY(panel.restoring());
        QCOMPARE(panel.restoreAction(), QStringLiteral("Restore “Version c1”"));
        // Set before confirming, because a successful restore loads the history again by itself;
        // no commit is announced in this test.
        server.route("GET", "/api/workspace/history", FakeReply::json(200, historyBody({"c3", "c2", "c1"})));
        panel.confirmRestore();
        QVERIFY(!panel.restoring());
        QVERIFY(panel.busy());
        QCOMPARE(panel.restoreButtonText(), QStringLiteral("Restoring…"));
        // The list is compared right after this without waiting, so busy must not end before the
        // new history has arrived.
        QTRY_VERIFY(!panel.busy());
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(shownHashes(panel).size(), 3);
        QVERIFY(requestLines(server).contains(restoreLine));
    }

    // A refused restore shows the server's sentence and leaves everything else alone: no reload of
    // the window, the same rows, and no second history request.
    void aFailedRestoreChangesNothing()
    {
        FakeServer server;
        server.route("GET", "/api/workspace/history", FakeReply::json(200, historyBody({"c2", "c1"})));
        server.route("POST", "/api/workspace/restore", FakeReply::json(409, R"({"error":"That version is gone."})"));
        StoreRig rig(server.url());
        AppUI ui;
        QSignalSpy reloads(&ui, &AppUI::reloadRequested);
        HistoryPanelState panel;
        panel.setUi(&ui);
        panel.setStore(rig.store.get());
        QTRY_VERIFY(panel.loaded());
        panel.askRestore(1);
        panel.confirmRestore();
        QTRY_VERIFY(!panel.busy());
        QCOMPARE(panel.error(), QStringLiteral("That version is gone."));
        QCOMPARE(reloads.count(), 0);
        QCOMPARE(shownHashes(panel), (QStringList{"c2", "c1"}));
        QCOMPARE(historyLoads(server), 1);
    }

    // The panel closes while its restore runs: the window still reloads.
    void aClosedPanelStillReloads()
    {
        FakeServer server;
        server.route("GET", "/api/workspace/history", FakeReply::json(200, historyBody({"c2", "c1"})));
        // The delay leaves time to destroy the panel after the server has the request and before
        // it answers.
        server.route("POST", "/api/workspace/restore", FakeReply::json(200, "{}").withDelay(100ms));
        StoreRig rig(server.url());
        AppUI ui;
        QSignalSpy reloads(&ui, &AppUI::reloadRequested);
        // Held by pointer so that the test can destroy it halfway; the AppUI and the store live
        // on.
        auto panel = std::make_unique<HistoryPanelState>();
        panel->setUi(&ui);
        panel->setStore(rig.store.get());
        QTRY_VERIFY(panel->loaded());
        panel->askRestore(1);
        panel->confirmRestore();
        // Waiting for the recorded request makes sure the restore has really been sent. Destroying
        // the panel earlier might stop it before it left.
        QTRY_COMPARE(requestLines(server).count(restoreLine), 1);
        panel.reset();
        // The signal comes from the AppUI, so finishing a restore must not depend on the panel
        // still being there.
        QTRY_COMPARE(reloads.count(), 1);
        QVERIFY(server.barrier());
        // Still only the first load: with the panel gone, nothing fetches the list again.
        QCOMPARE(historyLoads(server), 1);
    }

    // ---- the diff ---------------------------------------------------------------------

    void lineKinds_data()
    {
        QTest::addColumn<QString>("line");
        // Kinds are kept as int in this table, the same form in which the colour functions take
        // them.
        QTest::addColumn<int>("kind");
        using Kind = DiffLines::Kind;
        // The longer markers must be tested before the single signs, or "+++ b/index.html" would
        // count as an added line. Two plus signs are not enough for a header, so "++x" is an added
        // line that starts with a plus.
        QTest::newRow("new path") << "+++ b/index.html" << int(Kind::fileHeader);
        QTest::newRow("old path") << "--- a/index.html" << int(Kind::fileHeader);
        QTest::newRow("diff line") << "diff --git a/x b/x" << int(Kind::fileHeader);
        // The word alone is not a header, and neither is a single at sign a hunk. Whatever matches
        // no rule, the empty line included, is context.
        QTest::newRow("the bare word") << "diff" << int(Kind::context);
        QTest::newRow("added") << "+<p>Hi</p>" << int(Kind::added);
        QTest::newRow("added plus signs") << "++x" << int(Kind::added);
        QTest::newRow("removed") << "-old" << int(Kind::removed);
        QTest::newRow("hunk") << "@@ -1,3 +1,4 @@" << int(Kind::hunk);
        QTest::newRow("one at sign") << "@ note" << int(Kind::context);
        QTest::newRow("context") << " unchanged" << int(Kind::context);
        QTest::newRow("no newline") << "\\ No newline at end of file" << int(Kind::context);
        QTest::newRow("index") << "index 83db48f..bf269f4 100644" << int(Kind::context);
        QTest::newRow("empty") << "" << int(Kind::context);
    }
    void lineKinds()
    {
        QFETCH(QString, line);
        QFETCH(int, kind);
        QCOMPARE(int(DiffLines::kind(line)), kind);
    }

    // File headers, added and removed lines have a background of their own; for hunks and context
    // only an alpha of 0 is required, so the sheet shows through.
    void lineColours()
    {
        Palette palette;
        using Kind = DiffLines::Kind;
        QCOMPARE(DiffLines::lineColor(int(Kind::fileHeader), palette), palette.ink);
        QCOMPARE(DiffLines::lineBackground(int(Kind::fileHeader), palette), palette.hover);
        QCOMPARE(DiffLines::lineColor(int(Kind::added), palette), palette.ok);
        // The added background is the accent wash at 60 percent of its own alpha. Both sides are
        // computed as floats, so the comparison does not suffer from rounding to 8 bits.
        QCOMPARE(DiffLines::lineBackground(int(Kind::added), palette).alphaF(), palette.accentWash.alphaF() * 0.6f);
        QCOMPARE(DiffLines::lineColor(int(Kind::removed), palette), palette.danger);
        // rgb() leaves the alpha out, so this fixes the hue of the removed background but not its
        // strength.
        QCOMPARE(DiffLines::lineBackground(int(Kind::removed), palette).rgb(), palette.dangerWash.rgb());
        QCOMPARE(DiffLines::lineColor(int(Kind::hunk), palette), palette.faint);
        QCOMPARE(DiffLines::lineBackground(int(Kind::hunk), palette).alpha(), 0);
        QCOMPARE(DiffLines::lineColor(int(Kind::context), palette), palette.muted);
        QCOMPARE(DiffLines::lineBackground(int(Kind::context), palette).alpha(), 0);
    }

    // Only the line feed separates lines. A final one therefore yields an empty last line, and an
    // empty text is one empty line, not none.
    void lineSplits_data()
    {
        QTest::addColumn<QString>("diff");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty text") << "" << QStringList{""};
        QTest::newRow("ends with a line feed") << "a\nb\n" << QStringList{"a", "b", ""};
        QTest::newRow("carriage returns stay") << "a\r\nb" << QStringList{"a\r", "b"};
    }
    void lineSplits()
    {
        QFETCH(QString, diff);
        QTEST(DiffLines::split(diff), "lines");
        // An empty line is displayed as a single space, although split() keeps it empty.
        QCOMPARE(DiffLines::shown(QString()), QStringLiteral(" "));
    }

    // The sheet is the window less 40 in each direction, held between 640 x 480 and 760 x 640. A
    // window of 740 x 600 gives 700 x 560; one of 500 x 400 would give 460 x 360 and gets the
    // minimum, which is larger than the window.
    void sheetSizes_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QSizeF>("sheet");
        QTest::newRow("large window") << QSizeF(1400, 900) << QSizeF(760, 640);
        QTest::newRow("medium window") << QSizeF(740, 600) << QSizeF(700, 560);
        QTest::newRow("small window keeps the least") << QSizeF(500, 400) << QSizeF(640, 480);
    }
    void sheetSizes()
    {
        QFETCH(QSizeF, window);
        QTEST(WorkspaceRules::diffSheetSize(window), "sheet");
    }

    // The hash goes into the path as one segment.
    void diffLoadsOnce()
    {
        FakeServer server;
        // The slash must arrive as %2F and the question mark as %3F. Left as they are, the first
        // would start another path segment and the second a query.
        server.route("GET", "/api/workspace/versions/a%2Fb%3Fc", FakeReply::json(200, R"({"diff":"+++ b/x\n+y\n"})"));
        StoreRig rig(server.url());
        DiffViewState diff;
        QAbstractItemModelTester tester(diff.lines());
        diff.setStore(rig.store.get());
        diff.setHash(QStringLiteral("a/b?c"));
        diff.load();
        // The second call comes while the first request is still running and must not send
        // another; the count below expects one.
        diff.load();
        QTRY_VERIFY(diff.loaded());
        QCOMPARE(diff.lines()->lines(), (QStringList{"+++ b/x", "+y", ""}));
        // lines() keeps the empty last line as it is, while the text role turns it into a space
        // for display.
        QCOMPARE(diff.lines()->data(diff.lines()->index(2), DiffLines::TextRole).toString(), QStringLiteral(" "));
        QVERIFY(server.barrier());
        QCOMPARE(requestLines(server).count(QStringLiteral("GET /api/workspace/versions/a%2Fb%3Fc")), 1);

        // No route is set for this hash, so the load fails. The error is filled, loaded stays
        // false and the model has no rows.
        DiffViewState failing;
        failing.setStore(rig.store.get());
        failing.setHash(QStringLiteral("gone"));
        failing.load();
        QTRY_VERIFY(!failing.error().isEmpty());
        QVERIFY(!failing.loaded());
        QCOMPARE(failing.lines()->rowCount(), 0);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestHistoryPanel)
#include "tst_historypanel.moc"
