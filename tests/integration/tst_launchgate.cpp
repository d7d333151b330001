/*
 * Checks that network requests in test programs pass through a LaunchGate and that it refuses
 * addresses it was not opened for. One test looks at the managers the program hands out, one sends
 * client requests to several addresses, and one builds a gate around a single fake server. A
 * refusal looks like an ordinary refused connection, so the tests also count connections at the
 * fake servers to show that none was made.
 */
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QQmlEngine>
#include <QTest>

#include "api/OstrelClient.h"
#include "api/LaunchGate.h"
#include "UiSetup.h"
#include "api/NetworkAccess.h"
#include "support/Await.h"
#include "support/FakeServer.h"
#include "support/TestMain.h"
#include "support/TestServices.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Runs one GET through `manager` and gives the finished reply.
std::unique_ptr<QNetworkReply> fetch(QNetworkAccessManager& manager, const QUrl& url,
                                     QNetworkRequest::RedirectPolicy policy = QNetworkRequest::ManualRedirectPolicy)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, policy);
    // The caller owns the reply, but Qt also makes it a child of the manager. The manager must
    // therefore outlive the returned pointer, as the gate does in fixtureGate, where it is
    // declared first.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // Gives up after ten seconds and returns null, so callers check the pointer before reading the
    // reply.
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000))
        return nullptr;
    return reply;
}

} // namespace

class TestLaunchGate : public QObject {
    Q_OBJECT
private slots:
    void managersAreGatedInTestPrograms()
    {
        QObject owner;
        QVERIFY(qobject_cast<LaunchGate*>(NetworkAccess::make(&owner)));

        test::TestServices services;
        QQmlEngine engine;
        // The engine creates its manager when first asked for it, so the views must be set up
        // before the check below.
        setUpViews(engine, services.app());
        QVERIFY(qobject_cast<LaunchGate*>(engine.networkAccessManager()));
    }

    // The fake server is reachable; anything else fails as a refused connection
    // without a byte leaving the process.
    void refusedAddresses_data()
    {
        QTest::addColumn<QString>("address"); // %1: the fake server's port
        QTest::addColumn<bool>("allowed");
        // The only allowed row. Most refused rows keep its port and change one other part: the
        // host, the scheme or an added user name.
        QTest::newRow("the fake server") << "http://127.0.0.1:%1" << true;
        QTest::newRow("IPv6 loopback") << "http://[::1]:%1" << false;
        QTest::newRow("a user part") << "http://me@127.0.0.1:%1" << false;
        QTest::newRow("https") << "https://127.0.0.1:%1" << false;
        QTest::newRow("the owner's server") << "http://127.0.0.1:8800" << false;
        QTest::newRow("another machine") << "http://192.0.2.1:%1" << false;
    }

    void refusedAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        FakeServer server;
        server.route("GET", "/api/state", FakeReply::json(200, "{}"));
        // The row with port 8800 has no %1. replace() leaves it unchanged, where arg() would warn
        // about the missing marker.
        OstrelClient client(QUrl(QString(address).replace(QStringLiteral("%1"), QString::number(server.port()))));

        auto outcome = awaitTask(client.send<Ignored>(ApiRequest::get(QStringLiteral("/state"))));
        QVERIFY(outcome);
        QCOMPARE(outcome->ok(), allowed);
        if (!allowed)
            QCOMPARE(outcome->error().network, QNetworkReply::ConnectionRefusedError);
        // Tells a refusal by the gate from a request that reached the server and failed there.
        QCOMPARE(server.connectionCount(), allowed ? 1 : 0);
    }

    // A fixture gate lets through its port and the next one only, and a
    // redirect cannot carry a request past it even when Qt is asked to follow.
    void fixtureGate()
    {
        FakeServer server;
        FakeServer other;
        server.route("GET", "/away", FakeReply::redirect(302, other.address().toUtf8() + "/x"));
        other.route("GET", "/x", FakeReply::json(200, "{}"));
        const auto fixture = LaunchGuard::Fixture::parse(server.address());
        QVERIFY(fixture);
        LaunchGate gate(LaunchGuard::Mode::makeFixture(*fixture));

        // This policy asks Qt to follow the redirect. The caller must still see the 302 itself,
        // and the second server must see no connection.
        auto redirected = fetch(gate, QUrl(server.address() + "/away"), QNetworkRequest::NoLessSafeRedirectPolicy);
        QVERIFY(redirected);
        QCOMPARE(redirected->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 302);
        QCOMPARE(other.connectionCount(), 0);

        // The gate also lets through the port after its own. If the system happened to give the
        // second server that port, a direct request would be allowed, so the check is skipped.
        if (other.port() != server.port() + 1) {
            auto direct = fetch(gate, QUrl(other.address() + "/x"));
            QVERIFY(direct);
            QCOMPARE(direct->error(), QNetworkReply::ConnectionRefusedError);
            QCOMPARE(other.connectionCount(), 0);
        }
    }
};

OSTREL_TEST_GUILESS_MAIN(TestLaunchGate)
#include "tst_launchgate.moc"
