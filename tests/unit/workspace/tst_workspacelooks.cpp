#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QTest>

#include "store/Completion.h"
#include "support/AwaitTask.h"
#include "support/FakeScheduler.h"
#include "support/TestMain.h"
#include "workspace/LookBackdropPainter.h"
#include "workspace/LookPageRules.h"
#include "workspace/LookProcess.h"
#include "workspace/WorkspaceLooks.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

const QString kStart = QStringLiteral("http://127.0.0.1:8800/__ostrel/look/p");
const QList<int> kPorts{8800};

LookRequest lookRequest(QString id, QString start = kStart)
{
    LookRequest request;
    request.id = std::move(id);
    request.start = std::move(start);
    return request;
}

LookPlace livePlace(QString path, std::optional<QSizeF> size, QMap<QString, QString> kept = {})
{
    LookPlace place;
    place.path = std::move(path);
    place.size = size;
    place.kept = std::move(kept);
    return place;
}

QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A drawing the test lets finish look by look.
struct FakeDrawing {
    QStringList started;
    std::map<QString, std::shared_ptr<Completion>> gates;
    std::map<QString, std::shared_ptr<LookCancel>> cancels;

    WorkspaceLooks::Draw draw()
    {
        return [this](LookJob job, std::optional<QImage>, std::shared_ptr<LookCancel> cancel)
                   -> QCoro::Task<WorkspaceLooks::Picture> {
            const QString name = job.url.path().section(QLatin1Char('/'), -1);
            started.append(name);
            auto gate = std::make_shared<Completion>();
            gates[name] = gate;
            cancels[name] = cancel;
            co_await *gate;
            co_return WorkspaceLooks::Picture(filled(job.size, Qt::red));
        };
    }
    void release(const QString& name) { gates.at(name)->complete(); }
};

// The store's delivery: what each look got, in order.
struct Replies {
    QStringList got;
    std::map<QString, Result<QByteArray, QString>> outcomes;

    LookOrder order(const QString& id)
    {
        LookOrder order;
        order.workspace = QUrl(QStringLiteral("http://127.0.0.1:8800/"));
        order.server = QUrl(QStringLiteral("http://127.0.0.1:8801"));
        order.deliver = [this, id](Result<QByteArray, QString> outcome) -> QCoro::Task<> {
            got.append(id);
            outcomes.insert_or_assign(id, std::move(outcome));
            co_return;
        };
        return order;
    }
};

} // namespace

class TestWorkspaceLooks : public QObject {
    Q_OBJECT

private slots:
    // ---- requests into jobs ----

    void jobs_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<std::optional<QString>>("path");
        QTest::addColumn<std::optional<QString>>("space");
        QTest::addColumn<std::optional<LookPlace>>("place");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QSize>("size");

        const std::optional<QString> none;
        const std::optional<LookPlace> nowhere;
        QTest::newRow("no live page") << kStart << none << none << nowhere << kStart << QSize(1280, 800);
        QTest::newRow("live page")
            << kStart << none << none << std::optional(livePlace("/board?space=home", QSizeF(1000.4, 300.6)))
            << kStart + "?path=/board?space%3Dhome&space=home" << QSize(1000, 301);
        QTest::newRow("own query and fragment dropped")
            << kStart + "?x=1#top" << none << none << nowhere << kStart << QSize(1280, 800);
        QTest::newRow("asked path keeps the live space out")
            << kStart << std::optional<QString>("/notes") << none
            << std::optional(livePlace("/board?space=home", QSizeF(1000, 700))) << kStart + "?path=/notes"
            << QSize(1000, 700);
        QTest::newRow("kept space wins over the shown one")
            << kStart << none << none
            << std::optional(livePlace("/?space=home", std::nullopt, {{"ostrel.spaces.active", "work"}}))
            << kStart + "?path=/?space%3Dhome&space=work" << QSize(1280, 800);
        QTest::newRow("all wins over the kept space")
            << kStart << none << none
            << std::optional(livePlace("/?space=all", std::nullopt, {{"ostrel.spaces.active", "work"}}))
            << kStart + "?path=/?space%3Dall&space=all" << QSize(1280, 800);
        QTest::newRow("asked space and values that need encoding")
            << kStart << std::optional<QString>("/a&b c") << std::optional<QString>("x=y#") << nowhere
            << kStart + "?path=/a%26b%20c&space=x%3Dy%23" << QSize(1280, 800);
        QTest::newRow("huge live page")
            << kStart << none << none << std::optional(livePlace("/", QSizeF(3000, 2400)))
            << kStart + "?path=/" << QSize(2560, 2000);
        QTest::newRow("dot segment") << "http://127.0.0.1:8800/./__ostrel/look/p" << none << none << nowhere
                                     << "http://127.0.0.1:8800/./__ostrel/look/p" << QSize(1280, 800);
    }

    void jobs()
    {
        QFETCH(QString, start);
        QFETCH(std::optional<QString>, path);
        QFETCH(std::optional<QString>, space);
        QFETCH(std::optional<LookPlace>, place);
        LookRequest request = lookRequest("1", start);
        request.path = path;
        request.space = space;
        const auto job = WorkspaceLooks::makeJob(request, place, true, kPorts);
        QVERIFY(job);
        QTEST(job->url.toString(QUrl::FullyEncoded), "url");
        QTEST(job->size, "size");
        QVERIFY(job->dark);
        const QMap<QString, QString> kept = place ? place->kept : QMap<QString, QString>();
        QCOMPARE(job->kept, kept);
    }

    void requestSizesAreNotLimited()
    {
        LookRequest request = lookRequest("1");
        request.width = 200;
        request.height = 5000;
        const auto job = WorkspaceLooks::makeJob(request, livePlace("/", QSizeF(1000, 700)), false, kPorts);
        QVERIFY(job);
        QCOMPARE(job->size, QSize(200, 5000));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("start");
        QTest::newRow("https") << "https://127.0.0.1:8800/__ostrel/look/p";
        QTest::newRow("localhost") << "http://localhost:8800/__ostrel/look/p";
        QTest::newRow("no port") << "http://127.0.0.1/__ostrel/look/p";
        QTest::newRow("another port") << "http://127.0.0.1:9000/__ostrel/look/p";
        QTest::newRow("user info") << "http://me:secret@127.0.0.1:8800/__ostrel/look/p";
        QTest::newRow("empty user info") << "http://@127.0.0.1:8800/__ostrel/look/p";
        QTest::newRow("wrong prefix") << "http://127.0.0.1:8800/__ostrel/lookp";
        QTest::newRow("climbs out") << "http://127.0.0.1:8800/__ostrel/look/../x";
        QTest::newRow("climbs out encoded") << "http://127.0.0.1:8800/__ostrel/look/%2e%2e/x";
        QTest::newRow("climbs out with a backslash") << "http://127.0.0.1:8800/__ostrel/look/..%5Cx";
        QTest::newRow("not an address") << "http://127.0.0.1:88 00/__ostrel/look/p";
    }

    void refusals()
    {
        QFETCH(QString, start);
        QVERIFY(!WorkspaceLooks::makeJob(lookRequest("1", start), std::nullopt, false, kPorts));
    }

    void placeOfALivePage_data()
    {
        QTest::addColumn<QUrl>("page");
        QTest::addColumn<QString>("path");
        QTest::newRow("empty path") << QUrl("http://127.0.0.1:8800") << "/";
        QTest::newRow("query kept, fragment dropped")
            << QUrl("http://127.0.0.1:8800/board?space=home#x") << "/board?space=home";
        QTest::newRow("encoded") << QUrl("http://127.0.0.1:8800/a%20b?q=%26") << "/a%20b?q=%26";
    }

    void placeOfALivePage()
    {
        QFETCH(QUrl, page);
        QTEST(WorkspaceLooks::placePath(page), "path");
    }

    void placeSizes()
    {
        const auto size = WorkspaceLooks::placeSize(1000.5, 352.5, 52);
        QVERIFY(size);
        QCOMPARE(*size, QSizeF(1001, 301));
        QVERIFY(!WorkspaceLooks::placeSize(300, 900, 0));
        QVERIFY(!WorkspaceLooks::placeSize(900, 280, 52));
    }

    // ---- the picture ----

    void pngHasExactlyTheJobSize()
    {
        // A snapshot at twice the scale still gives one pixel per point.
        const auto png = lookPNGData(filled(QSize(600, 400), Qt::blue), 300, 200);
        QVERIFY(png);
        const QImage read = QImage::fromData(*png, "PNG");
        QCOMPARE(read.size(), QSize(300, 200));
        QCOMPARE(read.pixelColor(150, 100), QColor(Qt::blue));

        QVERIFY(!lookPNGData(filled(QSize(10, 10), Qt::blue), 0, 10));
        QVERIFY(!lookPNGData(filled(QSize(10, 10), Qt::blue), 10, 8193));
        QVERIFY(!lookPNGData(QImage(), 10, 10));
    }

    // ---- the backdrop ----

    void backdropShowsThePictureWhereItLies_data()
    {
        QTest::addColumn<QRectF>("place");
        QTest::addColumn<QColor>("left");
        QTest::addColumn<QColor>("right");
        // A picture red on the left half and blue on the right, 200 by 100.
        QTest::newRow("the job's own frame, cropped to fill") << QRectF(0, 0, 100, 100) << QColor(Qt::red)
                                                             << QColor(Qt::blue);
        QTest::newRow("the window's right half behind the pane") << QRectF(-100, 0, 200, 100) << QColor(Qt::blue)
                                                                  << QColor(Qt::blue);
    }

    void backdropShowsThePictureWhereItLies()
    {
        QFETCH(QRectF, place);
        QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::red);
        for (int y = 0; y < 100; ++y)
            for (int x = 100; x < 200; ++x)
                picture.setPixelColor(x, y, Qt::blue);
        LookBackdrop backdrop;
        backdrop.settings.background = QStringLiteral("dunes.jpg");
        backdrop.settings.panes.workspace.opacity = 0;
        backdrop.settings.panes.workspace.blur = 0;
        backdrop.picture = picture;
        backdrop.pictureRect = place;
        backdrop.size = QSize(100, 100);
        const auto painted = LookBackdropPainter::paint(backdrop);
        QVERIFY(painted);
        QCOMPARE(painted->size(), QSize(100, 100));
        QTEST(painted->pixelColor(10, 50), "left");
        QTEST(painted->pixelColor(90, 50), "right");

        backdrop.size = QSize(0, 100);
        QVERIFY(!LookBackdropPainter::paint(backdrop));
    }

    // ---- the page's rules ----

    void contentRules_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("own origin") << "http://127.0.0.1:8800/app.js" << false;
        QTest::newRow("own origin, upper case") << "HTTP://127.0.0.1:8800/app.js" << false;
        QTest::newRow("another port") << "http://127.0.0.1:8801/app.js" << true;
        QTest::newRow("another host") << "https://example.com/x.png" << true;
        QTest::newRow("dot is not any character") << "http://127a0.0.1:8800/x" << true;
        QTest::newRow("ws") << "ws://127.0.0.1:9000/socket" << true;
        QTest::newRow("wss") << "wss://example.com/socket" << true;
        QTest::newRow("ftp") << "ftp://example.com/file" << true;
        QTest::newRow("/Login") << "http://127.0.0.1:8800/Login" << true;
        QTest::newRow("oauth") << "http://127.0.0.1:8800/oauth/start" << true;
        QTest::newRow("author") << "http://127.0.0.1:8800/author" << true;
        QTest::newRow("callback") << "http://127.0.0.1:8800/x/callback" << true;
        QTest::newRow("signin") << "http://127.0.0.1:8800/signin" << true;
        QTest::newRow("sign-in") << "http://127.0.0.1:8800/sign-in" << true;
        QTest::newRow("login only in the query") << "http://127.0.0.1:8800/?next=login" << false;
        QTest::newRow("login only in the fragment") << "http://127.0.0.1:8800/board#login" << false;
        QTest::newRow("data") << "data:text/plain,hi" << false;
    }

    void contentRules()
    {
        QFETCH(QString, url);
        const auto rules = LookPageRules::contentRules(QUrl(kStart));
        QTEST(LookPageRules::blocks(rules, QUrl(url)), "blocked");
    }

    void contentRulesText()
    {
        const QString text = LookPageRules::contentRulesText(QUrl(kStart));
        QVERIFY2(text.contains(QStringLiteral("\"url-filter\":\"^http://127\\\\.0\\\\.0\\\\.1:8800/\"")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\"ignore-previous-rules\"")));
        QCOMPARE(LookPageRules::contentRules(QUrl("http://127.0.0.1/x")).at(3).urlFilter,
                 QStringLiteral("^http://127\\.0\\.0\\.1:80/"));
    }

    void navigations_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("form");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("own page") << "http://127.0.0.1:8800/board" << "" << false << true << true;
        QTest::newRow("head") << "http://127.0.0.1:8800/board" << "head" << false << true << true;
        QTest::newRow("post") << "http://127.0.0.1:8800/board" << "POST" << false << true << false;
        QTest::newRow("form") << "http://127.0.0.1:8800/board" << "GET" << true << true << false;
        QTest::newRow("another origin") << "http://example.com/" << "GET" << false << true << false;
        QTest::newRow("another port") << "http://127.0.0.1:8801/" << "GET" << false << true << false;
        QTest::newRow("data frame") << "data:text/html,hi" << "GET" << false << false << true;
        QTest::newRow("about frame") << "about:blank" << "" << false << false << true;
        QTest::newRow("data main frame") << "data:text/html,hi" << "GET" << false << true << false;
        QTest::newRow("frame of another origin") << "http://example.com/" << "GET" << false << false << false;
    }

    void navigations()
    {
        QFETCH(QString, url);
        QFETCH(QString, method);
        QFETCH(bool, form);
        QFETCH(bool, mainFrame);
        LookPageRules::Navigation navigation;
        navigation.url = QUrl(url);
        navigation.method = method;
        navigation.form = form;
        navigation.mainFrame = mainFrame;
        QTEST(LookPageRules::allowsNavigation(navigation, QUrl(kStart)), "allowed");
    }

    void responses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<std::optional<QString>>("failure");
        QTest::newRow("403") << 403 << true << std::optional<QString>("The Workspace answered 403.");
        QTest::newRow("500") << 500 << true << std::optional<QString>("The Workspace answered 500.");
        QTest::newRow("503") << 503 << true << std::optional<QString>("The Workspace answered 503.");
        QTest::newRow("404 is drawn") << 404 << true << std::optional<QString>();
        QTest::newRow("401 is drawn") << 401 << true << std::optional<QString>();
        QTest::newRow("frame 500") << 500 << false << std::optional<QString>();
    }

    void responses()
    {
        QFETCH(int, status);
        QFETCH(bool, mainFrame);
        QTEST(LookPageRules::responseFailure(status, mainFrame), "failure");
    }

    void keptStorage()
    {
        QCOMPARE(LookPageRules::keptStorageScript({}), QString());
        const QString script = LookPageRules::keptStorageScript({{"ostrel.theme", "dark\"x"}, {"ostrel.spaces.a", "1"}});
        QVERIFY2(script.startsWith(QStringLiteral("try { const kept = {")), qPrintable(script));
        QVERIFY(script.contains(QStringLiteral("\"ostrel.theme\":\"dark\\\"x\"")));
    }

    // The scripts come from the library's resources; a value goes in as a
    // JSON string, whatever it holds.
    void pageScripts()
    {
        for (const QString& script : {LookPageRules::instrumentationScript(), LookPageRules::pollScript()})
            QVERIFY2(script.contains(QStringLiteral("__ostrelLook")), qPrintable(script.left(80)));
        const QString backdrop = LookPageRules::backdropScript(QStringLiteral("iVBO+/==\")); alert(1); (\""));
        QVERIFY2(backdrop.contains(QStringLiteral("__ostrelBackdrop")), qPrintable(backdrop.left(80)));
        QVERIFY2(backdrop.endsWith(QStringLiteral("})(\"iVBO+/==alert1\")")), qPrintable(backdrop.right(80)));
    }

    // ---- settling ----

    void settling_data()
    {
        QTest::addColumn<QList<QVariant>>("answers"); // the polls' answers; the last repeats
        QTest::addColumn<qint64>("endsAt");           // ms after the start
        QTest::addColumn<int>("polls");
        const QVariant quiet = QVariantMap{{"busy", 0}, {"still", 600}};
        const QVariant busy = QVariantMap{{"busy", 1}, {"still", 5000}};
        const QVariant changing = QVariantMap{{"busy", 0}, {"still", 100}};
        QTest::newRow("quiet at once") << QList<QVariant>{quiet} << qint64(1050) << 1;
        QTest::newRow("quiet on the third poll") << QList<QVariant>{busy, changing, quiet} << qint64(1350) << 3;
        QTest::newRow("never quiet") << QList<QVariant>{changing} << qint64(9450) << 56;
        QTest::newRow("script fails") << QList<QVariant>{QVariant()} << qint64(9450) << 56;
    }

    void settling()
    {
        QFETCH(QList<QVariant>, answers);
        FakeScheduler clock;
        int polls = 0;
        LookPageRules::Poll poll = [&]() -> QCoro::Task<QVariant> {
            const QVariant answer = answers.at(std::min<qsizetype>(polls, answers.size() - 1));
            ++polls;
            co_return answer;
        };
        bool done = false;
        bool settled = false;
        auto run = [&]() -> QCoro::Task<> {
            settled = co_await LookPageRules::settle(clock, poll, std::make_shared<LookCancel>());
            done = true;
        };
        auto task = run();
        while (!done && clock.now() < 20s) {
            clock.advance(50ms);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
        QVERIFY(settled);
        QFETCH(qint64, endsAt);
        QVERIFY2(clock.now().count() >= endsAt && clock.now().count() <= endsAt + 150,
                 qPrintable(QString::number(clock.now().count())));
        QTEST(polls, "polls");
    }

    void settlingEndsWhenWithdrawn()
    {
        FakeScheduler clock;
        auto cancel = std::make_shared<LookCancel>();
        LookPageRules::Poll poll = []() -> QCoro::Task<QVariant> { co_return QVariant(); };
        QCoro::Task<bool> settling = LookPageRules::settle(clock, poll, cancel);
        clock.advance(100ms);
        cancel->cancel();
        QCOMPARE(finishTask(std::move(settling)), false);
    }

    // ---- the queue ----

    void looksRunOneAfterAnotherAndAWithdrawnOneGetsNoReply()
    {
        FakeDrawing drawing;
        Replies replies;
        WorkspaceLooks looks(drawing.draw(), {});
        for (const char* id : {"a", "b", "c"}) {
            LookRequest request = lookRequest(id, kStart.chopped(1) + id);
            looks.start(request, replies.order(id));
        }
        QTRY_COMPARE(drawing.started, QStringList{"a"});
        looks.cancel("b");
        looks.cancel("unknown");
        QVERIFY(looks.isRunning("b"));
        drawing.release("a");
        QTRY_COMPARE(drawing.started, (QStringList{"a", "c"}));
        QCOMPARE(replies.got, QStringList{"a"});
        QVERIFY(!looks.isRunning("b"));
        drawing.release("c");
        QTRY_COMPARE(replies.got, (QStringList{"a", "c"}));
        const QImage picture = QImage::fromData(replies.outcomes.at("c").value(), "PNG");
        QCOMPARE(picture.size(), QSize(1280, 800));
        QTRY_VERIFY(!looks.isRunning("c"));
    }

    void aWithdrawalWhileDrawingReachesTheDrawing()
    {
        FakeDrawing drawing;
        Replies replies;
        WorkspaceLooks looks(drawing.draw(), {});
        looks.start(lookRequest("a"), replies.order("a"));
        looks.start(lookRequest("b"), replies.order("b"));
        QTRY_COMPARE(drawing.started, QStringList{"p"});
        looks.cancel("a");
        QVERIFY(drawing.cancels.at("p")->isCancelled());
        drawing.release("p");
        QTRY_COMPARE(drawing.started.size(), 2);
        drawing.gates.at("p")->complete();
        QTRY_COMPARE(replies.got, QStringList{"b"});
    }

    void refusedAndOversizedLooksAreAnsweredWithoutDrawing_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<qint64>("width");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << "http://127.0.0.1:8800/elsewhere" << qint64(400)
                                 << "The address to draw is not one for looks.";
        QTest::newRow("the server's own port") << "http://127.0.0.1:8801/__ostrel/look/p" << qint64(0)
                                               << "The picture could not be made.";
        QTest::newRow("too wide") << kStart << qint64(8193) << "The picture could not be made.";
        QTest::newRow("wider than an int") << kStart << qint64(1) << "The picture could not be made.";
    }

    void refusedAndOversizedLooksAreAnsweredWithoutDrawing()
    {
        QFETCH(QString, start);
        QFETCH(qint64, width);
        FakeDrawing drawing;
        Replies replies;
        WorkspaceLooks looks(drawing.draw(), {});
        LookRequest request = lookRequest("a", start);
        request.width = QTest::currentDataTag() == QByteArray("wider than an int") ? qint64(1) << 40 : width;
        looks.start(request, replies.order("a"));
        QTRY_COMPARE(replies.got, QStringList{"a"});
        QVERIFY(drawing.started.isEmpty());
        QTEST(replies.outcomes.at("a").error(), "error");
    }

    void aFinishedLookLeavesALaterEntryOfItsIdAlone()
    {
        FakeDrawing drawing;
        Replies replies;
        WorkspaceLooks looks(drawing.draw(), {});
        looks.start(lookRequest("a"), replies.order("a"));
        looks.start(lookRequest("a"), replies.order("a"));
        QTRY_COMPARE(drawing.started.size(), 1);
        drawing.release("p");
        QTRY_COMPARE(drawing.started.size(), 2);
        QVERIFY(looks.isRunning("a"));
        drawing.release("p");
        QTRY_COMPARE(replies.got.size(), 2);
        QTRY_VERIFY(!looks.isRunning("a"));
    }

    void theLivePlaceShapesTheJob()
    {
        FakeDrawing drawing;
        Replies replies;
        QList<QUrl> asked;
        WorkspaceLooks looks(drawing.draw(), [&](QUrl workspace) -> QCoro::Task<std::optional<LookPlace>> {
            asked.append(workspace);
            co_return livePlace("/board", QSizeF(700, 500));
        });
        looks.start(lookRequest("a"), replies.order("a"));
        QTRY_COMPARE(drawing.started.size(), 1);
        QCOMPARE(asked, QList<QUrl>{QUrl("http://127.0.0.1:8800/")});
        drawing.release("p");
        QTRY_COMPARE(replies.got.size(), 1);
        QCOMPARE(QImage::fromData(replies.outcomes.at("a").value(), "PNG").size(), QSize(700, 500));
    }

    void anOrderReadsBackAsItWasWritten()
    {
        LookJob job;
        job.url = QUrl(QStringLiteral("http://127.0.0.1:8800/__ostrel/look/a%20b?x=1"));
        job.size = QSize(640, 480);
        job.dark = true;
        job.kept = {{QStringLiteral("theme"), QStringLiteral("dark")}};
        const QImage backdrop = filled(QSize(4, 3), QColor(1, 2, 3));
        const std::optional<LookDrawing> read = lookprocess::readOrder(lookprocess::orderData(job, backdrop));
        QVERIFY(read);
        QCOMPARE(read->job.url, job.url);
        QCOMPARE(read->job.size, job.size);
        QCOMPARE(read->job.dark, true);
        QCOMPARE(read->job.kept, job.kept);
        QVERIFY(read->over);
        QCOMPARE(read->over->pixelColor(3, 2), QColor(1, 2, 3));
        QVERIFY(!lookprocess::readOrder(lookprocess::orderData(job, std::nullopt))->over);
    }

    void ordersThatAreNotLooks_data()
    {
        QTest::addColumn<QByteArray>("order");
        QTest::newRow("not JSON") << QByteArray("look");
        QTest::newRow("relative address") << QByteArray("{\"url\":\"/p\",\"width\":10,\"height\":10}");
        QTest::newRow("no size") << QByteArray("{\"url\":\"http://127.0.0.1:1/p\"}");
        QTest::newRow("too wide") << QByteArray("{\"url\":\"http://127.0.0.1:1/p\",\"width\":8193,\"height\":10}");
        QTest::newRow("bad backdrop")
            << QByteArray("{\"url\":\"http://127.0.0.1:1/p\",\"width\":10,\"height\":10,\"backdrop\":\"AAAA\"}");
    }

    void ordersThatAreNotLooks()
    {
        QFETCH(QByteArray, order);
        QVERIFY(!lookprocess::readOrder(order));
    }

    void theEngineIsToldTheAppearance()
    {
        QCOMPARE(lookprocess::engineFlags("", true), QByteArray("--blink-settings=preferredColorScheme=0"));
        QCOMPARE(lookprocess::engineFlags(" --no-sandbox ", false),
                 QByteArray("--no-sandbox --blink-settings=preferredColorScheme=1"));
    }

    // What the drawing process's end means; a shell stands in for the app.
    void whatTheDrawingProcessAnswers_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("a sentence") << "cat >/dev/null; printf 'The Workspace answered 403.'; exit 3"
                                    << "The Workspace answered 403." << false;
        QTest::newRow("a crash") << "cat >/dev/null; kill -SEGV $$" << "The page stopped." << false;
        QTest::newRow("not a picture") << "cat >/dev/null; printf 'hello'" << "The picture could not be made."
                                       << false;
        QTest::newRow("a picture of another size")
            << "cat >/dev/null; base64 -d <<'E'\n" + QString::fromLatin1(pngOf(QSize(2, 2)).toBase64()) + "\nE"
            << "The picture could not be made." << false;
        QTest::newRow("withdrawn while running") << "cat >/dev/null; sleep 30" << "The look was withdrawn." << true;
    }

    void whatTheDrawingProcessAnswers()
    {
        QFETCH(QString, script);
        QFETCH(bool, cancel);
        LookJob job;
        job.url = QUrl(kStart);
        job.size = QSize(3, 3);
        auto withdrawal = std::make_shared<LookCancel>();
        if (cancel)
            QTimer::singleShot(100, [withdrawal] { withdrawal->cancel(); });
        const WorkspaceLooks::Picture picture = finishTask(
            lookprocess::drawer(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script})(
                job, std::nullopt, withdrawal),
            20000);
        QVERIFY(!picture);
        QTEST(picture.error().message, "error");
    }

    // Where the web engine can't start, a look fails with the reason and no
    // drawing process starts.
    void noProcessWithoutTheWebEngine()
    {
        QTemporaryDir dir;
        const QString ran = dir.filePath(QStringLiteral("ran"));
        LookJob job;
        job.url = QUrl(kStart);
        job.size = QSize(3, 3);
        const QString why = QStringLiteral("The Workspace can’t be shown while Ostrel runs as the root user.");
        const WorkspaceLooks::Picture picture = finishTask(
            lookprocess::drawer(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), "cat >/dev/null; touch " + ran}, why)(
                job, std::nullopt, std::make_shared<LookCancel>()),
            20000);
        QVERIFY(!picture);
        QCOMPARE(picture.error().message, why);
        QVERIFY(!QFile::exists(ran));
    }

    void aDrawnPictureIsReadWhole()
    {
        // Larger than a pipe holds, so it arrives in pieces.
        LookJob job;
        job.url = QUrl(kStart);
        job.size = QSize(300, 300);
        QImage noise(job.size, QImage::Format_ARGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, 0xff000000u | (random.generate() & 0xffffffu));
        QTemporaryFile file;
        QVERIFY(file.open());
        QVERIFY(noise.save(&file, "PNG"));
        file.close();
        QVERIFY(QFileInfo(file.fileName()).size() > 65536);
        const WorkspaceLooks::Picture picture = finishTask(
            lookprocess::drawer(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), "cat >/dev/null; cat " + file.fileName()})(
                job, std::nullopt, std::make_shared<LookCancel>()),
            20000);
        QVERIFY2(picture, qPrintable(picture ? QString() : picture.error().message));
        QCOMPARE(picture.value().pixelColor(299, 150), noise.pixelColor(299, 150));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestWorkspaceLooks)
#include "tst_workspacelooks.moc"
