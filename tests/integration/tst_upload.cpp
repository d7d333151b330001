/*
 * Uploads attachments through OstrelClient to a fake server and compares what arrives, down to the
 * bytes of the multipart body. The server records its requests, so a test awaits the upload first
 * and reads the recording afterwards. A queued reply is used before the routed one, which lets the
 * first try meet a 401 and the second succeed. The failure rows separate what the server answered
 * from an id that is refused before a connection is made.
 */
#include <QTest>

#include "api/OstrelClient.h"
#include "support/Await.h"
#include "support/FakeDeviceSession.h"
#include "support/FakeServer.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

const QByteArray kReply = R"({"attachment":{"id":"att-1","name":"a.png","type":"image/png","size":3}})";
// The agent id is "agent 1", and its space has to arrive as %20 for the route to match.
const QByteArray kTarget = "/api/agents/agent%201/attachments";

// Another content type gives an empty boundary, which the size check in bodyByteForByte() then
// catches.
QByteArray boundaryOf(const RecordedRequest& request)
{
    const QByteArray prefix = "multipart/form-data; boundary=";
    const QByteArray type = request.header("Content-Type");
    return type.startsWith(prefix) ? type.mid(prefix.size()) : QByteArray();
}

} // namespace

class TestUpload : public QObject {
    Q_OBJECT
private slots:
    // The client picks the boundary, so the test takes it from the recorded header and builds the
    // whole expected body around it.
    void bodyByteForByte()
    {
        FakeServer server;
        server.route("POST", kTarget, FakeReply::json(200, kReply));
        OstrelClient client(server.url());
        // A quote or a line break would end the quoted filename or its header line early, so they
        // must be dropped: a"b\r\n.png is sent as ab.png. The content begins with a zero byte,
        // hence the explicit length of 3, without which the array would be empty.
        const OutgoingFile file{QStringLiteral("a\"b\r\n.png"), QStringLiteral("image/png"), QByteArray("\x00\r\n", 3)};

        auto uploaded = awaitTask(client.uploadAttachment(QStringLiteral("agent 1"), file));
        QVERIFY(uploaded && uploaded->ok());
        const FileAttachment expectedRecord{QStringLiteral("att-1"), QStringLiteral("a.png"),
                                            QStringLiteral("image/png"), 3, std::nullopt};
        QCOMPARE(uploaded->value(), expectedRecord);

        QCOMPARE(server.requests().size(), 1);
        const RecordedRequest sent = server.requests().first();
        QCOMPARE(sent.method, "POST");
        QCOMPARE(sent.target, kTarget);
        const QByteArray b = boundaryOf(sent);
        QCOMPARE(b.size(), 43);
        // The line break before the closing boundary belongs to the boundary and not to the file,
        // so content that itself ends in \r\n is followed by a second one.
        const QByteArray expected = "--" + b
            + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"ab.png\"\r\nContent-Type: image/png\r\n\r\n"
            + QByteArray("\x00\r\n", 3) + "\r\n--" + b + "--\r\n";
        QCOMPARE(sent.body, expected);
        // The length covers the multipart framing as well as the three bytes of the file.
        QCOMPARE(sent.header("Content-Length"), QByteArray::number(expected.size()));

        // Every upload has a boundary of its own.
        QVERIFY(awaitTask(client.uploadAttachment(QStringLiteral("agent 1"), file))->ok());
        QVERIFY(boundaryOf(server.requests().at(1)) != b);
    }

    // The body has to outlast the first try. After the 401 the client sends the same bytes again
    // with a new token, and the boundary must not change either, or the repeated body would no
    // longer match its header.
    void resentWholeAfterA401()
    {
        FakeServer server;
        server.queue("POST", kTarget, FakeReply::empty(401));
        server.route("POST", kTarget, FakeReply::json(200, kReply));
        OstrelClient client(server.url(), std::make_shared<FakeDeviceSession>(server.address()));
        const OutgoingFile file{QStringLiteral("a.png"), QStringLiteral("image/png"), QByteArray(70000, 'x')};

        QVERIFY(awaitTask(client.uploadAttachment(QStringLiteral("agent 1"), file))->ok());
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(server.requests().at(1).header("Authorization"), "Bearer token-2");
        QCOMPARE(server.requests().at(1).body, server.requests().at(0).body);
        QCOMPARE(server.requests().at(1).header("Content-Type"), server.requests().at(0).header("Content-Type"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("sent");

        QTest::newRow("success without an attachment")
            << "agent 1" << 200 << QByteArray(R"({"file":{}})")
            << "Ostrel sent an answer this app does not understand. The app and the server may be different "
               "versions."
            << true;
        QTest::newRow("the server's failure") << "agent 1" << 413 << QByteArray(R"({"error":"That file is too big."})")
                                              << "That file is too big." << true;
        // As a path segment ".." would lead to another address, so the id is refused in the app
        // and the routed 200 is not reached.
        QTest::newRow("an agent id that names no agent") << ".." << 200 << QByteArray()
                                                         << "The request was not sent: an id cannot be empty, “.” or "
                                                            "“..”."
                                                         << false;
    }

    void failures()
    {
        QFETCH(QString, agent);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, sent);
        FakeServer server;
        server.route("POST", kTarget, FakeReply::json(status, body));
        OstrelClient client(server.url());
        auto uploaded = awaitTask(
            client.uploadAttachment(agent, OutgoingFile{QStringLiteral("a"), QStringLiteral("text/plain"), "x"}));
        QVERIFY(uploaded && !uploaded->ok());
        QCOMPARE(uploaded->error().message, message);
        // Counts connections and not requests, so a refused id may not even open one.
        QCOMPARE(server.connectionCount() > 0, sent);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestUpload)
#include "tst_upload.moc"
