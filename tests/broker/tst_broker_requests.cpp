// The broker's requests against a real server child, with the owner's
// confirmation faked: reading and dispatch, status, relayed admin
// operations, and owner-confirmed authorisations.

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include "BrokerTestSupport.h"
#include "broker/Broker.h"
#include "common/BrokerFraming.h"
#include "support/TestHelpers.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Confirms, refuses or cancels as told, or keeps the prompt open until the
// test answers.
class FakeOwner : public OwnerCheck {
public:
    enum class Answer { confirm, refuse, cancel, hold };

    // Notes the summary before anything else, so the tests can count prompts whatever the answer.
    // The outcome goes to done: an empty failure means confirmed.
    void confirm(const QString& summary, const Caller&, Done done) override
    {
        summaries << summary;
        std::optional<BrokerFailure> failure;
        switch (answer) {
        case Answer::hold:
            // Nothing is reported until answerOpen() is called. There is room for one held prompt,
            // which is enough because the broker opens one at a time.
            open = std::move(done);
            return;
        case Answer::confirm:
            break;
        case Answer::refuse:
            failure = BrokerFailure{QStringLiteral("Not confirmed.")};
            break;
        case Answer::cancel:
            failure = BrokerFailure{QStringLiteral("Canceled."), true};
            // The second field marks an owner who cancelled. It becomes "canceled":true in the
            // reply, which a plain refusal lacks.
            break;
        }
        // Answers from the event loop, after confirm() has returned, as a real prompt would.
        // Calling done here directly would run the broker's next step inside its own call.
        QTimer::singleShot(0, [done = std::move(done), failure] { done(failure); });
    }

    // Call it only while a prompt is held. The callback is taken out of open before it runs, so a
    // new confirmation started from within it can store its own.
    void answerOpen(std::optional<BrokerFailure> failure) { std::exchange(open, {})(failure); }

    Answer answer = Answer::confirm;
    QStringList summaries;
    Done open;
};

// Spaces after a JSON value are allowed, so the request keeps its meaning and only its length
// changes. The 19 bytes of the status request get 65,516 spaces to reach 65,535. The size must not
// be below the length of the JSON.
QByteArray padded(QByteArray json, qsizetype size)
{
    json.append(QByteArray(size - json.size(), ' '));
    return json;
}

// Keeps the order in which the server logged the requests. One without a text "op" gives an empty
// string, so it still shows in a comparison.
QStringList opsOf(const QList<QJsonObject>& requests)
{
    QStringList ops;
    for (const QJsonObject& request : requests)
        ops << request["op"].toString();
    return ops;
}

} // namespace

class BrokerRequestsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void unreadableAndUnknownRequests_data();
    void unreadableAndUnknownRequests();
    void status();
    void adminRelay();
    void authorize_data();
    void authorize();
    void oneConfirmationAtATime();

private:
    Slot<QByteArray> call(const QByteArray& request);
    QByteArray callAndWait(const QByteArray& request);

    QTemporaryDir m_dir;
    QString m_log;
    std::unique_ptr<ServerChild> m_server;
    FakeOwner m_owner;
    // Declared after the server and the owner it is built on, so it is destroyed before them.
    std::unique_ptr<Broker> m_broker;
};

// Runs before every test and every row, so each begins with a new server, a new broker and request
// ids that count from 1.
void BrokerRequestsTest::init()
{
    // The row's name is part of the file name, so each row has its own log and a name must not
    // contain a slash. Tests without rows have an empty tag, as in "server-status-.log".
    m_log = m_dir.filePath(QStringLiteral("server-%1-%2.log")
                               .arg(QTest::currentTestFunction(), QTest::currentDataTag()));
    Environment env = processEnvironment();
    env.insert("FAKE_SERVER_LOG", QFile::encodeName(m_log));
    auto started = ServerChild::start(QFile::encodeName(fakeServerProgram()), {}, env);
    QVERIFY(started.ok());
    m_server = std::move(started).value();
    // Brings back the default answer and drops the summaries and any prompt an earlier test left
    // held.
    m_owner = FakeOwner();
    m_broker = std::make_unique<Broker>(*m_server, m_owner);
}

void BrokerRequestsTest::cleanup()
{
    // The broker goes first because it works on *m_server.
    m_broker.reset();
    m_server.reset();
}

// Hands the request straight to the broker, without socket or caller check, and names this process
// as the caller. The callback keeps its own copy of the slot, so the reply has a place to go
// whether it comes before handle() returns or after the test stopped waiting.
Slot<QByteArray> BrokerRequestsTest::call(const QByteArray& request)
{
    auto slot = makeSlot<QByteArray>();
    m_broker->handle(request, Caller{::getpid(), ::getuid()}, [slot](QByteArray reply) { *slot = reply; });
    return slot;
}

// Runs the event loop while it waits, which the server's answers and FakeOwner's timer depend on.
// After a timeout it returns text that is not JSON, so a comparison with an expected reply fails
// and shows the cause.
QByteArray BrokerRequestsTest::callAndWait(const QByteArray& request)
{
    auto slot = call(request);
    if (!QTest::qWaitFor([&] { return slot->has_value(); }, brokerWaitMs))
        return "no reply";
    return **slot;
}

void BrokerRequestsTest::unreadableAndUnknownRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    // Three refusals for three stages: the request is too long or not a JSON object, its method or
    // operation is not offered, or its action is not an object.
    const QByteArray unreadable = R"({"error":"Ostrel could not read that request.","ok":false})";
    const QByteArray unknown = R"({"error":"Unknown request.","ok":false})";
    const QByteArray unknownAction = R"({"error":"Unknown action.","ok":false})";

    // One byte over the limit and otherwise a valid request; status() sends the same one at
    // exactly the limit.
    QTest::newRow("65,536 bytes") << padded(R"({"method":"status"})", brokerMaxRequestBytes + 1) << unreadable;
    QTest::newRow("not JSON") << QByteArray("{\"method\":") << unreadable;
    QTest::newRow("empty") << QByteArray() << unreadable;
    QTest::newRow("a list") << QByteArray(R"([{"method":"status"}])") << unreadable;
    QTest::newRow("bare text") << QByteArray(R"("status")") << unreadable;
    QTest::newRow("no method") << QByteArray(R"({"op":"devices"})") << unknown;
    QTest::newRow("method is a number") << QByteArray(R"({"method":3})") << unknown;
    QTest::newRow("unknown method") << QByteArray(R"({"method":"restart"})") << unknown;
    // The broker sends prepare, commit and abandon itself, around the owner's confirmation.
    // Relaying them for the app would let an action be committed without anyone being asked, so
    // all three are answered like unknown operations.
    QTest::newRow("admin prepare") << QByteArray(R"({"method":"admin","op":"prepare","action":{}})") << unknown;
    QTest::newRow("admin commit") << QByteArray(R"({"method":"admin","op":"commit","authorization":"a"})") << unknown;
    QTest::newRow("admin abandon") << QByteArray(R"({"method":"admin","op":"abandon","authorization":"a"})") << unknown;
    QTest::newRow("admin without op") << QByteArray(R"({"method":"admin"})") << unknown;
    QTest::newRow("admin op is a number") << QByteArray(R"({"method":"admin","op":1})") << unknown;
    QTest::newRow("authorize without action") << QByteArray(R"({"method":"authorize"})") << unknownAction;
    QTest::newRow("authorize with a text action")
        << QByteArray(R"({"method":"authorize","action":"pair.approve"})") << unknownAction;
}

void BrokerRequestsTest::unreadableAndUnknownRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);

    QCOMPARE(callAndWait(request), reply);
    // Whatever goes wrong here, nothing reaches the server.
    QCOMPARE(callAndWait(R"({"method":"admin","op":"devices"})").left(11), QByteArray(R"({"ok":true,)"));
    // The devices request is sent last and its reply awaited, so anything passed on earlier would
    // stand before it in the log.
    QCOMPARE(opsOf(fakeServerRequests(m_log)), QStringList{"devices"});
}

void BrokerRequestsTest::status()
{
    // The largest request that is read; the server's hello has no "build".
    const QByteArray request = padded(R"({"method":"status"})", brokerMaxRequestBytes);
    const QByteArray expected = R"({"ok":true,"result":{"server":{"build":null,"instanceId":"fake-instance","pid":)"
        + QByteArray::number(m_server->pid()) + R"(,"version":"1.0.0"}}})";
    QCOMPARE(callAndWait(request), expected);
    // The broker asks the server for its details with a hello of its own; the app's request is not
    // forwarded.
    QCOMPARE(opsOf(fakeServerRequests(m_log)), QStringList{"hello"});
}

void BrokerRequestsTest::adminRelay()
{
    // The app's "method" and "id" stay with the broker; the server sees the
    // operation, its own keys and the channel's id.
    const QByteArray reply = callAndWait(R"({"method":"admin","op":"pair.cancel","invitation":"inv-7","id":"app-1"})");
    // The id is 1 because this is the first request on a new channel, whatever id the app chose.
    // The comparison is between objects, so key order plays no part.
    const QJsonObject expected = jsonValue(R"({"id":1,"invitation":"inv-7","op":"pair.cancel"})").toObject();
    QCOMPARE(jsonValue(reply)["result"]["echo"].toObject(), expected);
    QCOMPARE(fakeServerRequests(m_log), QList<QJsonObject>{expected});

    // A refusal by the server reaches the app in the server's own words. The "fake" key tells the
    // fake server how to answer and gets there because the broker passes on keys it does not know.
    QCOMPARE(callAndWait(R"({"method":"admin","op":"devices","fake":{"okFalse":true,"error":"Pairing is off."}})"),
             QByteArray(R"({"error":"Pairing is off.","ok":false})"));
}

// The ops column also tells whether the owner was asked. A lone "prepare" means the broker gave up
// before the prompt, and two operations mean there was one prompt, followed by commit or abandon.
void BrokerRequestsTest::authorize_data()
{
    QTest::addColumn<QByteArray>("fake");  // steers the server's prepare, commit and abandon
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("ops");

    const int confirm = int(FakeOwner::Answer::confirm);
    const int refuse = int(FakeOwner::Answer::refuse);
    const int cancel = int(FakeOwner::Answer::cancel);
    const QStringList committed{"prepare", "commit"};
    const QStringList abandoned{"prepare", "abandon"};
    const QStringList prepared{"prepare"};
    const QByteArray notPrepared = R"({"error":"Ostrel could not prepare that.","ok":false})";

    QTest::newRow("confirmed") << QByteArray(R"({"commitResult":{"removed":"d1"}})") << confirm
                               << QByteArray(R"({"ok":true,"result":{"removed":"d1"}})") << committed;
    // A commit's result is passed on as it is, whether an object, text or null. A null must still
    // count as success and not as a missing result.
    QTest::newRow("confirmed, text result") << QByteArray(R"({"commitResult":"done"})") << confirm
                                            << QByteArray(R"({"ok":true,"result":"done"})") << committed;
    QTest::newRow("confirmed, null result") << QByteArray(R"({"commitResult":null})") << confirm
                                            << QByteArray(R"({"ok":true,"result":null})") << committed;
    QTest::newRow("commit refused") << QByteArray(R"({"commitError":"That device is gone."})") << confirm
                                    << QByteArray(R"({"error":"That device is gone.","ok":false})") << committed;
    QTest::newRow("cancelled") << QByteArray("{}") << cancel
                               << QByteArray(R"({"canceled":true,"error":"Canceled.","ok":false})") << abandoned;
    // The app hears what the owner decided, even when the server then fails to abandon the action.
    QTest::newRow("cancelled, abandon fails") << QByteArray(R"({"abandonFails":true})") << cancel
                                              << QByteArray(R"({"canceled":true,"error":"Canceled.","ok":false})")
                                              << abandoned;
    QTest::newRow("not confirmed") << QByteArray("{}") << refuse
                                   << QByteArray(R"({"error":"Not confirmed.","ok":false})") << abandoned;
    // The owner must not be asked about an action that cannot be described, so an empty summary
    // ends the request before the prompt. In the rows below a missing boot, an id of the wrong
    // type and a result that is no object end the same way. No abandon follows in these cases.
    QTest::newRow("empty summary")
        << QByteArray(R"({"prepareResult":{"id":"a","digest":"d","boot":"b","summary":""}})") << confirm
        << notPrepared << prepared;
    QTest::newRow("no boot") << QByteArray(R"({"prepareResult":{"id":"a","digest":"d","summary":"Remove?"}})")
                             << confirm << notPrepared << prepared;
    QTest::newRow("id is a number")
        << QByteArray(R"({"prepareResult":{"id":1,"digest":"d","boot":"b","summary":"Remove?"}})") << confirm
        << notPrepared << prepared;
    QTest::newRow("result is not an object") << QByteArray(R"({"prepareResult":"ready"})") << confirm
                                             << notPrepared << prepared;
    QTest::newRow("prepare refused") << QByteArray(R"({"prepareError":"Unknown claim."})") << confirm
                                     << QByteArray(R"({"error":"Unknown claim.","ok":false})") << prepared;
}

void BrokerRequestsTest::authorize()
{
    QFETCH(QByteArray, fake);
    QFETCH(int, answer);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, ops);

    m_owner.answer = FakeOwner::Answer(answer);
    // The steering goes inside the action, which the broker must forward unchanged; the comparison
    // with the logged action below relies on that.
    QJsonObject action{{"type", "device.revoke"}, {"deviceId", "d1"}, {"fake", jsonValue(fake)}};
    const QByteArray request = json::serialize(QJsonObject{{"method", "authorize"}, {"action", action}});
    QCOMPARE(callAndWait(request), reply);

    const QList<QJsonObject> requests = fakeServerRequests(m_log);
    QCOMPARE(opsOf(requests), ops);
    // Index 0 is valid because the operations were just compared, and each row expects at least a
    // prepare.
    QCOMPARE(requests[0]["action"].toObject(), action);
    QCOMPARE(m_owner.summaries.size(), ops.size() > 1 ? 1 : 0);
    if (ops.size() > 1) {
        // The server gets back exactly what it prepared.
        const QString id = "auth-" + QString::number(requests[0]["id"].toInteger());
        QCOMPARE(m_owner.summaries[0], QStringLiteral("Approve the device “Test”?"));
        QCOMPARE(requests[1]["authorization"].toString(), id);
        // The fake server forms its values from the id of the prepare request, so id 1 gives
        // "auth-1" and "digest-1". Only a commit has to return the digest and boot with the
        // authorisation.
        if (ops[1] == "commit") {
            QCOMPARE(requests[1]["digest"].toString(), "digest-" + QString::number(requests[0]["id"].toInteger()));
            QCOMPARE(requests[1]["boot"].toString(), QStringLiteral("boot-1"));
        }
    }

    // Every ending leaves the broker ready for the next authorisation.
    m_owner.answer = FakeOwner::Answer::confirm;
    // If the broker still held the last authorisation as open, this one would be refused as busy.
    const QByteArray next = callAndWait(R"({"method":"authorize","action":{"type":"device.revoke","deviceId":"d2"}})");
    QVERIFY2(next.startsWith(R"({"ok":true)"), next.constData());
}

void BrokerRequestsTest::oneConfirmationAtATime()
{
    const QByteArray busy = R"({"error":"Finish the confirmation that is already open.","ok":false})";
    // holdCommit makes the fake server keep back its answer to the commit, which holds the
    // authorisation open after the owner has confirmed.
    const QByteArray request = R"({"method":"authorize","action":{"type":"pair.approve","fake":{"holdCommit":true}}})";

    m_owner.answer = FakeOwner::Answer::hold;
    auto first = call(request);
    // The prompt appears only after the server has answered the prepare, so it has to be waited
    // for.
    QTRY_COMPARE_WITH_TIMEOUT(m_owner.summaries.size(), 1, brokerWaitMs);

    // While the owner looks at the prompt: a second authorisation is refused
    // at once, and other requests go on.
    auto second = call(request);
    // The event loop has not run since call(), so the refusal must have been given inside handle()
    // itself, without asking the server.
    QVERIFY(second->has_value());
    QCOMPARE(**second, busy);
    QVERIFY(callAndWait(R"({"method":"status"})").startsWith(R"({"ok":true)"));

    // While the server commits: still refused.
    m_owner.answerOpen(std::nullopt);
    // Waits until the commit has reached the server. Before that the refusal below would not show
    // that the broker is also busy while committing.
    QTRY_COMPARE_WITH_TIMEOUT(opsOf(fakeServerRequests(m_log)).count("commit"), 1, brokerWaitMs);
    QCOMPARE(callAndWait(request), busy);
    QVERIFY(!first->has_value());

    // Releases the held commit by another request, which also shows that relayed operations are
    // answered while a commit is still waiting.
    QVERIFY(callAndWait(R"({"method":"admin","op":"devices","fake":{"release":"commit"}})").startsWith(R"({"ok":true)"));
    QTRY_VERIFY_WITH_TIMEOUT(first->has_value(), brokerWaitMs);
    QVERIFY2((*first)->startsWith(R"({"ok":true,"result":{"committed")"), (*first)->constData());

    m_owner.answer = FakeOwner::Answer::confirm;
    QVERIFY(callAndWait(R"({"method":"authorize","action":{"type":"pair.approve"}})").startsWith(R"({"ok":true)"));
    // One prepare for the first authorisation and one for the last. The two refused in between
    // never reached the server.
    QCOMPARE(opsOf(fakeServerRequests(m_log)).count("prepare"), 2);
}

OSTREL_TEST_GUILESS_MAIN(BrokerRequestsTest)
#include "tst_broker_requests.moc"
