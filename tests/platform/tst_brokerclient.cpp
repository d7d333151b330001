// The broker link against a fake broker listening in this process on a
// temporary runtime folder (the link accepts this test program as its
// broker), and once against the real ostrel-broker.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "platform/linux/BrokerClient.h"
#include "common/BrokerFraming.h"
#include "pairing/DeviceBroker.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Reads one framed request per connection and answers with `reply`, or
// closes without a word when `closeMidCall` is set.
class FakeBroker : public QObject {
public:
    // The bare JSON body; brokerFrame() adds the framing when it is sent.
    QByteArray reply;
    bool closeMidCall = false;
    // Grows over the whole run and is never cleared, as are the two counters below, so tests look
    // at the last entry or compare with a count taken beforehand.
    QList<QJsonObject> requests;
    int connections = 0;
    int closed = 0;

    // A local socket cannot be created in a folder that does not exist, so the parent folders are
    // made first.
    bool listen(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).path());
        connect(&m_server, &QLocalServer::newConnection, this, &FakeBroker::take);
        return m_server.listen(path);
    }

private:
    void take()
    {
        // Several connections may be waiting when the signal is handled, so the queue is drained
        // until it returns null.
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            ++connections;
            // One reader per connection, so bytes of two calls never mix. The readyRead lambda
            // holds the shared pointer, which keeps the reader alive between reads and frees it
            // with the socket.
            auto reader = std::make_shared<BrokerFrameReader>();
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
                ++closed;
                // Deleted later because this runs inside one of the socket's own signals.
                socket->deleteLater();
            });
            connect(socket, &QLocalSocket::readyRead, this, [this, socket, reader] {
                reader->feed(socket->readAll());
                // A frame can arrive in pieces; until the reader has the whole of it, nothing is
                // recorded or answered and the next readyRead carries on.
                if (reader->status() != BrokerFrameReader::Status::complete)
                    return;
                // Stored before the reply is written, so a test that has its answer can already
                // rely on requests.last(). A call closed without a reply is recorded too.
                requests.append(QJsonDocument::fromJson(reader->body()).object());
                if (!closeMidCall)
                    socket->write(brokerFrame(reply));
                // Bytes still waiting to be written go out before the socket closes, so the reply
                // is not cut short.
                socket->disconnectFromServer();
            });
        }
    }

    QLocalServer m_server;
};

using Failure = BrokerCallFailure;

} // namespace

class TestBrokerClient : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    QString m_socket;
    // Shared by all the tests, so each sets `reply` before a call whose answer it checks. Declared
    // after the folder, it is destroyed first and stops listening before the folder is removed.
    FakeBroker m_broker;

    // `broker` is the program the link expects at the far end of the socket. The fake broker runs
    // inside this process, so the default is this test's own executable. With `normal` false the
    // link makes no connection.
    BrokerClient client(bool normal = true, QString broker = QCoreApplication::applicationFilePath())
    {
        return BrokerClient(BrokerClient::Options{normal, m_socket, broker});
    }

private slots:
    void initTestCase()
    {
        m_socket = m_folder.filePath(QStringLiteral("run/ostrel/broker.sock"));
        QVERIFY(m_broker.listen(m_socket));
    }

    void envelopes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QJsonValue>("result");
        QTest::addColumn<QString>("message"); // empty when it succeeds
        // Tells an owner's "no" apart from other refusals, which also carry a message.
        QTest::addColumn<bool>("canceled");
        QTest::newRow("result") << QByteArray(R"({"ok":true,"result":{"a":1}})") << QJsonValue(QJsonObject{{"a", 1}})
                                << QString() << false;
        // An empty object is still a value and succeeds, unlike the null and missing results in
        // the next two rows, which fail although ok is true.
        QTest::newRow("empty object result") << QByteArray(R"({"ok":true,"result":{}})") << QJsonValue(QJsonObject())
                                             << QString() << false;
        QTest::newRow("null result") << QByteArray(R"({"ok":true,"result":null})") << QJsonValue()
                                     << "Ostrel refused that." << false;
        QTest::newRow("no result") << QByteArray(R"({"ok":true})") << QJsonValue() << "Ostrel refused that." << false;
        QTest::newRow("refused with its sentence") << QByteArray(R"({"ok":false,"error":"Not now."})") << QJsonValue()
                                                   << "Not now." << false;
        QTest::newRow("cancelled") << QByteArray(R"({"canceled":true,"error":"Not confirmed.","ok":false})")
                                   << QJsonValue() << "Not confirmed." << true;
        // ok decides alone: with false, the result is dropped, and as there is no error text the
        // general sentence stands in.
        QTest::newRow("refused with a result") << QByteArray(R"({"ok":false,"result":1})") << QJsonValue()
                                               << "Ostrel refused that." << false;
        QTest::newRow("refused alone") << QByteArray(R"({"ok":false})") << QJsonValue() << "Ostrel refused that."
                                       << false;
    }
    void envelopes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QJsonValue, result);
        QFETCH(QString, message);
        QFETCH(bool, canceled);
        m_broker.reply = reply;
        BrokerClient link = client();
        // The fake broker shares this thread and can only accept and answer while events are
        // processed, so the task has to be run to its end here rather than blocked on.
        const auto answer = finishTask(link.send(QJsonObject{{"method", "admin"}, {"op", "devices"}}));
        QCOMPARE(m_broker.requests.last(), (QJsonObject{{"method", "admin"}, {"op", "devices"}}));
        if (message.isEmpty()) {
            QVERIFY(answer);
            QCOMPARE(answer.value(), result);
        } else {
            QVERIFY(!answer);
            // The fields are message, unreachable and canceled. A broker that refuses has been
            // reached, so the middle one is false in every row.
            QCOMPARE(answer.error(), (Failure{message, false, canceled}));
        }
    }

    // These differ from refusals: the reply is no valid envelope at all. It must be a JSON object
    // whose ok is a real boolean, so the text "yes" does not pass even with a result beside it.
    void undecodableReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("not JSON") << QByteArray("ok");
        QTest::newRow("an array") << QByteArray("[true]");
        QTest::newRow("no ok") << QByteArray(R"({"result":1})");
        QTest::newRow("ok as text") << QByteArray(R"({"ok":"yes","result":1})");
    }
    void undecodableReplies()
    {
        QFETCH(QByteArray, reply);
        // Called directly on the bytes, with no socket or fake broker involved.
        const auto answer = BrokerClient::readEnvelope(reply);
        QVERIFY(!answer);
        // Only the opening is compared, since what follows the colon depends on what was wrong
        // with the reply.
        QVERIFY(answer.error().message.startsWith(QStringLiteral("The broker’s reply could not be read: ")));
        QVERIFY(!answer.error().unreachable && !answer.error().canceled);
    }

    void authorizeSendsTheAction()
    {
        m_broker.reply = R"({"ok":true,"result":true})";
        BrokerClient link = client();
        QVERIFY(finishTask(link.authorize({{"type", "agent.look"}, {"agentId", "a1"}, {"access", "workspace"}})));
        // The caller passes the bare action; authorize() wraps it under "action" and adds the
        // method.
        QCOMPARE(m_broker.requests.last(),
                 (QJsonObject{{"method", "authorize"},
                              {"action", QJsonObject{{"type", "agent.look"}, {"agentId", "a1"}, {"access", "workspace"}}}}));
    }

    // The pairing host's operations: relayed ones go as admin requests, and
    // approving and removing as authorisations the broker confirms with the
    // owner first. The result reads as each operation's value.
    void deviceOperations_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QJsonObject>("request");
        // One telling piece of the result stands for the whole: the first device's label, the
        // invitation's three fields joined by spaces, the claim's code, or "done" where there is
        // nothing to read.
        QTest::addColumn<QString>("value");   // what was read, when it succeeds
        QTest::addColumn<QString>("failure"); // the start of the failure's sentence
        QTest::addColumn<bool>("canceled");
        const QJsonObject devices{{"method", "admin"}, {"op", "devices"}};
        const QJsonObject start{{"method", "admin"}, {"op", "pair.start"}};
        const QJsonObject status{{"method", "admin"}, {"op", "pair.status"}};
        const QJsonObject cancel{{"method", "admin"}, {"op", "pair.cancel"}, {"invitation", "inv-1"}};
        const QJsonObject approve{{"method", "authorize"},
                                  {"action", QJsonObject{{"type", "pair.approve"}, {"claim", "c1"}, {"code", "123456"}}}};
        const QJsonObject revoke{{"method", "authorize"},
                                 {"action", QJsonObject{{"type", "device.revoke"}, {"deviceId", "d1"}}}};
        const QString unreadable = QStringLiteral("The broker’s reply could not be read: ");

        QTest::newRow("devices")
            << "devices"
            << QByteArray(R"({"ok":true,"result":{"devices":[{"id":"d1","label":"Tablet","platform":"iPad","enrolledAt":"2026-01-02T10:00:00Z"}]}})")
            << devices << "Tablet" << QString() << false;
        // The envelope is valid and has a result, so this fails one step later, when the operation
        // looks for its list. The failure reads like that of a broken envelope, not like a
        // refusal.
        QTest::newRow("devices without a list") << "devices" << QByteArray(R"({"ok":true,"result":{}})") << devices
                                                << QString() << unreadable << false;
        QTest::newRow("start")
            << "start"
            << QByteArray(R"({"ok":true,"result":{"id":"inv-1","text":"OSTREL1.abc","expiresAt":"2026-01-02T10:05:00Z"}})")
            << start << "inv-1 OSTREL1.abc 2026-01-02T10:05:00Z" << QString() << false;
        QTest::newRow("start without a text")
            << "start" << QByteArray(R"({"ok":true,"result":{"id":"inv-1","expiresAt":"2026-01-02T10:05:00Z"}})")
            << start << QString() << unreadable << false;
        QTest::newRow("status")
            << "status"
            << QByteArray(R"({"ok":true,"result":{"state":"claimed","id":"inv-1","claim":{"id":"c1","label":"Phone","platform":"iPhone","code":"123456"}}})")
            << status << "123456" << QString() << false;
        QTest::newRow("cancel") << "cancel" << QByteArray(R"({"ok":true,"result":{}})") << cancel << "done"
                                << QString() << false;
        // Cancelling needs no data back, yet null still fails, because the envelope rule about
        // missing results applies before the operation sees anything. The row above passes with an
        // empty object.
        QTest::newRow("cancel answered with null") << "cancel" << QByteArray(R"({"ok":true,"result":null})") << cancel
                                                   << QString() << "Ostrel refused that." << false;
        // Approving is answered with true and revoking with an empty object; both read as "done",
        // so the kind of result does not matter as long as there is one.
        QTest::newRow("approve") << "approve" << QByteArray(R"({"ok":true,"result":true})") << approve << "done"
                                 << QString() << false;
        QTest::newRow("approve cancelled by the owner")
            << "approve" << QByteArray(R"({"canceled":true,"error":"Not confirmed.","ok":false})") << approve
            << QString() << "Not confirmed." << true;
        QTest::newRow("revoke") << "revoke" << QByteArray(R"({"ok":true,"result":{}})") << revoke << "done"
                                << QString() << false;
        QTest::newRow("revoke refused") << "revoke" << QByteArray(R"({"ok":false,"error":"Unknown device."})")
                                        << revoke << QString() << "Unknown device." << false;
    }
    void deviceOperations()
    {
        QFETCH(QString, op);
        QFETCH(QByteArray, reply);
        QFETCH(QJsonObject, request);
        QFETCH(QString, value);
        QFETCH(QString, failure);
        QFETCH(bool, canceled);
        m_broker.reply = reply;
        BrokerClient link = client();
        BrokerDevices devices(link);
        std::optional<Failure> failed;
        QString read;
        // Generic because every operation returns its own result type. It fills either `read` or
        // `failed`, and the one left untouched must match the row's empty column below.
        auto outcome = [&](const auto& answer, auto describe) {
            if (answer)
                read = describe(answer.value());
            else
                failed = answer.error();
        };
        auto done = [](const BrokerDone&) { return QStringLiteral("done"); };
        // value(0) gives a default device for an empty list, so a lost entry shows up as a failed
        // comparison instead of an out-of-range access.
        if (op == QLatin1StringView("devices"))
            outcome(finishTask(devices.listDevices()), [](const QList<PairedDevice>& list) { return list.value(0).label; });
        else if (op == QLatin1StringView("start"))
            outcome(finishTask(devices.startPairing()), [](const HostInvitation& i) {
                return i.id + u' ' + i.text + u' ' + i.expiresAt;
            });
        else if (op == QLatin1StringView("status"))
            outcome(finishTask(devices.pairingStatus()),
                    [](const PairingStatus& s) { return s.claim ? s.claim->code : QString(); });
        else if (op == QLatin1StringView("cancel"))
            outcome(finishTask(devices.cancelPairing(QStringLiteral("inv-1"))), done);
        else if (op == QLatin1StringView("approve"))
            outcome(finishTask(devices.approvePairing(QStringLiteral("c1"), QStringLiteral("123456"))), done);
        else
            outcome(finishTask(devices.revokeDevice(QStringLiteral("d1"))), done);

        // Checked for failing rows as well: whatever the answer, the request must have had the
        // right shape.
        QCOMPARE(m_broker.requests.last(), request);
        QCOMPARE(read, value);
        QCOMPARE(failed.has_value(), !failure.isEmpty());
        if (failed) {
            // A prefix match serves both kinds of row: refusals give their full sentence,
            // unreadable replies only the fixed start.
            QVERIFY2(failed->message.startsWith(failure), qPrintable(failed->message));
            QCOMPARE(failed->canceled, canceled);
            QVERIFY(!failed->unreachable);
        }
    }

    void deviceOperationsWithoutABrokerAreUnreachable()
    {
        // BrokerDevices adds no failure of its own here; the link's unreachable failure comes
        // through unchanged.
        BrokerClient link = client(false);
        BrokerDevices devices(link);
        const auto answer = finishTask(devices.listDevices());
        QCOMPARE(answer.error(), (Failure{BrokerClient::unreachableText, true, false}));
    }

    void brokerClosingMidCallIsUnreachable()
    {
        // The broker takes the whole request and then hangs up, so the link sees a connection that
        // worked and ended without a reply.
        m_broker.closeMidCall = true;
        BrokerClient link = client();
        const auto answer = finishTask(link.call(QJsonObject{{"method", "status"}}));
        // Reset before the checks, because a failing QVERIFY returns from the function at once and
        // would leave the flag set for the tests that follow.
        m_broker.closeMidCall = false;
        QVERIFY(!answer);
        // call() reports its failure as the sentence alone, whereas send() gives the full failure
        // with its flags.
        QCOMPARE(answer.error(), BrokerClient::unreachableText);
        // The next call connects afresh and is answered.
        m_broker.reply = R"({"ok":true,"result":1})";
        QCOMPARE(finishTask(link.call(QJsonObject{{"method", "status"}})).value(), QJsonValue(1));
    }

    void testLaunchNeverConnects()
    {
        const int before = m_broker.connections;
        BrokerClient link = client(false);
        const auto answer = finishTask(link.send(QJsonObject{{"method", "status"}}));
        QCOMPARE(answer.error(), (Failure{BrokerClient::unreachableText, true, false}));
        // Barrier: a normal call is the next connection the broker sees.
        m_broker.reply = R"({"ok":true,"result":1})";
        BrokerClient normal = client();
        QVERIFY(finishTask(normal.send(QJsonObject{{"method", "status"}})));
        // Had the test launch connected as well, its connection would have come first and the
        // count would be before + 2.
        QCOMPARE(m_broker.connections, before + 1);
    }

    void anotherProgramIsNotTheBroker()
    {
        const qsizetype requests = m_broker.requests.size();
        const int closed = m_broker.closed;
        // The socket is the right one, but the process listening on it is this test and not
        // /bin/true, so the link has to give up after connecting and before sending.
        BrokerClient link = client(true, QStringLiteral("/bin/true"));
        const auto answer = finishTask(link.send(QJsonObject{{"method", "status"}}));
        QCOMPARE(answer.error(), (Failure{BrokerClient::unreachableText, true, false}));
        // The connection ends without a request.
        QTRY_COMPARE(m_broker.closed, closed + 1);
        // Looked at only once the connection has closed, when no request can still be on its way.
        QCOMPARE(m_broker.requests.size(), requests);
    }

    // Runs the real broker, a fake server and the small status program as separate processes, with
    // a folder layout like an installation and an environment of their own.
    void realBrokerAnswersStatus()
    {
        // The status program looks for the broker in its own folder, so all three programs are
        // copied side by side under the names they are expected to have.
        const QString installed = m_folder.filePath(QStringLiteral("installed"));
        QVERIFY(QDir().mkpath(installed));
        auto place = [&](const QString& from, const QString& name) {
            const QString to = installed + u'/' + name;
            // QFile::copy does not overwrite and returns false if the target exists; the folder is
            // new, so each name is free.
            return QFile::copy(from, to)
                && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        QVERIFY(place(QStringLiteral(OSTREL_BROKER), QStringLiteral("ostrel-broker")));
        QVERIFY(place(QStringLiteral(FAKE_SERVER), QStringLiteral("ostrel-server")));
        QVERIFY(place(QStringLiteral(LINK_STATUS), QStringLiteral("ostrel")));

        // Kept apart from the fake broker's run folder, so the two sockets, both named
        // ostrel/broker.sock, do not collide.
        const QString base = m_folder.filePath(QStringLiteral("real"));
        QVERIFY(QDir().mkpath(base + QStringLiteral("/home")));
        QVERIFY(QDir().mkpath(base + QStringLiteral("/run")));
        // These bits make mode 0700, which the XDG rules demand of a runtime folder.
        QFile::setPermissions(base + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), base + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), base + QStringLiteral("/run"));
        env.insert(QStringLiteral("FAKE_SERVER_LOG"), base + QStringLiteral("/server.log"));
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));

        QProcess broker;
        broker.setProcessEnvironment(env);
        // The broker's error output goes to the test's own, so its messages appear beside a
        // failure.
        broker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        broker.start(installed + QStringLiteral("/ostrel-broker"), {QStringLiteral("--service")});
        QVERIFY(broker.waitForStarted());
        // Asking earlier would find nothing to connect to; the socket file is the sign that the
        // broker has got that far.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(base + QStringLiteral("/run/ostrel/broker.sock")), 20000);

        // The server starts beside the socket; ask until it has said hello.
        QByteArray out;
        // The macro evaluates the lambda again until it returns true, and each try starts a new
        // status program. That program exits with 0 for a result and 1 for a failure, so an early
        // "not yet" simply leads to another try.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QProcess app;
                app.setProcessEnvironment(env);
                app.start(installed + QStringLiteral("/ostrel"));
                if (!app.waitForFinished(20000))
                    return false;
                // Overwritten by each finished try, so after the loop it holds the output of the
                // one that succeeded.
                out = app.readAllStandardOutput();
                return app.exitCode() == 0;
            }(),
            20000);
        // The program prints the result without its envelope, so "server" is found at the top
        // level and not under "result".
        const QJsonObject server = QJsonDocument::fromJson(out).object().value("server").toObject();
        QCOMPARE(server.value("instanceId").toString(), QStringLiteral("fake-instance"));

        ::kill(pid_t(broker.processId()), SIGTERM);
        // Waits for the broker to end after SIGTERM, so it is gone before its folders are removed.
        QVERIFY(broker.waitForFinished(20000));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestBrokerClient)
#include "tst_brokerclient.moc"
