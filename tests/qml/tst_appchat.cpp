// The real program on a virtual X display against a fake server, driven as a
// person would: pick an agent in the rail, type into the message box, press
// Return. The server must get the message, and the agent's streamed reply
// must be drawn in the chat. Runs under xvfb-run with xdotool for the input;
// the window is grabbed from the display for a person to look at.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPixmap>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "AppLaunch.h"
#include "support/FakeServer.h"
#include "support/StoreKit.h"

using namespace ostrel::test;

namespace {

// Runs xdotool; false when it failed. Its answer, trimmed, goes to `out`.
bool xdotool(const QStringList& arguments, QString* out = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return false;
    if (out)
        *out = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    return true;
}

int requestsTo(const FakeServer& server, const QByteArray& method, const QByteArray& path)
{
    int count = 0;
    for (const RecordedRequest& r : server.requests())
        count += r.method == method && r.path() == path ? 1 : 0;
    return count;
}

// Pixels of the rectangle noticeably darker than the page: text, icons, bubbles.
int inkIn(const QImage& image, const QRect& area)
{
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ink += image.pixelColor(x, y).lightness() < 160 ? 1 : 0;
    }
    return ink;
}

} // namespace

class TestAppChat : public QObject {
    Q_OBJECT

private slots:
    void typedMessageReachesTheServerAndTheReplyStreamsIn()
    {
        FakeServer server;
        QJsonObject state = stateJson({});
        state.insert(QStringLiteral("agents"), QJsonArray{agentJson(QStringLiteral("a1"), QStringLiteral("Ada")),
                                                          agentJson(QStringLiteral("a2"), QStringLiteral("Grace"))});
        server.route("GET", "/api/events", FakeReply::eventStream());
        server.route("GET", "/api/state", FakeReply::json(200, bytes(state)));
        server.route("GET", "/api/agents/a1/messages", FakeReply::json(200, bytes(pageJson({}))));
        server.route("GET", "/api/agents/a2/messages",
                     FakeReply::json(200, bytes(pageJson({messageJson(QStringLiteral("m0"), QStringLiteral("a2"), 1,
                                                                      QStringLiteral("Ready when you are."))}))));
        // The sent message comes back as the server stored it.
        server.route("POST", "/api/agents/a2/messages", [](const RecordedRequest& request) {
            const QString text = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("text")).toString();
            return FakeReply::json(200, bytes(QJsonObject{
                                            {QStringLiteral("message"),
                                             messageJson(QStringLiteral("m1"), QStringLiteral("a2"), 2, text, QStringLiteral("user"))}}));
        });

        QTemporaryDir dir;
        QProcess app;
        prepareApp(app, dir, QStringLiteral("xcb"));
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(QStringLiteral(OSTREL_APP), {QStringLiteral("-ostrel.serverURL"), server.address()});
        QVERIFY(app.waitForStarted());
        const auto stop = qScopeGuard([&app] {
            app.terminate();
            if (!app.waitForFinished(10000))
                app.kill();
        });

        // The window is up and its store has the server's agents.
        QString window;
        QTRY_VERIFY_WITH_TIMEOUT(xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Ostrel$")},
                                         &window),
                                 60000);
        window = window.section(u'\n', 0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(server.openStreams() > 0, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo(server, "GET", "/api/state") > 0, 60000);

        // Ada's chat opens first; Grace is the rail's second row. The rail
        // may still be laying out when the first click lands, so click until
        // her chat loads.
        bool selected = false;
        for (int attempt = 0; attempt < 20 && !selected; ++attempt) {
            // The menu bar (40 high) stands above the rail.
            QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("100"),
                             QStringLiteral("215"), QStringLiteral("click"), QStringLiteral("1")}));
            selected = QTest::qWaitFor([&] { return requestsTo(server, "GET", "/api/agents/a2/messages") > 0; }, 3000);
        }
        QVERIFY2(selected, "clicking the rail's second row did not open Grace's chat");

        QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        const auto grab = [&] { return screen->grabWindow(0, 0, 0, 1360, 860).toImage(); };
        // The leading part of the chat's list, where replies start and the
        // user's own bubbles (on the trailing side) do not reach.
        const QRect replies(222, 40, 140, 750);
        int before = 0;
        QImage shot;
        const bool drawn = QTest::qWaitFor([&] { return (before = inkIn(shot = grab(), replies)) > 0; }, 20000);
        if (!drawn)
            shot.save(QStringLiteral(OSTREL_PICTURE_DIR "/app-chat-failed.png"));
        QVERIFY2(drawn, "Grace's chat shows no message (app-chat-failed.png)");

        // The message box took the focus when the chat opened.
        const QString typed = QStringLiteral("Hello Grace, how is the build?");
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), typed}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(server, "POST", "/api/agents/a2/messages"), 1, 20000);
        for (const RecordedRequest& r : server.requests()) {
            if (r.method == "POST" && r.path() == "/api/agents/a2/messages")
                QCOMPARE(QJsonDocument::fromJson(r.body).object().value(QStringLiteral("text")).toString(), typed);
        }

        // As a server does, it announces the stored message to every client,
        // the sender too: that is how it enters the chat.
        server.pushEvent("message.upsert", bytes(messageJson(QStringLiteral("m1"), QStringLiteral("a2"), 2, typed,
                                                             QStringLiteral("user"))));

        // The reply streams in: it starts and grows by deltas, and is drawn
        // while it is still being written. The picture is for a person to
        // look at.
        server.pushEvent("message.upsert", bytes(messageJson(QStringLiteral("r1"), QStringLiteral("a2"), 3,
                                                             QStringLiteral("The build"), QStringLiteral("agent"),
                                                             QStringLiteral("streaming"))));
        for (const char* delta : {" is green:", " every test passed,", " and the package is ready to install on",
                                  " the test machines."})
            server.pushEvent("message.delta", bytes(QJsonObject{{QStringLiteral("id"), QStringLiteral("r1")},
                                                                {QStringLiteral("agentId"), QStringLiteral("a2")},
                                                                {QStringLiteral("delta"), QString::fromUtf8(delta)}}));
        QTRY_VERIFY_WITH_TIMEOUT(inkIn(shot = grab(), replies) > 2 * before, 20000);
        QDir().mkpath(QStringLiteral(OSTREL_PICTURE_DIR));
        QVERIFY(shot.save(QStringLiteral(OSTREL_PICTURE_DIR "/app-chat.png")));
        QCOMPARE(app.state(), QProcess::Running);
    }
};

QTEST_MAIN(TestAppChat)
#include "tst_appchat.moc"
