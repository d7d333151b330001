/*
 * Checks how an embedded workspace page is steered: which addresses may load or go to an outside
 * opener, how loads fail and time out, how dialogs, bridge messages and stored entries are
 * answered. Most canvas tests build a CanvasRig, which joins a real WorkspaceCanvas to a fake view
 * and a fake scheduler. The tests play the engine by calling the canvas's event methods
 * themselves, then read the effects from the view's recorded calls, address and scripts. Time on
 * the canvas side moves when a test calls advance() on the scheduler. The policy, rule and bridge
 * tests need no rig and call those classes directly.
 */
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "support/AwaitTask.h"
#include "support/FakeScheduler.h"
#include "support/TestMain.h"
#include "workspace/LiveCanvas.h"
#include "workspace/WorkspaceBridge.h"
#include "workspace/WorkspaceCanvas.h"
#include "workspace/WorkspaceLooks.h"
#include "workspace/WorkspacePolicy.h"
#include "workspace/WorkspaceRules.h"
#include "model/WorkspaceRecords.h"
#include "store/OstrelStore.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;
using Navigation = WorkspacePolicy::Navigation;
using Decision = WorkspacePolicy::Decision;

// Stands in for the web view's page: what the canvas reads and asks of it.
class FakeWebView : public WorkspacePage {
    Q_OBJECT

public:
    // One recorded runScript() call. The page's answer is simulated by calling done, at once,
    // late, twice or not at all, which is how the storage tests reach each case.
    struct Script {
        QString source;
        int world = 0;
        std::function<void(const QVariant&)> done;
    };
    // Written by load() and also set directly by CanvasRig, so url() reports whichever came last.
    QUrl address;
    bool busy = false;
    // Log of reloads and stops. load() leaves no entry here, so comparing the whole list proves
    // that no extra reload or stop happened but says nothing about plain loads.
    QStringList calls;
    QList<Script> scripts; // the page answers only when the test says so

    // The interface asks for a mutable QObject from a const method, hence the const_cast. The fake
    // is its own view object.
    QObject* view() const override { return const_cast<FakeWebView*>(this); }
    QUrl url() const override { return address; }
    bool loading() const override { return busy; }
    // Stores the address and reports nothing back. No started, progress or finished event follows,
    // so a test that needs one must call loadingChanged() or progressChanged() on the canvas.
    void load(const QUrl& url) override { address = url; }
    void reload(bool bypassCache) override
    {
        calls.append(bypassCache ? QStringLiteral("reload bypassing cache") : QStringLiteral("reload"));
    }
    void stop() override { calls.append(QStringLiteral("stop")); }
    WorkspacePagePlace place() const override { return {QSizeF(900, 700), {}, {}}; }
    void runScript(const QString& script, int world, std::function<void(const QVariant&)> done) override
    {
        scripts.append({script, world, std::move(done)});
    }
};

namespace {

const QUrl kWorkspacePage(QStringLiteral("http://127.0.0.1:8801/"));

using KeptEntries = QMap<QString, QString>;

using PageLoad = WorkspaceCanvas::LoadStatus;
using PageErrorDomain = WorkspaceLoadFailure::Domain;
constexpr PageLoad loadStarted = PageLoad::started;
constexpr PageLoad loadSucceeded = PageLoad::succeeded;
constexpr PageLoad loadFailed = PageLoad::failed;
constexpr PageErrorDomain noDomain = PageErrorDomain::none;
constexpr PageErrorDomain internalDomain = PageErrorDomain::internal;
constexpr PageErrorDomain connectionDomain = PageErrorDomain::connection;
constexpr PageErrorDomain httpStatusDomain = PageErrorDomain::httpStatus;

// A canvas with a fake web view in a window, showing kWorkspacePage.
struct CanvasRig {
    // Must stay declared before canvas, which is constructed from it. Members are destroyed in
    // reverse order, so the scheduler also outlives the canvas.
    FakeScheduler scheduler;
    WorkspaceCanvas canvas{scheduler};
    FakeWebView* view = new FakeWebView;
    // A plain QObject is enough as a host, since attach() and update() are given just its pointer
    // to tell hosts apart.
    QObject host;
    QList<QUrl> opened;

    // Brings the canvas to the state the tests start from: view adopted, host attached, in a
    // window, page requested with reload count 0. That update() makes the first load request, so
    // loadRequests() is already 1 when a test begins. The opener captures this, so the rig has to
    // stay at one address.
    CanvasRig()
    {
        canvas.setOpener([this](const QUrl& url) { opened.append(url); });
        canvas.adopt(view);
        canvas.attach(&host);
        canvas.setInWindow(true);
        canvas.update(&host, kWorkspacePage, 0);
        view->address = kWorkspacePage;
    }
};

QVariantMap bridgeFacts(bool main, const QString& url)
{
    return {{QStringLiteral("isMainFrame"), main},
            {QStringLiteral("origin"), QUrl(url).adjusted(QUrl::RemovePath).toString()},
            {QStringLiteral("url"), url}};
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named x_data supplies the rows for x, which
// then runs once per row. The class has no fields, so no state passes from one test to the next.
class TestWorkspacePage : public QObject {
    Q_OBJECT

private slots:
    // In these rows an address is sent outside just for a clicked link in the main frame. Script
    // navigations, forms and redirects to the same foreign host stay allowed. Enum values travel
    // as int and are cast back in navigation().
    void navigation_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<int>("decision");
        const int link = int(Navigation::linkClicked);
        QTest::newRow("link to another host") << "https://example.org/a" << link << true << int(Decision::openOutside);
        QTest::newRow("mail link") << "mailto:ada@example.org" << link << true << int(Decision::openOutside);
        QTest::newRow("link at home") << "http://127.0.0.1:8801/notes" << link << true << int(Decision::allow);
        // Host and scheme match the shown page and the port does not, which is enough to send the
        // link outside.
        QTest::newRow("link to another port") << "http://127.0.0.1:8802/" << link << true << int(Decision::openOutside);
        QTest::newRow("link over https to the same host")
            << "https://127.0.0.1:8801/" << link << true << int(Decision::openOutside);
        // The engine would hand these to the desktop.
        QTest::newRow("own scheme") << "ostrel-page:open" << link << true << int(Decision::cancel);
        // The same kind of address opens outside when clicked in the main frame. In an iframe it
        // is cancelled, so embedded content cannot start a mail program through a link.
        QTest::newRow("mail link in an iframe") << "mailto:a@example.org" << link << false << int(Decision::cancel);
        QTest::newRow("data") << "data:text/html,hi" << link << true << int(Decision::allow);
        // An iframe may move to another site within itself. This is the first row's kind of link
        // with mainFrame false, and the decision changes from openOutside to allow.
        QTest::newRow("link in an iframe") << "https://example.org/" << link << false << int(Decision::allow);
        QTest::newRow("script navigation") << "https://example.org/" << int(Navigation::other) << true
                                           << int(Decision::allow);
        QTest::newRow("form") << "https://example.org/" << int(Navigation::formSubmitted) << true
                              << int(Decision::allow);
        QTest::newRow("redirect") << "https://example.org/" << int(Navigation::redirect) << true
                                  << int(Decision::allow);
        QTest::newRow("no address") << "" << link << true << int(Decision::cancel);
    }
    void navigation()
    {
        QFETCH(QString, url);
        QFETCH(int, type);
        QFETCH(bool, mainFrame);
        QFETCH(int, decision);
        QCOMPARE(int(WorkspacePolicy::navigation(QUrl(url), Navigation(type), mainFrame, kWorkspacePage)), decision);
    }

    // Scheme, host and port must all agree for an address to belong to the workspace, while path
    // and query are ignored: "/x?y" still matches "/".
    void origins_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("same");
        QTest::newRow("same") << "http://127.0.0.1:8801/" << "http://127.0.0.1:8801/x?y" << true;
        // QUrl reports port -1 when none is written and 80 when it is, even though both reach the
        // same server. The expected result is false, so ports are compared as written, without
        // filling in the scheme's default.
        QTest::newRow("default port written out") << "http://ws.local/" << "http://ws.local:80/" << false;
        QTest::newRow("neither has a port") << "http://ws.local/" << "http://ws.local/a" << true;
        QTest::newRow("other scheme") << "http://ws.local/" << "https://ws.local/" << false;
        QTest::newRow("other host") << "http://127.0.0.1:8801/" << "http://localhost:8801/" << false;
    }
    void origins()
    {
        QFETCH(QString, shown);
        QFETCH(QString, url);
        QFETCH(bool, same);
        QCOMPARE(WorkspacePolicy::isWorkspace(QUrl(url), QUrl(shown)), same);
        // Without a shown page no address belongs to the workspace, including those in the rows
        // that expect a match.
        QVERIFY(!WorkspacePolicy::isWorkspace(QUrl(url), std::nullopt));
    }

    // Two conditions must both hold before a new window's address goes outside: the user caused
    // it, and the scheme is acceptable. In these rows https and mailto pass the second test, ftp
    // and about do not.
    void newWindows_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("user");
        QTest::addColumn<bool>("outside");
        QTest::newRow("clicked link") << "https://example.org/" << true << true;
        QTest::newRow("clicked mail link") << "mailto:a@example.org" << true << true;
        QTest::newRow("script's own") << "https://example.org/" << false << false;
        QTest::newRow("clicked, other scheme") << "ftp://example.org/" << true << false;
        QTest::newRow("clicked, blank") << "about:blank" << true << false;
    }
    void newWindows()
    {
        QFETCH(QString, url);
        QFETCH(bool, user);
        QFETCH(bool, outside);
        QCOMPARE(WorkspacePolicy::opensOutside(QUrl(url), user), outside);
    }

    void paneRules()
    {
        // Wraps an address the way pageUrl() expects it, as a WorkspaceInfo inside a QVariant. An
        // empty QVariant, tested below, stands for having no info and also yields an empty QUrl.
        const auto info = [](const QString& url) { return QVariant::fromValue(WorkspaceInfo{url, {}, {}}); };
        QCOMPARE(WorkspaceRules::pageUrl(info("http://127.0.0.1:8801")), QUrl("http://127.0.0.1:8801"));
        QCOMPARE(WorkspaceRules::pageUrl(info("")), QUrl());
        QCOMPARE(WorkspaceRules::pageUrl(info("not an address")), QUrl());
        QCOMPARE(WorkspaceRules::pageUrl(QVariant()), QUrl());
        // Test programs name no fixture server: nothing is let through.
        QVERIFY(!WorkspaceRules::pageAllowed(QUrl("http://127.0.0.1:8801")));

        using Status = OstrelStore::Status;
        // The arguments are the status before and the status now. Arriving at ready from offline
        // or connecting counts as reconnecting; staying ready or leaving it does not.
        QVERIFY(WorkspaceCanvas::reconnected(int(Status::offline), int(Status::ready)));
        QVERIFY(WorkspaceCanvas::reconnected(int(Status::connecting), int(Status::ready)));
        QVERIFY(!WorkspaceCanvas::reconnected(int(Status::ready), int(Status::ready)));
        QVERIFY(!WorkspaceCanvas::reconnected(int(Status::ready), int(Status::offline)));

        // The rule changes between 600 and 601 in the first argument. At 600 the full 600 comes
        // back, at 601 the result drops to 380, and with 900 and 300 the second argument caps it
        // at 300.
        QCOMPARE(WorkspaceRules::narrowPanelWidth(600, 600), 600.0);
        QCOMPARE(WorkspaceRules::narrowPanelWidth(601, 601), 380.0);
        QCOMPARE(WorkspaceRules::narrowPanelWidth(900, 300), 300.0);
    }

    // allowsNavigation() does more than answer: when it refuses the foreign link it also passes
    // the address to the opener. The link at home is allowed and leaves no trace there, and the
    // window requested without a user action is dropped. That is why opened holds exactly the
    // first and the last address.
    void outsideLinksGoToTheOpener()
    {
        CanvasRig rig;
        QVERIFY(!rig.canvas.allowsNavigation(QUrl("https://example.org/"), Navigation::linkClicked, true));
        QVERIFY(rig.canvas.allowsNavigation(QUrl("http://127.0.0.1:8801/b"), Navigation::linkClicked, true));
        rig.canvas.newWindowRequested(QUrl("https://example.org/w"), false);
        rig.canvas.newWindowRequested(QUrl("https://example.org/u"), true);
        QCOMPARE(rig.opened, (QList<QUrl>{QUrl("https://example.org/"), QUrl("https://example.org/u")}));
    }

    // Host views come and go; only a new address or a higher count loads.
    void hostsLoadOnlyWhatChanged()
    {
        CanvasRig rig;
        // This one request came from update() in the rig's constructor.
        QCOMPARE(rig.canvas.loadRequests(), 1);
        QObject second;
        // Attaching makes the second host the current one. Its update() repeats the known address
        // and count, so the page stays as it is instead of loading again.
        rig.canvas.attach(&second);
        rig.canvas.update(&second, kWorkspacePage, 0);
        QCOMPARE(rig.canvas.loadRequests(), 1);
        rig.canvas.update(&rig.host, kWorkspacePage, 1); // an older host has no say
        QCOMPARE(rig.canvas.loadRequests(), 1);
        // The same values the older host just sent, now from the current host, take effect. The
        // address is unchanged and the count rose from 0 to 1, so the page is reloaded past the
        // cache instead of being loaded anew.
        rig.canvas.update(&second, kWorkspacePage, 1);
        QCOMPARE(rig.view->calls, QStringList{"reload bypassing cache"});
        // Repeating count 1 does nothing; the next line keeps the count and changes the address,
        // which loads. The total of 3 is the rig's first load, the reload and this new address.
        rig.canvas.update(&second, kWorkspacePage, 1);
        rig.canvas.update(&second, QUrl("http://127.0.0.1:8801/other"), 1);
        QCOMPARE(rig.canvas.loadRequests(), 3);
        QCOMPARE(rig.view->address, QUrl("http://127.0.0.1:8801/other"));
    }

    // The outcome depends on the error's domain, its code and whether the page had already been
    // committed. Connection errors fail and schedule a retry, before or after the commit. An error
    // status is not a failure of the load, as the server did answer.
    void loadReports_data()
    {
        QTest::addColumn<bool>("committed");
        QTest::addColumn<int>("domain");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("retryPending");
        QTest::newRow("refused") << false << int(connectionDomain) << -102 << true << false << true;
        // An aborted load is not reported as failed and the loader goes on counting as loading, so
        // an abort alone never shows an error.
        QTest::newRow("aborted") << false << int(internalDomain) << -3 << false << true << false;
        QTest::newRow("error status") << false << int(httpStatusDomain) << 500 << false << false << false;
        // Fails without a retry, unlike the connection rows. The next row has the same domain and
        // code but comes after the commit, and there the error is ignored because a page is
        // already in place.
        QTest::newRow("blocked") << false << int(internalDomain) << -20 << true << false << false;
        QTest::newRow("blocked after the commit") << true << int(internalDomain) << -20 << false << false << false;
        QTest::newRow("reset after the commit") << true << int(connectionDomain) << -101 << true << false << true;
    }
    void loadReports()
    {
        QFETCH(bool, committed);
        QFETCH(int, domain);
        QFETCH(int, code);
        QFETCH(bool, failed);
        QFETCH(bool, loading);
        QFETCH(bool, retryPending);
        CanvasRig rig;
        rig.canvas.loadingChanged(loadStarted, noDomain, 0, {});
        // A changed address between the start and the failure is how the canvas learns that the
        // load was committed, so this call has to sit between the two loadingChanged() calls.
        if (committed)
            rig.canvas.urlChanged();
        rig.canvas.loadingChanged(loadFailed, PageErrorDomain(domain), code, QStringLiteral("net error"));
        WorkspaceLoader* loader = rig.canvas.loader();
        QCOMPARE(loader->failed(), failed);
        QCOMPARE(loader->loading(), loading);
        QCOMPARE(loader->retryPending(), retryPending);
        if (failed)
            QCOMPARE(loader->failureMessage(), QStringLiteral("net error"));
    }

    // The engine sets no limit of its own on a load that makes no progress.
    void aLoadWithoutProgressGivesUpAfterAMinute()
    {
        // The start is at 0 s and progress arrives at 50 s, so the limit moves from 60 s to 110 s.
        // After 59 s more the clock is at 109 s and the load still runs; the last second ends it.
        // Without the restart it would have failed at 60 s, before the first check.
        CanvasRig rig;
        rig.canvas.loadingChanged(loadStarted, noDomain, 0, {});
        rig.scheduler.advance(50s);
        rig.canvas.progressChanged(40); // progress starts the minute again
        rig.scheduler.advance(59s);
        QVERIFY(!rig.canvas.loader()->failed());
        rig.scheduler.advance(1s);
        QVERIFY(rig.canvas.loader()->failed());
        QCOMPARE(rig.canvas.loader()->failure()->unreachable, true);
        // Giving up also stops the view, so the abandoned load does not carry on behind the
        // failure.
        QCOMPARE(rig.view->calls, QStringList{"stop"});

        // A finished load must end the watch as well. Two minutes pass here, twice the limit, and
        // no failure may appear.
        CanvasRig finished;
        finished.canvas.loadingChanged(loadStarted, noDomain, 0, {});
        finished.canvas.loadingChanged(loadSucceeded, noDomain, 0, {});
        finished.scheduler.advance(120s);
        QVERIFY(!finished.canvas.loader()->failed());
    }

    // loadShown() returns whether it did anything. Out of a window it returns false and leaves the
    // view alone, which the single entry in calls confirms. A canvas that was given neither a view
    // nor an address returns false too.
    void loadShownNeedsAWindow()
    {
        CanvasRig rig;
        rig.canvas.setInWindow(false);
        QVERIFY(!rig.canvas.loadShown());
        rig.canvas.setInWindow(true);
        QVERIFY(rig.canvas.loadShown());
        QCOMPARE(rig.view->calls, QStringList{"reload bypassing cache"});
        WorkspaceCanvas empty(rig.scheduler);
        QVERIFY(!empty.loadShown());
    }

    // The page's process ends in the middle of a load. The loader must drop that load, since no
    // finish will be reported for it, and pageReset must be emitted once. The reload is a plain
    // one that may use the cache, and it does not count towards the loader's retries.
    void aCrashedPageReloadsOnce()
    {
        CanvasRig rig;
        QSignalSpy resets(&rig.canvas, &WorkspaceCanvas::pageReset);
        rig.canvas.loadingChanged(loadStarted, noDomain, 0, {});
        rig.canvas.renderProcessEnded();
        QCOMPARE(resets.count(), 1);
        QVERIFY(!rig.canvas.loader()->loading());
        QCOMPARE(rig.view->calls, QStringList{"reload"});
        QCOMPARE(rig.canvas.loader()->retries(), 0);
    }

    // With the last argument false there is nowhere to show the dialog, so ask() emits false at
    // once and the waiting script is not left hanging. With it true, the question stays open until
    // answer(). The total of 2 is that immediate answer plus the first of the two answer() calls.
    void dialogsOutsideAWindowAnswerAtOnce()
    {
        CanvasRig rig;
        QSignalSpy answers(&rig.canvas, &WorkspaceCanvas::answered);
        rig.canvas.ask(QStringLiteral("Sure?"), true, false);
        QCOMPARE(answers.count(), 1);
        QCOMPARE(answers.at(0).at(0).toBool(), false);
        rig.canvas.ask(QStringLiteral("Sure?"), true, true);
        QVERIFY(rig.canvas.asking());
        rig.canvas.answer(true);
        rig.canvas.answer(false); // one answer per dialog
        QCOMPARE(answers.count(), 2);
        QCOMPARE(answers.at(1).at(0).toBool(), true);
    }

    void bridgeMessages_data()
    {
        QTest::addColumn<QVariantMap>("frameFacts");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("handled");
        QTest::newRow("main frame") << bridgeFacts(true, "http://127.0.0.1:8801/a") << "{\"op\":\"x\"}" << true;
        QTest::newRow("subframe") << bridgeFacts(false, "http://127.0.0.1:8801/a") << "{\"op\":\"x\"}" << false;
        QTest::newRow("no facts") << QVariantMap() << "{\"op\":\"x\"}" << false;
        // A QVariant holding the text "true" would convert to a true bool, so the flag's type has
        // to be checked and not just its converted value. The body is valid JSON, which leaves the
        // flag as the sole ground for refusal.
        QVariantMap textFlag = bridgeFacts(true, "http://127.0.0.1:8801/a");
        textFlag.insert(QStringLiteral("isMainFrame"), QStringLiteral("true"));
        QTest::newRow("main frame as text") << textFlag << "{}" << false;
        // The frame is acceptable here, but the body does not parse as JSON, so it is refused
        // before the handler sees it.
        QTest::newRow("unreadable body") << bridgeFacts(true, "http://127.0.0.1:8801/a") << "{op:" << false;
    }
    void bridgeMessages()
    {
        QFETCH(QVariantMap, frameFacts);
        QFETCH(QString, body);
        QFETCH(bool, handled);
        WorkspaceBridge bridge;
        // The bridge is given a function, not a fixed address; what it returns arrives as pageUrl
        // in the message checked below.
        bridge.setPageUrl([] { return kWorkspacePage; });
        QList<WorkspaceBridgeMessage> seen;
        WorkspaceBridge::Handler handler;
        handler.name = QStringLiteral("ostrelTest");
        handler.withReply = true;
        // Supplies the reply for a message the handler is not given, so the page's caller gets an
        // answer in the refused rows as well.
        handler.refusal = [](const QJsonValue&) { return QJsonValue(QStringLiteral("refused")); };
        handler.handle = [&seen](const WorkspaceBridgeMessage& message, const WorkspaceBridge::Reply& reply) {
            seen.append(message);
            reply(QJsonObject{{QStringLiteral("ok"), true}});
            reply(QJsonValue(2)); // a second reply goes nowhere
        };
        bridge.addHandler(handler);
        QSignalSpy replies(&bridge, &WorkspaceBridge::replied);
        bridge.post(QStringLiteral("ostrelTest"), body, frameFacts, QStringLiteral("n:1"));
        // A name without a handler gets neither a call nor a reply, not even a refusal. The single
        // reply expected below therefore carries "n:1".
        bridge.post(QStringLiteral("unknown"), body, frameFacts, QStringLiteral("n:2"));
        QCOMPARE(seen.size(), handled ? 1 : 0);
        QCOMPARE(replies.count(), 1);
        QCOMPARE(replies.at(0).at(0).toString(), QStringLiteral("n:1"));
        // Replies leave the bridge as compact JSON text, which is why the refusal string arrives
        // with its own quotes.
        QCOMPARE(replies.at(0).at(1).toString(), handled ? QStringLiteral("{\"ok\":true}") : QStringLiteral("\"refused\""));
        // In the refused rows seen is empty, and first() on an empty list is not allowed.
        if (handled) {
            QCOMPARE(seen.first().pageUrl, kWorkspacePage);
            QCOMPARE(seen.first().frame.url, QUrl("http://127.0.0.1:8801/a"));
            QCOMPARE(seen.first().body.toObject().value("op").toString(), QStringLiteral("x"));
        }
    }

    // ---- the page's kept storage, read for a look ----

    void keptStorageReads_data()
    {
        QTest::addColumn<QVariant>("answer"); // none: the page never answers
        QTest::addColumn<KeptEntries>("kept");
        const QVariantMap texts{{QStringLiteral("ostrel.theme"), QStringLiteral("dark")},
                                {QStringLiteral("ostrel.spaces.a"), QStringLiteral("[1]")}};
        QTest::newRow("texts") << QVariant(texts)
                               << KeptEntries{{QStringLiteral("ostrel.theme"), QStringLiteral("dark")},
                                              {QStringLiteral("ostrel.spaces.a"), QStringLiteral("[1]")}};
        // The number 3 is not turned into text; a value of another type makes the result empty.
        QTest::newRow("not all texts") << QVariant(QVariantMap{{QStringLiteral("ostrel.theme"), 3}}) << KeptEntries();
        QTest::newRow("not a map") << QVariant(QStringLiteral("dark")) << KeptEntries();
        // The invalid QVariant serves as a marker: keptStorageReads() tests isValid() and takes
        // the timeout branch.
        QTest::newRow("no answer within a second") << QVariant() << KeptEntries();
    }
    void keptStorageReads()
    {
        QFETCH(QVariant, answer);
        CanvasRig rig;
        // A QCoro task starts running as soon as it is called, so the script is already recorded
        // on the next line, before anything awaits the task.
        QCoro::Task<KeptEntries> read = rig.canvas.readKeptStorage();
        QCOMPARE(rig.view->scripts.size(), 1);
        QCOMPARE(rig.view->scripts.first().source, WorkspaceCanvas::keptStorageReader());
        QCOMPARE(rig.view->scripts.first().world, rig.canvas.bridge()->world());
        // Copied out of the list because it is called again after a second read has appended to
        // scripts, which may move the elements.
        const auto answerRead = rig.view->scripts.first().done;
        if (answer.isValid()) {
            answerRead(answer);
        } else {
            // Stops one millisecond short of the one-second limit. The second read starts and ends
            // in that gap, then the last millisecond lets the first read run out with an empty
            // result. If answers were not kept apart, the first read would return "other".
            rig.scheduler.advance(999ms);
            // Another read's answer ends that read only.
            QCoro::Task<KeptEntries> other = rig.canvas.readKeptStorage();
            QCOMPARE(rig.view->scripts.size(), 2);
            const KeptEntries otherEntries{{QStringLiteral("ostrel.theme"), QStringLiteral("other")}};
            rig.view->scripts.at(1).done(QVariantMap{{QStringLiteral("ostrel.theme"), QStringLiteral("other")}});
            QCOMPARE(finishTask(std::move(other)), otherEntries);
            rig.scheduler.advance(1ms);
        }
        // A second or late answer changes nothing.
        answerRead(QVariantMap{{QStringLiteral("ostrel.theme"), QStringLiteral("late")}});
        // The task is finished after the late answer was delivered, so an accepted late answer
        // would show up as "late" in place of the expected entries.
        QTEST(finishTask(std::move(read)), "kept");
    }

    // The canvas goes (an environment switch, a closed window) while a look
    // waits for its page: the look is answered, and the ones behind it run.
    void aLookWaitingOnAGoneCanvasIsAnsweredAndTheNextRuns()
    {
        // Held by pointer so that the canvas, its scheduler and the host can be destroyed in
        // mid-test while looks and live remain.
        auto rig = std::make_unique<CanvasRig>();
        LiveCanvas live;
        live.setCanvas(&rig->canvas);
        // Returns a blank picture without waiting for anything, which leaves the canvas as the one
        // thing a look can be held up by.
        const auto draw = [](LookJob job, std::optional<QImage>,
                             std::shared_ptr<LookCancel>) -> QCoro::Task<WorkspaceLooks::Picture> {
            QImage picture(job.size, QImage::Format_ARGB32);
            picture.fill(Qt::white);
            co_return WorkspaceLooks::Picture(picture);
        };
        WorkspaceLooks looks(draw, [&live](QUrl workspace) { return live.place(std::move(workspace)); });
        QStringList answered;
        for (const char* name : {"a", "b"}) {
            const QString id = QString::fromLatin1(name);
            LookRequest request;
            request.id = id;
            request.start = QStringLiteral("http://127.0.0.1:8801/__ostrel/look/") + id;
            LookOrder order;
            order.workspace = kWorkspacePage;
            order.server = QUrl(QStringLiteral("http://127.0.0.1:8800"));
            // An id is recorded for a successful outcome only, so the final list shows that both
            // looks delivered a result and not merely that they ended.
            order.deliver = [&answered, id](Result<QByteArray, QString> outcome) -> QCoro::Task<> {
                if (outcome.ok())
                    answered.append(id);
                co_return;
            };
            looks.start(request, std::move(order));
        }
        // One script for two started looks: the first waits for the page's answer and the second
        // is queued behind it. Destroying the canvas before this point would miss the case under
        // test.
        QTRY_COMPARE(rig->view->scripts.size(), 1);
        // The script is never answered. The look that waits for it has to be released by the
        // canvas going away, and the second look then runs with no canvas at all.
        rig.reset();
        QTRY_COMPARE(answered, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        // The delivery can come before the run is fully over, so this is waited for instead of
        // checked once.
        QTRY_VERIFY(!looks.isRunning(QStringLiteral("b")));
    }

    // The handler keeps its reply for later, as a slow operation would, and pageReset() happens in
    // between. The reply was meant for a caller in the old page, so using it afterwards must emit
    // nothing, even though the id "n:1" was valid when posted.
    void repliesToAReplacedPageGoNowhere()
    {
        WorkspaceBridge bridge;
        WorkspaceBridge::Reply later;
        WorkspaceBridge::Handler handler;
        handler.name = QStringLiteral("ostrelTest");
        handler.withReply = true;
        handler.handle = [&later](const WorkspaceBridgeMessage&, WorkspaceBridge::Reply reply) {
            later = std::move(reply);
        };
        bridge.addHandler(handler);
        QSignalSpy replies(&bridge, &WorkspaceBridge::replied);
        bridge.post(QStringLiteral("ostrelTest"), QStringLiteral("1"), bridgeFacts(true, "http://127.0.0.1:8801/"),
                    QStringLiteral("n:1"));
        bridge.pageReset();
        later(QJsonValue(true));
        QCOMPARE(replies.count(), 0);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestWorkspacePage)
#include "tst_workspacepage.moc"
