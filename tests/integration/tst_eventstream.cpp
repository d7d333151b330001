/*
 * Runs the client's event stream against a local fake server and checks what each read gives. A
 * good stream gives an opened signal, then its events in order, then a successful read with no
 * value at its end; a refusal or a lost connection gives an error instead. Reads that must be a
 * signal go through nextSignal, while awaitNext is used where the end or an error is expected.
 * Before pushing anything, the tests wait for the opened signal or for the server to count the
 * stream, so that the stream is there to take it.
 */
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include "api/OstrelClient.h"
#include "support/Await.h"
#include "support/FakeDeviceSession.h"
#include "support/FakeServer.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// The next read, which must be a signal.
std::optional<StreamSignal> nextSignal(EventStream& stream)
{
    // No read at all, an error and the end of the stream all become nullopt. A compare with a
    // signal fails on each of them, but does not tell which it was. The order matters, as each
    // check makes the next one valid.
    auto read = awaitNext(stream);
    if (!read || !read->ok() || !read->value())
        return std::nullopt;
    return *read->value();
}

// Without an id the expected event has none, which is not the same as an id of 0.
StreamSignal eventSignal(const char* name, QByteArray data, std::optional<qint64> id = std::nullopt)
{
    return StreamSignal::of(ServerEvent{QString::fromUtf8(name), std::move(data), id});
}

} // namespace

class TestEventStream : public QObject {
    Q_OBJECT
private slots:
    void openThenEventsThenEnd()
    {
        FakeServer server;
        server.route("GET", "/api/events", FakeReply::eventStream());
        OstrelClient client(server.url());
        auto stream = client.events();

        QCOMPARE(nextSignal(*stream), StreamSignal::opened());
        const RecordedRequest sent = server.requests().first();
        QCOMPARE(sent.target, "/api/events?looks=1"); // a server on this machine
        QCOMPARE(sent.header("Accept"), "text/event-stream");

        server.pushEvent("message.upsert", R"({"id":"m1"})", 41);
        // The piece stops in the middle of the word data, so the reader has to keep a half line
        // until the next bytes come. The rest mixes both line endings. The two data lines are
        // joined by a newline into "one\ntwo", the blank line completes the event, and the comment
        // after it gives nothing.
        server.pushRaw("event: message.delta\nid: 42\nda");
        server.pushRaw("ta: one\r\ndata: two\n\n: keep-alive\n\n");
        QCOMPARE(nextSignal(*stream), eventSignal("message.upsert", "{\"id\":\"m1\"}", 41));
        QCOMPARE(nextSignal(*stream), eventSignal("message.delta", "one\ntwo", 42));

        // An event still open when the body ends is not given.
        server.pushRaw("data: half\n");
        // No blank line follows "data: half", so that event was never completed when the body
        // ends.
        server.closeStreams();
        auto end = awaitNext(*stream);
        QVERIFY(end && end->ok());
        // The end is a successful read with an empty value, which is how a caller tells it from a
        // failure.
        QCOMPARE(end->value(), std::nullopt);
        QVERIFY(stream->hasEnded());
    }

    void keepAliveCommentsGiveNoEvents()
    {
        FakeServer server;
        server.setKeepAlive(std::chrono::milliseconds(5));
        server.route("GET", "/api/events", FakeReply::eventStream());
        OstrelClient client(server.url());
        auto stream = client.events();
        QCOMPARE(nextSignal(*stream), StreamSignal::opened());

        // A second reader of the same server, to see the bytes on the wire.
        QNetworkAccessManager network;
        // Declared after the manager, so the reply is destroyed before it.
        std::unique_ptr<QNetworkReply> raw(network.get(QNetworkRequest(server.url().resolved(QUrl("/api/events")))));
        QByteArray seen;
        connect(raw.get(), &QIODevice::readyRead, this, [&] { seen += raw->readAll(); });
        const QByteArray frame(FakeServer::kKeepAliveFrame);
        // Two whole frames show that the keep-alive repeats. More may have arrived by now, so only
        // the first two are compared.
        QTRY_VERIFY(seen.size() >= 2 * frame.size());
        QCOMPARE(seen.left(2 * frame.size()), frame + frame);

        // The client's stream opened first, so its own keep-alives went out
        // before these: the next thing it gives is the event pushed after them.
        server.pushEvent("lead", R"({"leadAgentId":"a"})", 7);
        QCOMPARE(nextSignal(*stream), eventSignal("lead", R"({"leadAgentId":"a"})", 7));
        QVERIFY(!stream->hasEnded());
    }

    void eventsWaitInTheBufferUntilRead()
    {
        FakeServer server;
        server.route("GET", "/api/events", FakeReply::eventStream());
        OstrelClient client(server.url());
        auto stream = client.events();
        // The opened signal is deliberately left unread here, since it has to wait in the buffer
        // along with the events.
        QTRY_COMPARE(server.openStreams(), 1);
        for (int i = 0; i < 50; ++i)
            server.pushEvent("tick", QByteArray::number(i), i);
        server.closeStreams();
        // hasEnded() turns true while all 51 signals are still unread: it tells that the
        // connection is over, not that there is nothing left to read. Waiting for it makes sure
        // the reads below come only from the buffer.
        QTRY_VERIFY(stream->hasEnded());

        QCOMPARE(nextSignal(*stream), StreamSignal::opened());
        for (int i = 0; i < 50; ++i)
            QCOMPARE(nextSignal(*stream), eventSignal("tick", QByteArray::number(i), i));
        // The end comes after the last buffered event, so closing the connection loses none of
        // them.
        auto end = awaitNext(*stream);
        QVERIFY(end && end->ok() && !end->value());
    }

    // A refused stream gives no `open`; its body is never read.
    void refusedStreams_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code"); // empty: none
        // A 204 is a success in HTTP but brings no stream, so it is refused like the others.
        QTest::newRow("204") << 204 << QByteArray() << "The request failed (204)." << "";
        // The server's own record says why, and whether this device is still paired.
        QTest::newRow("403 with a record") << 403 << QByteArray(R"({"error":"Not for you.","code":"not-paired"})")
                                           << "Not for you." << "not-paired";
        // This body is not a JSON record, so the app's own advice for a 403 takes its place. With
        // a record, as in the row above, the server's sentence wins.
        QTest::newRow("403 without one") << 403 << QByteArray("Forbidden")
                                         << "Ostrel refused this address. Use the one set for other devices on the "
                                            "computer it runs on (Settings → Server), or http://127.0.0.1:8800 on that "
                                            "computer itself."
                                         << "";
        QTest::newRow("500") << 500 << QByteArray(R"({"error":"x"})") << "x" << "";
        // A body past the bound is not read to its end, nor taken for a record.
        QTest::newRow("endless refusal") << 500 << QByteArray("{\"error\":\"") + QByteArray(100 * 1024, 'x') + "\"}"
                                         << "The request failed (500)." << "";
    }

    void refusedStreams()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(QString, code);
        FakeServer server;
        server.route("GET", "/api/events", FakeReply::json(status, body));
        OstrelClient client(server.url());
        auto stream = client.events();
        auto read = awaitNext(*stream);
        // The very first read is the error, which shows that no opened signal came before it.
        QVERIFY(read && !read->ok());
        QCOMPARE(read->error().message, message);
        QCOMPARE(read->error().code.value_or(QString()), code);
    }

    void renewsOnceOn401()
    {
        FakeServer server;
        // The queued 401 answers the first request only; the route below answers the one after it.
        server.queue("GET", "/api/events", FakeReply::empty(401));
        server.route("GET", "/api/events", FakeReply::eventStream());
        auto device = std::make_shared<FakeDeviceSession>(server.address());
        OstrelClient client(server.url(), device);
        auto stream = client.events();
        QCOMPARE(nextSignal(*stream), StreamSignal::opened());
        // Exactly two requests: the refused one and one repeat. The second token in the header
        // below shows that the repeat did not reuse the refused one.
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(server.requests().at(1).header("Authorization"), "Bearer token-2");
    }

    void cutConnectionEndsTheStream()
    {
        FakeServer server;
        server.route("GET", "/api/events", FakeReply::eventStream());
        OstrelClient client(server.url());
        auto stream = client.events();
        QCOMPARE(nextSignal(*stream), StreamSignal::opened());
        server.pushEvent("a", "1");
        // Reading this event first empties the buffer, so the read after the cut can only be about
        // the cut itself.
        QCOMPARE(nextSignal(*stream), eventSignal("a", "1"));
        server.dropStreams();
        // Qt 6.4 does not always report a chunked body cut short: now and
        // then the reply just finishes. Either way the stream must end here,
        // and an error it reports comes from the network.
        auto read = awaitNext(*stream);
        QVERIFY(read);
        if (read->ok())
            QCOMPARE(read->value(), std::nullopt);
        else
            QVERIFY(read->error().network.has_value());
    }

    void unreachableServerEndsWithAnError()
    {
        // The server is gone when the lambda returns, which leaves an address on this machine
        // where nothing listens any more.
        const QUrl gone = [] {
            FakeServer closed;
            return closed.url();
        }();
        OstrelClient client(gone);
        auto stream = client.events();
        auto read = awaitNext(*stream);
        QVERIFY(read && !read->ok());
        QCOMPARE(read->error().network, QNetworkReply::ConnectionRefusedError);
    }

    void droppingTheStreamClosesTheRequest()
    {
        FakeServer server;
        server.route("GET", "/api/events", FakeReply::eventStream());
        OstrelClient client(server.url());
        auto stream = client.events();
        QCOMPARE(nextSignal(*stream), StreamSignal::opened());
        QCOMPARE(server.openStreams(), 1);

        // A consumer still waiting is let go with a cancellation.
        auto slot = std::make_shared<std::optional<StreamRead>>();
        // The lambda captures nothing and takes what it needs as parameters, which the coroutine
        // keeps in its own frame. The shared slot can therefore be filled after the stream is
        // gone, but s must not be touched after the co_await.
        auto wait = [](EventStream* s, std::shared_ptr<std::optional<StreamRead>> out) -> QCoro::Task<> {
            out->emplace(co_await s->next());
        };
        // A QCoro task starts at once, so when this call returns the read is already waiting. The
        // task itself is not kept.
        wait(stream.get(), slot);
        stream.reset();
        QTRY_VERIFY(slot->has_value());
        QVERIFY(!(*slot)->ok());
        QCOMPARE((*slot)->error().network, QNetworkReply::OperationCanceledError);
        // The server learns of the closed connection only through its socket, a little later, so
        // this has to wait.
        QTRY_COMPARE(server.openStreams(), 0);
    }

    void droppedDuringSignInSendsNothing()
    {
        FakeServer server;
        server.route("GET", "/api/events", FakeReply::eventStream());
        auto device = std::make_shared<FakeDeviceSession>(server.address());
        device->holdSignIns = true;
        OstrelClient client(server.url(), device);
        auto stream = client.events();
        // Asking for the events already starts the sign-in, before anything is read. It is held
        // open so that the stream can be dropped in the middle of it.
        QCOMPARE(device->calls.size(), 1);
        stream.reset();
        device->releaseSignIns();
        // Without this an empty list could just mean that a request was still on its way.
        QVERIFY(server.barrier());
        QVERIFY(server.requests().isEmpty());
    }

    void droppingTheClientEndsTheStream()
    {
        FakeServer server;
        server.route("GET", "/api/events", FakeReply::eventStream());
        auto client = std::make_unique<OstrelClient>(server.url());
        auto stream = client->events();
        QCOMPARE(nextSignal(*stream), StreamSignal::opened());
        // The stream outlives its client here. Its next read has to give a cancellation, not wait
        // for ever or look like a normal end.
        client.reset();
        auto read = awaitNext(*stream);
        QVERIFY(read && !read->ok());
        QCOMPARE(read->error().network, QNetworkReply::OperationCanceledError);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestEventStream)
#include "tst_eventstream.moc"
