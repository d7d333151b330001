/*
 * Drives OstrelClient, and in two tests the exchange layer beneath it, over real connections to
 * in-process fake servers, checking both what the server received and what the caller got back. A
 * test registers its replies on a FakeServer, builds a client on that server's URL and waits for
 * the task to finish. Requests go out in two ways: performAuthorized hands back a reply with its
 * status and body untouched, while send turns a failed status or an unusable body into an
 * OstrelError. Passing a FakeDeviceSession adds bearer tokens, renewal after a 401 and a stricter
 * redirect rule.
 */
#include <QNetworkAccessManager>
#include <QTest>

#include "api/HttpExchange.h"
#include "api/OstrelClient.h"
#include "support/Await.h"
#include "support/FakeDeviceSession.h"
#include "support/FakeServer.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

using Outcome = Result<HttpResponse, OstrelError>;

// The result has two layers: the optional comes from awaitTask, the Result inside it from the
// client. A 404 or 503 still counts as ok here, because performAuthorized does not judge the
// status. Paths are given without the /api prefix, so "/state" reaches the server as "/api/state".
std::optional<Outcome> get(const OstrelClient& client, const QString& path)
{
    return awaitTask(client.performAuthorized(ApiRequest::get(path)));
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data exists. The class has no fields, so nothing carries over from one test or row to the next.
class TestClientPipeline : public QObject {
    Q_OBJECT
private slots:
    void requestShape()
    {
        FakeServer server;
        // The route is keyed by the path as sent, still percent-encoded. The id "a b/c" must
        // arrive as the single segment "a%20b%2Fc"; a bare slash would split it in two and miss
        // this route.
        server.route("POST", "/api/agents/a%20b%2Fc/stop", FakeReply::json(200, "{}"));
        OstrelClient client(server.url());

        auto path = apiPath(u"/agents/%1/stop", {QStringLiteral("a b/c")});
        QVERIFY(path.ok());
        auto done = awaitTask(client.send<Ignored>(ApiRequest::json("POST", *path, QJsonObject{})));
        QVERIFY(done && done->ok());

        QCOMPARE(server.requests().size(), 1);
        const RecordedRequest sent = server.requests().first();
        QCOMPARE(sent.method, "POST");
        QCOMPARE(sent.target, "/api/agents/a%20b%2Fc/stop");
        QCOMPARE(sent.body, "{}");
        QCOMPARE(sent.header("Content-Type"), "application/json");
        // This client was built without a device session, so it has no token to send.
        QVERIFY(!sent.hasHeader("Authorization"));

        // A GET carries no body and no content type.
        server.route("GET", "/api/state", FakeReply::json(200, "{}"));
        QVERIFY(get(client, QStringLiteral("/state"))->ok());
        QVERIFY(!server.requests().last().hasHeader("Content-Type"));
        QCOMPARE(server.requests().last().body, QByteArray());
    }

    // Replies read through the pipeline over a real connection, framed both ways.
    void replies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("chunked");
        // Doubles as the expected verdict: replies() takes an empty string to mean that send must
        // succeed.
        QTest::addColumn<QString>("error"); // empty: success

        QTest::newRow("200") << 200 << QByteArray(R"({"a":1})") << false << "";
        QTest::newRow("200 chunked") << 200 << QByteArray(R"({"a":[1,2,3]})") << true << "";
        // A success status is not enough for send: an empty body is reported as an answer it
        // cannot understand, even though the result type is Ignored.
        QTest::newRow("204 empty") << 204 << QByteArray() << false
                                   << "Ostrel sent an answer this app does not understand. The app and the server may "
                                      "be different versions.";
        QTest::newRow("300 without a record") << 300 << QByteArray() << false << "The request failed (300).";
        // The "error" text in a JSON body becomes the message. Where there is no such record, as
        // in the plain-text 404 row, the message is built from the status: "The request failed
        // (404)."
        QTest::newRow("409 with a record") << 409 << QByteArray(R"({"error":"Busy.","code":"busy"})") << true
                                           << "Busy.";
        QTest::newRow("404 with text") << 404 << QByteArray("Not here") << false << "The request failed (404).";
        QTest::newRow("500 with a record") << 500 << QByteArray(R"({"error":"It broke."})") << false << "It broke.";
        QTest::newRow("503 empty") << 503 << QByteArray() << false << "The request failed (503).";
    }

    void replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, chunked);
        QFETCH(QString, error);
        FakeServer server;
        FakeReply reply = FakeReply::json(status, body);
        server.route("GET", "/api/x", chunked ? reply.withChunkedBody() : reply);
        OstrelClient client(server.url());

        auto outcome = awaitTask(client.send<Ignored>(ApiRequest::get(QStringLiteral("/x"))));
        QVERIFY(outcome);
        QCOMPARE(outcome->ok(), error.isEmpty());
        if (!error.isEmpty()) {
            QCOMPARE(outcome->error().message, error);
            // The server did answer, so the error must not look like a transport failure, which
            // carries a network code.
            QVERIFY(!outcome->error().network);
        }

        // The same route is asked again through the raw path. Here even the 503 row is ok, with
        // status and body exactly as the server sent them.
        auto raw = get(client, QStringLiteral("/x"));
        QVERIFY(raw && raw->ok());
        QCOMPARE((*raw)->status, status);
        QCOMPARE((*raw)->body, body);
    }

    void deviceSessionIsKeptOnlyForItsOrigin_data()
    {
        // Not an origin itself but a code for how the test alters the server's address: empty
        // leaves it alone, "/" appends a slash, "s" turns http into https.
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("kept");
        QTest::newRow("exact") << "" << true;
        QTest::newRow("trailing slash") << "/" << false;
        QTest::newRow("other scheme") << "s" << false;
    }

    void deviceSessionIsKeptOnlyForItsOrigin()
    {
        QFETCH(QString, origin);
        QFETCH(bool, kept);
        FakeServer server;
        server.route("GET", "/api/state", FakeReply::json(200, "{}"));
        QString text = server.address();
        if (origin == QLatin1String("/"))
            text += QLatin1Char('/');
        else if (origin == QLatin1String("s"))
            text.replace(QStringLiteral("http:"), QStringLiteral("https:"));
        auto device = std::make_shared<FakeDeviceSession>(text);
        OstrelClient client(server.url(), device);

        QVERIFY(get(client, QStringLiteral("/state"))->ok());
        QCOMPARE(server.requests().first().header("Authorization"), kept ? "Bearer token-1" : "");
        // Comparing the value alone cannot tell a missing header from an empty one, so presence is
        // checked too.
        QCOMPARE(server.requests().first().hasHeader("Authorization"), kept);
        // On a mismatch the session is not even asked for a token.
        QCOMPARE(device->calls.size(), kept ? 1 : 0);
    }

    void renewsOnceOn401()
    {
        FakeServer server;
        // A queued reply is used up before the standing route applies, so the first request gets
        // the 401 and the repeat gets the 200.
        server.queue("GET", "/api/state", FakeReply::json(401, "{}"));
        server.route("GET", "/api/state", FakeReply::json(200, R"({"ok":true})"));
        auto device = std::make_shared<FakeDeviceSession>(server.address());
        OstrelClient client(server.url(), device);

        auto outcome = get(client, QStringLiteral("/state"));
        QVERIFY(outcome && outcome->ok());
        QCOMPARE((*outcome)->status, 200);
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(server.requests().at(0).header("Authorization"), "Bearer token-1");
        QCOMPARE(server.requests().at(1).header("Authorization"), "Bearer token-2");
        // The device session was told which token the server turned down.
        QCOMPARE(device->calls, (QList<std::optional<QString>>{std::nullopt, QStringLiteral("token-1")}));

        // A second 401 is an ordinary failed reply: no third request.
        server.queue("GET", "/api/again", FakeReply::empty(401));
        server.queue("GET", "/api/again", FakeReply::empty(401));
        auto twice = awaitTask(client.send<Ignored>(ApiRequest::get(QStringLiteral("/again"))));
        QVERIFY(twice && !twice->ok());
        QCOMPARE(twice->error().message, QStringLiteral("The request failed (401)."));
        // Two requests from the first half plus two here: the original and one repeat with a
        // renewed token.
        QCOMPARE(server.requests().size(), 4);
    }

    // With no session to renew from, the 401 is not repeated and its error record reaches the
    // caller like that of any other failed reply.
    void withoutDeviceA401IsFinal()
    {
        FakeServer server;
        server.route("GET", "/api/state", FakeReply::json(401, R"({"error":"Pair this device first."})"));
        OstrelClient client(server.url());
        auto outcome = awaitTask(client.send<Ignored>(ApiRequest::get(QStringLiteral("/state"))));
        QVERIFY(outcome && !outcome->ok());
        QCOMPARE(outcome->error().message, QStringLiteral("Pair this device first."));
        QCOMPARE(server.requests().size(), 1);
    }

    void tokenFailureSendsNothing()
    {
        FakeServer server;
        auto device = std::make_shared<FakeDeviceSession>(server.address());
        const OstrelError notPaired{QStringLiteral("This device is no longer paired."), QStringLiteral("not-paired"),
                                    std::nullopt};
        // While this is set, the fake session fails to sign in. The client has to pass that error
        // on unchanged, so that isNotPairedError still recognises it.
        device->signInFailure = notPaired;
        OstrelClient client(server.url(), device);
        auto outcome = get(client, QStringLiteral("/state"));
        QVERIFY(outcome && !outcome->ok());
        QCOMPARE(outcome->error(), notPaired);
        QVERIFY(isNotPairedError(outcome->error()));
        // Counts connections rather than requests: the token is obtained before anything is opened
        // to the server.
        QCOMPARE(server.connectionCount(), 0);

        // The same when the renewal after a 401 fails: the held token goes
        // out once, then the sign-in that would replace it fails.
        device->signInFailure.reset();
        server.route("GET", "/api/state", FakeReply::empty(401));
        // Ends ok because the second 401 is still a reply. It also leaves the session holding a
        // token, which the next step relies on.
        QVERIFY(get(client, QStringLiteral("/state"))->ok()); // 401, renewal, 401 again
        QCOMPARE(server.requests().size(), 2);
        device->signInFailure = notPaired;
        auto renewalFailed = get(client, QStringLiteral("/state"));
        QVERIFY(renewalFailed && !renewalFailed->ok());
        // The caller sees the sign-in error, not the 401 that led to it.
        QCOMPARE(renewalFailed->error(), notPaired);
        // Two requests from the round before plus one now; without a new token there is no repeat.
        QCOMPARE(server.requests().size(), 3);
    }

    // With a device session, a redirect is followed only on the same scheme, host and port.
    void redirects_data()
    {
        QTest::addColumn<QByteArray>("location"); // %1: this server's port, %2: another server's port
        QTest::addColumn<bool>("followed");
        QTest::newRow("same origin, other path") << QByteArray("http://127.0.0.1:%1/api/there") << true;
        QTest::newRow("relative") << QByteArray("/api/there") << true;
        QTest::newRow("other port") << QByteArray("http://127.0.0.1:%2/api/there") << false;
        // Both names usually reach the same machine, yet the redirect is refused: hosts are
        // compared as written, not by the address they resolve to.
        QTest::newRow("other host") << QByteArray("http://localhost:%1/api/there") << false;
        QTest::newRow("https") << QByteArray("https://127.0.0.1:%1/api/there") << false;
        // A missing port means the default for the scheme, 80 for http, and not the port of the
        // server that sent the redirect.
        QTest::newRow("no port") << QByteArray("http://127.0.0.1/api/there") << false;
    }

    void redirects()
    {
        QFETCH(QByteArray, location);
        QFETCH(bool, followed);
        FakeServer server;
        FakeServer other;
        location.replace("%1", QByteArray::number(server.port())).replace("%2", QByteArray::number(other.port()));
        server.route("GET", "/api/here", FakeReply::redirect(302, location));
        // Both servers can answer the target, so a redirect followed by mistake would succeed and
        // show up in the checks below instead of passing for a refusal.
        server.route("GET", "/api/there", FakeReply::json(200, R"({"there":true})"));
        other.route("GET", "/api/there", FakeReply::json(200, R"({"there":true})"));
        auto device = std::make_shared<FakeDeviceSession>(server.address());
        OstrelClient client(server.url(), device);

        auto outcome = awaitTask(client.send<Ignored>(ApiRequest::get(QStringLiteral("/here"))));
        QVERIFY(outcome);
        QCOMPARE(outcome->ok(), followed);
        if (followed) {
            QCOMPARE(server.requests().size(), 2);
            // The token goes out again on the second hop, which is why the hop has to stay on the
            // session's origin.
            QCOMPARE(server.requests().at(1).header("Authorization"), "Bearer token-1");
        } else {
            // A refused redirect becomes the final reply. This one has no error record, so the
            // message falls back to the status.
            QCOMPARE(outcome->error().message, QStringLiteral("The request failed (302)."));
            QCOMPARE(server.requests().size(), 1);
        }
        // Not a single connection may reach the other server, let alone a request with the token.
        QCOMPARE(other.connectionCount(), 0);
    }

    void refusedRedirectKeepsItsBody()
    {
        FakeServer server;
        FakeServer other;
        // The reply carries both a Location and an error record. Once the redirect is refused, the
        // record supplies the message in place of "The request failed (307)."
        server.route("GET", "/api/here",
                     FakeReply::json(307, R"({"error":"Moved to another Mac."})")
                         .withHeader("Location", other.address().toUtf8() + "/api/here"));
        auto device = std::make_shared<FakeDeviceSession>(server.address());
        OstrelClient client(server.url(), device);
        auto outcome = awaitTask(client.send<Ignored>(ApiRequest::get(QStringLiteral("/here"))));
        QVERIFY(outcome && !outcome->ok());
        QCOMPARE(outcome->error().message, QStringLiteral("Moved to another Mac."));
        QCOMPARE(other.connectionCount(), 0);
    }

    // Counterpart of the "other port" row in redirects_data: without a device session, the same
    // hop to another port is followed.
    void withoutDeviceRedirectsLeaveTheOrigin()
    {
        FakeServer server;
        FakeServer other;
        server.route("GET", "/api/here", FakeReply::redirect(302, other.address().toUtf8() + "/api/there"));
        other.route("GET", "/api/there", FakeReply::json(200, "{}"));
        OstrelClient client(server.url());
        auto outcome = get(client, QStringLiteral("/here"));
        QVERIFY(outcome && outcome->ok());
        QCOMPARE((*outcome)->status, 200);
        QCOMPARE(other.requests().size(), 1);
    }

    // A 303 turns the POST into a GET without a body, while a 307 repeats method and body. The
    // target answers both methods, so the recorded request decides the test, not a missing route.
    void redirectMethods()
    {
        FakeServer server;
        server.route("POST", "/api/see-other", FakeReply::redirect(303, "/api/target"));
        server.route("POST", "/api/temporary", FakeReply::redirect(307, "/api/target"));
        server.route("GET", "/api/target", FakeReply::json(200, "{}"));
        server.route("POST", "/api/target", FakeReply::json(200, "{}"));
        OstrelClient client(server.url(), std::make_shared<FakeDeviceSession>(server.address()));

        QVERIFY(awaitTask(client.send<Ignored>(ApiRequest::json("POST", QStringLiteral("/see-other"),
                                                                 QJsonObject{{QStringLiteral("a"), 1}})))
                    ->ok());
        // Each redirected call records two requests: 0 and 1 belong to the 303, 2 and 3 to the
        // 307. The odd indexes are the second hops.
        QCOMPARE(server.requests().at(1).method, "GET");
        QCOMPARE(server.requests().at(1).body, QByteArray());

        QVERIFY(awaitTask(client.send<Ignored>(ApiRequest::json("POST", QStringLiteral("/temporary"),
                                                                 QJsonObject{{QStringLiteral("a"), 1}})))
                    ->ok());
        QCOMPARE(server.requests().at(3).method, "POST");
        QCOMPARE(server.requests().at(3).body, "{\"a\":1}");
    }

    void transportFailures()
    {
        FakeServer server;
        server.route("GET", "/api/drop", FakeReply::drop());
        server.route("GET", "/api/garbage", FakeReply::raw("this is not HTTP\r\n\r\n"));
        server.route("GET", "/api/hang", FakeReply::hang());
        OstrelClient client(server.url());

        auto dropped = get(client, QStringLiteral("/drop"));
        QVERIFY(dropped && !dropped->ok());
        // A set network code marks a failure of the transport. Errors made from a reply that was
        // received leave it empty.
        QVERIFY(dropped->error().network.has_value());

        auto garbage = get(client, QStringLiteral("/garbage"));
        QVERIFY(garbage && !garbage->ok());
        QVERIFY(garbage->error().network.has_value());

        // A silent server runs into the idle time-out, told apart from a cancellation.
        ApiRequest slow = ApiRequest::get(QStringLiteral("/hang"));
        slow.timeout = 50ms;
        auto timedOut = awaitTask(client.performAuthorized(slow));
        QVERIFY(timedOut && !timedOut->ok());
        QCOMPARE(timedOut->error().network, QNetworkReply::TimeoutError);

        // Nothing listens here any more.
        const QUrl gone = [] {
            FakeServer closed;
            return closed.url();
        }();
        OstrelClient nobody(gone);
        auto refused = get(nobody, QStringLiteral("/state"));
        QVERIFY(refused && !refused->ok());
        QCOMPARE(refused->error().network, QNetworkReply::ConnectionRefusedError);
    }

    void droppingTheClientCancels()
    {
        FakeServer server;
        server.route("GET", "/api/hang", FakeReply::hang());
        // Held by pointer so that the test can destroy the client while its request is still
        // running.
        auto client = std::make_unique<OstrelClient>(server.url());
        auto slot = std::make_shared<std::optional<Outcome>>();
        // The task and the slot are passed by value, so they live in the coroutine's own frame. If
        // a check fails and the test returns early, the coroutine still has a valid place to write
        // to. The lambda captures nothing, since captures would stay in the lambda object and not
        // in the frame.
        auto keep = [](QCoro::Task<Outcome> task, std::shared_ptr<std::optional<Outcome>> out) -> QCoro::Task<> {
            out->emplace(co_await task);
        };
        keep(client->performAuthorized(ApiRequest::get(QStringLiteral("/hang"))), slot);
        // Waits until the request has reached the server, so that the reset below interrupts a
        // running exchange and not one that has yet to start.
        QTRY_COMPARE(server.requests().size(), 1);

        client.reset();
        // The waiting coroutine must be resumed with an error; being left suspended for good would
        // fail here.
        QTRY_VERIFY(slot->has_value());
        QVERIFY(!(*slot)->ok());
        QCOMPARE((*slot)->error().network, QNetworkReply::OperationCanceledError);
    }

    // A whole reply is kept in memory only up to the bound; the real bound
    // is 64 MiB, made small here.
    void wholeRepliesAreBounded_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("kept");

        // The bound is inclusive: 1024 bytes pass and 1025 fail. The chunked rows matter because
        // such a reply does not announce its total length, so the excess shows only as the bytes
        // arrive.
        QTest::newRow("at the bound") << 1024 << false << true;
        QTest::newRow("at the bound, chunked") << 1024 << true << true;
        QTest::newRow("a byte over") << 1025 << false << false;
        QTest::newRow("a byte over, chunked") << 1025 << true << false;
        QTest::newRow("far over") << 64 * 1024 << true << false;
    }

    void wholeRepliesAreBounded()
    {
        QFETCH(int, size);
        QFETCH(bool, chunked);
        QFETCH(bool, kept);
        FakeServer server;
        const QByteArray body(size, 'x');
        FakeReply reply = FakeReply::json(200, body);
        server.route("GET", "/big", chunked ? reply.withChunkedBody() : reply);
        QNetworkAccessManager manager;
        // Works below OstrelClient: the test supplies the network manager, and the URL is used as
        // given, without the /api prefix.
        ostrel::detail::Outgoing out{server.url().resolved(QUrl("/big")), "GET", {}, {}, kRequestTimeout};
        out.replyLimit = 1024;

        auto outcome = awaitTask(ostrel::detail::sendExchange(&manager, out, ostrel::detail::ReadMode::whole,
                                                              ostrel::detail::RedirectRule::platform));
        QVERIFY(outcome);
        QCOMPARE(outcome->ok(), kept);
        if (kept) {
            // A kept body is still unread in the reply, so the caller can take all of it from
            // there.
            QCOMPARE((*outcome)->get()->reply()->readAll(), body);
        } else {
            // The message is fixed text and names 64 MiB even though the limit in this test is
            // 1024 bytes.
            QCOMPARE(outcome->error().message,
                     QStringLiteral("Ostrel sent an answer larger than 64 MiB. Nothing of it was used."));
        }
    }

    // A reply that never ends is given up once it passes the bound, not read on.
    void anEndlessReplyIsGivenUp()
    {
        FakeServer server;
        server.route("GET", "/endless", FakeReply::eventStream());
        QNetworkAccessManager manager;
        ostrel::detail::Outgoing out{server.url().resolved(QUrl("/endless")), "GET", {}, {}, kRequestTimeout};
        out.replyLimit = 1024;
        using Exchanged = ostrel::detail::ExchangeResult;
        auto slot = std::make_shared<std::optional<Exchanged>>();
        auto keep = [](QCoro::Task<Exchanged> task, std::shared_ptr<std::optional<Exchanged>> into) -> QCoro::Task<> {
            into->emplace(co_await task);
        };
        keep(ostrel::detail::sendExchange(&manager, out, ostrel::detail::ReadMode::whole,
                                          ostrel::detail::RedirectRule::platform),
             slot);
        // The stream must be open before data is pushed, or there would be nobody to receive it.
        QTRY_COMPARE(server.openStreams(), 1);
        // 4096 bytes exceed the limit of 1024 while the stream stays open, so the result cannot
        // come from the reply reaching its end.
        server.pushRaw(QByteArray(4096, 'x'));
        QTRY_VERIFY(slot->has_value());
        QVERIFY(!(*slot)->ok());
        QCOMPARE((*slot)->error().message,
                 QStringLiteral("Ostrel sent an answer larger than 64 MiB. Nothing of it was used."));
    }

    void refusedIdsAreNotSent()
    {
        FakeServer server;
        OstrelClient client(server.url());
        // As a path segment, ".." would climb out of /attachments, so apiPath refuses it and there
        // is no path to send.
        auto path = apiPath(u"/attachments/%1", {QStringLiteral("..")});
        QVERIFY(!path.ok());
        QVERIFY(!path.error().network);
        // This path bypasses apiPath and holds a raw space; the client itself turns it down before
        // connecting.
        auto badAddress = get(client, QStringLiteral("/a b"));
        QVERIFY(badAddress && !badAddress->ok());
        QCOMPARE(server.connectionCount(), 0);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the .moc include below is needed to supply its
// meta-object code.
OSTREL_TEST_GUILESS_MAIN(TestClientPipeline)
#include "tst_clientpipeline.moc"
