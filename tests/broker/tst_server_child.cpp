// The admin channel against a real child: replies matched by id, stray and
// broken lines, refusals, the channel's end and its line-length bound.

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include "BrokerTestSupport.h"
#include "broker/ServerChild.h"
#include "support/TestHelpers.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// The apostrophe is the typographic one; failures are compared with this text character by
// character.
const QString stopped = QStringLiteral("Ostrel’s server stopped.");

} // namespace

// Each test function, and each row of a data-driven one, talks to a fresh child started in init().
// What the fake server does with a request is set by the "fake" object inside that request.
class ServerChildTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void repliesFindTheirRequests();
    void strayLinesAreSkipped();
    void refusals_data();
    void refusals();
    void channelEndFailsEveryRequest();
    void longLines_data();
    void longLines();
    void startFailure();

private:
    // Sends the request without waiting. The slot stays empty until the outcome arrives, so a test
    // can have several requests open at once.
    Slot<ServerChild::Outcome> send(const QByteArray& request);

    QTemporaryDir m_dir;
    QString m_log;
    std::unique_ptr<ServerChild> m_child;
};

void ServerChildTest::init()
{
    // The name comes from the function, not the row, so rows of one function share a log path. The
    // two tests that count logged requests have no rows.
    m_log = m_dir.filePath(QStringLiteral("server-%1.log").arg(QTest::currentTestFunction()));
    Environment env = processEnvironment();
    // Tells the fake server where to log; fakeServerRequests() reads the same file back.
    env.insert("FAKE_SERVER_LOG", QFile::encodeName(m_log));
    auto started = ServerChild::start(QFile::encodeName(fakeServerProgram()), {}, env);
    // The message may be evaluated even when the check holds, so error() is asked for only after a
    // failed start.
    QVERIFY2(started.ok(), qPrintable(started.ok() ? QString() : started.error().message));
    m_child = std::move(started).value();
}

void ServerChildTest::cleanup()
{
    // Gives up this test's child before init() starts the next one.
    m_child.reset();
}

Slot<ServerChild::Outcome> ServerChildTest::send(const QByteArray& request)
{
    // The callback keeps its own copy of the slot, because it may run long after this function has
    // returned.
    auto slot = makeSlot<ServerChild::Outcome>();
    m_child->request(jsonValue(request).toObject(), [slot](ServerChild::Outcome outcome) { *slot = outcome; });
    return slot;
}

void ServerChildTest::repliesFindTheirRequests()
{
    // The server holds the first reply until the second request has come,
    // then writes both answers at once, the second one first.
    QStringList order;
    // Both callbacks append the tag their reply echoes, so the list shows the order in which
    // replies were delivered.
    m_child->request(jsonValue(R"({"op":"devices","tag":"a","fake":{"hold":"a"}})").toObject(),
                     [&order](ServerChild::Outcome o) { order << o->toObject()["echo"].toObject()["tag"].toString(); });
    m_child->request(jsonValue(R"({"op":"devices","tag":"b","fake":{"release":"a"}})").toObject(),
                     [&order](ServerChild::Outcome o) { order << o->toObject()["echo"].toObject()["tag"].toString(); });
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, brokerWaitMs);
    QCOMPARE(order, (QStringList{"b", "a"}));

    const QList<QJsonObject> requests = fakeServerRequests(m_log);
    QCOMPARE(requests.size(), 2);
    // Ids count up from 1 for each child, in the order of sending, although the answers came the
    // other way round.
    QCOMPARE(requests[0]["id"].toInteger(), 1);
    QCOMPARE(requests[1]["id"].toInteger(), 2);
}

void ServerChildTest::strayLinesAreSkipped()
{
    // Broken lines, ids that are not whole numbers and an id nobody waits for
    // come first; the real reply arrives split in two writes and is sent twice.
    const QByteArray first = R"({"op":"devices","tag":"first","fake":{"split":true,"duplicate":true,"raw":[
        "not json", "[1,2]", "{\"ok\":true}", "{\"id\":\"1\",\"ok\":true,\"result\":\"wrong\"}",
        "{\"id\":1.5,\"ok\":true,\"result\":\"wrong\"}", "{\"id\":999,\"ok\":true,\"result\":\"stray\"}"]}})";
    // This is the child's first request, so it has id 1. The string "1" and the number 1.5 are
    // near misses: a lenient conversion or a truncation would take either for this request and
    // deliver "wrong".
    auto a = send(first);
    QTRY_VERIFY_WITH_TIMEOUT(a->has_value(), brokerWaitMs);
    QVERIFY((*a)->ok());
    QCOMPARE((*a)->value()["echo"]["tag"].toString(), QStringLiteral("first"));

    // By now the first reply's duplicate has no request left to answer. This later request must
    // get its own reply, not that leftover.
    auto b = send(R"({"op":"devices","tag":"second"})");
    QTRY_VERIFY_WITH_TIMEOUT(b->has_value(), brokerWaitMs);
    QCOMPARE((*b)->value()["echo"]["tag"].toString(), QStringLiteral("second"));
}

void ServerChildTest::refusals_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");  // the failure's message, or the result as JSON

    QTest::newRow("refused with a sentence")
        << QByteArray(R"({"op":"pair.status","fake":{"okFalse":true,"error":"That code has ended."}})") << false
        << "That code has ended.";
    // With no error text, or with one that is not a string as in the next row, a fixed sentence
    // stands in.
    QTest::newRow("refused without one")
        << QByteArray(R"({"op":"pair.status","fake":{"okFalse":true}})") << false << "Ostrel refused that.";
    QTest::newRow("refused with a number for a sentence")
        << QByteArray(R"({"op":"pair.status","fake":{"okFalse":true,"error":7}})") << false << "Ostrel refused that.";
    // A missing result is no failure: the request succeeds with a JSON null.
    QTest::newRow("ok without a result")
        << QByteArray(R"({"op":"pair.status","fake":{"noResult":true}})") << true << "null";
}

void ServerChildTest::refusals()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, ok);
    QFETCH(QString, text);

    auto reply = send(request);
    QTRY_VERIFY_WITH_TIMEOUT(reply->has_value(), brokerWaitMs);
    QCOMPARE((*reply)->ok(), ok);
    if (ok) {
        QCOMPARE(QString::fromUtf8(json::serialize((*reply)->value())), text);
    } else {
        QCOMPARE((*reply)->error(), BrokerFailure{text});
    }
}

void ServerChildTest::channelEndFailsEveryRequest()
{
    // Two requests are still unanswered when the third makes the server close the channel. All
    // three must fail, including the one that caused the end.
    auto a = send(R"({"op":"devices","fake":{"noReply":true}})");
    auto b = send(R"({"op":"devices","fake":{"noReply":true}})");
    auto c = send(R"({"op":"devices","fake":{"closeAdmin":true}})");
    for (const auto& slot : {a, b, c}) {
        QTRY_VERIFY_WITH_TIMEOUT(slot->has_value(), brokerWaitMs);
        QCOMPARE((*slot)->error(), BrokerFailure{stopped});
    }

    // A request made after the end fails with the same message. The log still holds three entries,
    // so this one never got to the server.
    auto later = send(R"({"op":"devices"})");
    QTRY_VERIFY(later->has_value());
    QCOMPARE((*later)->error(), BrokerFailure{stopped});
    QCOMPARE(fakeServerRequests(m_log).size(), 3);
}

void ServerChildTest::longLines_data()
{
    QTest::addColumn<qint64>("flood");
    QTest::addColumn<bool>("channelStays");

    // The bound is inclusive: exactly maxPendingBytes without a line feed are still held, and one
    // byte more ends the channel.
    QTest::newRow("exactly 4 MiB pending") << qint64(ServerChild::maxPendingBytes) << true;
    QTest::newRow("one byte more") << qint64(ServerChild::maxPendingBytes + 1) << false;
}

void ServerChildTest::longLines()
{
    QFETCH(qint64, flood);
    QFETCH(bool, channelStays);

    // Without a line feed the bytes stay pending; then, if the channel is
    // still open, a line feed ends the junk line and the reply follows.
    QJsonObject request{{"op", "devices"}, {"fake", QJsonObject{{"flood", flood}, {"thenReply", channelStays}}}};
    // The outcome tells which side of the bound was hit: a normal reply means the junk line was
    // dropped and the channel survived, a failure means it was closed.
    auto slot = makeSlot<ServerChild::Outcome>();
    m_child->request(request, [slot](ServerChild::Outcome o) { *slot = o; });
    QTRY_VERIFY_WITH_TIMEOUT(slot->has_value(), brokerWaitMs);
    QCOMPARE((*slot)->ok(), channelStays);
    if (!channelStays)
        QCOMPARE((*slot)->error(), BrokerFailure{stopped});
}

void ServerChildTest::startFailure()
{
    // A program that cannot be started is reported at once in the returned result, with its path
    // and the system's reason, not later through a request. The child from init() plays no part.
    auto started = ServerChild::start("/nonexistent/ostrel-server", {}, processEnvironment());
    QVERIFY(!started.ok());
    QCOMPARE(started.error().message, QStringLiteral("Could not start /nonexistent/ostrel-server: No such file or directory"));
}

OSTREL_TEST_GUILESS_MAIN(ServerChildTest)
#include "tst_server_child.moc"
