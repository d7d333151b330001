// Looks drawn by the real web engine from pages served on 127.0.0.1: the
// picture's size, the page kept to its own origin, writes stubbed, sockets
// refused, and a forbidden page's sentence. The engine runs without its
// sandbox and draws in software (set for every test by ostrel_add_test), and
// it is told before the application exists.

#include <QGuiApplication>
#include <QTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include "platform/Scheduler.h"
#include "support/AwaitTask.h"
#include "support/FakeServer.h"
#include "workspace/LookPageRules.h"
#include "workspace/LookProcess.h"
#include "workspace/WorkspaceLookPage.h"
#include "workspace/WorkspaceLooks.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// The body is encoded as UTF-8 and the header names the same charset, so the two must change
// together if other text is ever served.
FakeReply page(int status, const QString& html)
{
    FakeReply reply = FakeReply::empty(status).withHeader("Content-Type", "text/html; charset=utf-8");
    reply.body = html.toUtf8();
    return reply;
}

// The default path is the one the tests route their page under; a test that routes another path
// has to pass it here too, or the job asks for a page the server was not given.
LookJob jobAt(const FakeServer& server, QSize size, const QString& path = QStringLiteral("/__ostrel/look/p"))
{
    LookJob job;
    job.url = QUrl(server.address() + path);
    job.size = size;
    return job;
}

// Each entry is the method, a space and the target with its query, as in "GET
// /report?stubbed=true", so a test can match a whole request or just its start.
QList<QByteArray> targets(const FakeServer& server)
{
    QList<QByteArray> out;
    for (const RecordedRequest& request : server.requests())
        out.append(request.method + ' ' + request.target);
    return out;
}

} // namespace

class TestLookPage : public QObject {
    Q_OBJECT

    WorkspaceLooks::Picture draw(LookPages& pages, LookJob job, std::optional<QImage> over = std::nullopt)
    {
        // Each draw gets a cancel object of its own that nothing here triggers, so a draw ends by
        // finishing, by failing or by the wait of 40000 running out.
        return finishTask(pages.draw(std::move(job), std::move(over), std::make_shared<LookCancel>()), 40000);
    }

private slots:
    // Each look is drawn by the app started again in the look's appearance.
    void theAppDrawsALookInTheAppearanceItAsks_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("colour");
        // The two colours repeat those in the page's style sheet: the plain body rule for light,
        // the prefers-color-scheme rule for dark. Changing one side alone fails the row.
        QTest::newRow("light") << false << QColor(250, 250, 0);
        QTest::newRow("dark") << true << QColor(0, 0, 120);
    }

    void theAppDrawsALookInTheAppearanceItAsks()
    {
        QFETCH(bool, dark);
        FakeServer server;
        server.route("GET", "/__ostrel/look/p",
                     page(200, "<html><head><style>body{margin:0;background:rgb(250,250,0)}"
                               "@media (prefers-color-scheme: dark){body{background:rgb(0,0,120)}}"
                               "</style></head><body><p>Board</p></body></html>"));
        LookJob job = jobAt(server, QSize(320, 240));
        job.dark = dark;
        // This goes through the program's drawing argument instead of a LookPages in this process,
        // and is allowed 60000, against the 40000 that draw() gives.
        const auto picture = finishTask(lookprocess::drawer(QStringLiteral(OSTREL_LOOK_PROGRAM), {lookprocess::drawArgument})(
                                            std::move(job), std::nullopt, std::make_shared<LookCancel>()),
                                        60000);
        // The message argument is an ordinary expression, so the conditional keeps error() from
        // being asked of a result that holds a picture.
        QVERIFY2(picture, qPrintable(picture ? QString() : picture.error().message));
        QCOMPARE(picture.value().size(), QSize(320, 240));
        // The point is 20 pixels in from the right and bottom edges of the 320 by 240 picture,
        // away from the word at the top left, so it shows only the background. QTEST compares it
        // with the current row's "colour".
        QTEST(picture.value().pixelColor(300, 220), "colour");
    }

    void aStaticPageIsDrawnAtTheJobSize()
    {
        FakeServer server;
        server.route("GET", "/__ostrel/look/p",
                     page(200, "<html><body style=\"margin:0;background:rgb(0,200,0)\">"
                               "<p>Board</p></body></html>"));
        // LookPages is handed the scheduler by dereferencing this pointer, so the scheduler is
        // declared first and, as locals die in reverse order, outlives it.
        const std::unique_ptr<Scheduler> realTime = Scheduler::makeSystem();
        LookPages pages(*realTime);
        const auto picture = draw(pages, jobAt(server, QSize(400, 300)));
        QVERIFY2(picture, qPrintable(picture ? QString() : picture.error().message));
        // The picture is encoded and decoded again, so the size and colour checks below cover the
        // PNG data as well as the drawn image.
        const auto png = lookPNGData(picture.value(), 400, 300);
        QVERIFY(png);
        const QImage read = QImage::fromData(*png, "PNG");
        QCOMPARE(read.size(), QSize(400, 300));
        QCOMPARE(read.pixelColor(200, 250), QColor(0, 200, 0));
        // The request log is read only once barrier() has succeeded. The first request must be the
        // page's own, carrying the look header.
        QVERIFY(server.barrier());
        QCOMPARE(server.requests().first().header("X-Ostrel-Look"), QByteArray("1"));
    }

    void aClearPageIsDrawnOverTheBackdrop()
    {
        FakeServer server;
        // The page sets no background of its own, which is what lets the backdrop show through.
        // The white heading gives it something to draw on top.
        server.route("GET", "/__ostrel/look/p",
                     page(200, "<html><body style=\"margin:0;font:24px sans-serif\">"
                               "<h1 style=\"color:white;margin:40px\">Board</h1></body></html>"));
        const std::unique_ptr<Scheduler> realTime = Scheduler::makeSystem();
        LookPages pages(*realTime);
        QImage backdrop(QSize(320, 240), QImage::Format_ARGB32_Premultiplied);
        backdrop.fill(QColor(0, 0, 200));
        const auto picture = draw(pages, jobAt(server, QSize(320, 240)), backdrop);
        QVERIFY2(picture, qPrintable(picture ? QString() : picture.error().message));
        const QImage read = QImage::fromData(*lookPNGData(picture.value(), 320, 240), "PNG");
        // The heading is one line of text starting 40 pixels in from the top and left, so the
        // point at 300, 200 lies clear of it and must keep the backdrop's exact blue.
        QCOMPARE(read.pixelColor(300, 200), QColor(0, 0, 200));
        read.save(QStringLiteral(OSTREL_SCREENSHOT_DIR "/look-over-backdrop.png"));
    }

    void statusesOfThePage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // An error column with text means the draw must fail with exactly that sentence; the empty
        // one for 404 means a picture must come back.
        QTest::newRow("403") << 403 << "The Workspace answered 403.";
        QTest::newRow("502") << 502 << "The Workspace answered 502.";
        QTest::newRow("404 is drawn") << 404 << "";
    }

    void statusesOfThePage()
    {
        QFETCH(int, status);
        QFETCH(QString, error);
        FakeServer server;
        server.route("GET", "/__ostrel/look/p", page(status, "<html><body><p>No</p></body></html>"));
        const std::unique_ptr<Scheduler> realTime = Scheduler::makeSystem();
        LookPages pages(*realTime);
        const auto picture = draw(pages, jobAt(server, QSize(320, 240)));
        // A successful draw is turned into an empty string, so one comparison covers both
        // outcomes: 404 gives "" against "", while 403 drawn by mistake would give "" against its
        // sentence.
        QCOMPARE(picture ? QString() : picture.error().message, error);
    }

    void thePageIsKeptToItself()
    {
        FakeServer server;
        // The second server listens at an address of its own, which makes it another origin to the
        // page. Its log is the evidence that nothing got out.
        FakeServer other;
        other.route("GET", "/x.png", FakeReply::empty(200));
        const QString elsewhere = other.address();
        // Everything the page tries is reported back to its own origin.
        const QString html = QStringLiteral(
            "<html><body><img src=\"%1/x.png\"><iframe src=\"%1/frame\"></iframe>"
            "<script src=\"%1/app.js\"></script><script>"
            "fetch('%1/fetch').catch(function () {});"
            "fetch('/write', {method: 'POST', body: 'x'}).then(function (r) { return r.json(); })"
            ".then(function (j) { fetch('/report?stubbed=' + j.stubbed); });"
            "var socket = 'made';"
            "try { new WebSocket('ws://127.0.0.1:1/'); } catch (e) { socket = e.name + ': ' + e.message; }"
            "fetch('/report?socket=' + encodeURIComponent(socket));"
            "fetch('/login/start').catch(function () {});"
            "var x = new XMLHttpRequest(); x.open('PUT', '/put'); x.send('y');"
            "window.open('%1/window');"
            "setTimeout(function () { location.href = '%1/away'; }, 50);"
            "</script></body></html>")
                                 .arg(elsewhere);
        // The page's script turns what it sees into GET requests to /report: the "stubbed" field
        // from the JSON answer to its POST, and the name and message of the exception thrown by
        // the WebSocket constructor. These reach the server because they are reads from the page's
        // own origin.
        server.route("GET", "/__ostrel/look/p", page(200, html));
        const std::unique_ptr<Scheduler> realTime = Scheduler::makeSystem();
        LookPages pages(*realTime);
        const auto picture = draw(pages, jobAt(server, QSize(320, 240)));
        QVERIFY2(picture, qPrintable(picture ? QString() : picture.error().message));

        QVERIFY(other.barrier());
        // The image, frame, script, fetch, new window and the navigation after 50 ms all point at
        // the other server, so one request from any of them makes this list non-empty.
        QCOMPARE(targets(other), QList<QByteArray>());
        QVERIFY(server.barrier());
        const QList<QByteArray> seen = targets(server);
        QVERIFY2(seen.contains("GET /report?stubbed=true"), seen.join(", ").constData());
        // The expected text is the exception's "name: message" after encodeURIComponent, where the
        // colon becomes %3A and each space %20. Rewording the refusal means changing this string
        // too.
        QVERIFY2(seen.contains("GET /report?socket=SecurityError%3A%20Not%20while%20the%20Workspace%20is%20only%20drawn."),
                 seen.join(", ").constData());
        // The POST to /write and the PUT to /put would break the first check if they reached the
        // server. The login address is a plain GET, so it needs the second check.
        for (const QByteArray& target : seen) {
            QVERIFY2(target.startsWith("GET "), target.constData());
            QVERIFY2(!target.contains("login"), target.constData());
        }
    }
};

int main(int argc, char** argv)
{
    // QTEST_MAIN would construct the application before any code here could run, so main is
    // written out to put this call first.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    TestLookPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lookpage.moc"
