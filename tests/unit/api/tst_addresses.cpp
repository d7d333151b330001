/*
 * Checks how typed server addresses and ids become the URLs and paths that the client requests.
 * Typed text goes through normalizeAddress, which gives a bare origin or nothing, and
 * nextPortAddress moves such an address one port up. Ids go through pathSegment, whose encoding or
 * refusal shows again in secret paths, filled path templates and the addresses of attachments and
 * background images. The last table covers the query that the events path gets for a server on
 * this computer.
 */
#include <QTest>

#include "api/ApiPath.h"
#include "api/OstrelClient.h"
#include "support/TestMain.h"

using namespace ostrel;

class TestAddresses : public QObject {
    Q_OBJECT
private slots:
    void normalizeAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected"); // empty: none

        QTest::newRow("localhost with port, slash and spaces") << " localhost:8800/ \n" << "http://localhost:8800";
        QTest::newRow("loopback with port") << "127.0.0.1:8800" << "http://127.0.0.1:8800";
        QTest::newRow("localhost gets no port added") << "localhost" << "http://localhost";
        QTest::newRow("a LAN address gets https") << "192.168.1.20:8800" << "https://192.168.1.20:8800";
        QTest::newRow("capital L is not localhost") << "Localhost:8800" << "https://localhost:8800";
        // The scheme is chosen before the path is dropped: "localhost/x" is not plain localhost,
        // so it gets https, and only then does "/x" go.
        QTest::newRow("localhost with a path is judged as one piece") << "localhost/x" << "https://localhost";
        QTest::newRow("path, query and fragment are dropped") << "http://mac.local:8800/a/b?c=d#e"
                                                              << "http://mac.local:8800";
        QTest::newRow("a typed https scheme stays") << "https://127.0.0.1:8800" << "https://127.0.0.1:8800";
        // The text starts with "me", so it gets https. The user name and password do not reach the
        // result.
        QTest::newRow("a user before localhost decides the scheme") << "me:pw@localhost:8800"
                                                                    << "https://localhost:8800";
        QTest::newRow("an explicit default port stays") << "https://mac.local:443" << "https://mac.local:443";
        QTest::newRow("IPv6 loopback") << "http://[::1]:8800" << "http://[::1]:8800";
        QTest::newRow("other schemes") << "ftp://mac.local" << "";
        QTest::newRow("the scheme must be written in lower case") << "HTTP://mac.local" << "";
        // From here on the rows have no usable host, scheme or port, and the result is no address
        // at all.
        QTest::newRow("no host") << "http://:8800" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("white space") << " \t\n" << "";
        QTest::newRow("slashes") << "///" << "";
        QTest::newRow("not an address") << "http://a b" << "";
        QTest::newRow("port out of range") << "http://mac.local:70000" << "";
    }

    void normalizeAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        const std::optional<QUrl> url = OstrelClient::normalizeAddress(typed);
        // No address is compared as an empty string, which is how the table writes it.
        QCOMPARE(url ? OstrelClient::absoluteText(*url) : QString(), expected);
    }

    void nextPortAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("explicit port") << "http://127.0.0.1:8800" << "http://127.0.0.1:8801";
        // A port left out counts as the default of the scheme, 80 or 443, before one is added.
        QTest::newRow("http without a port") << "http://mac.local" << "http://mac.local:81";
        QTest::newRow("https without a port") << "https://mac.local" << "https://mac.local:444";
        // 65535 + 1 is no valid port, so there is no next address and no wrap to 0.
        QTest::newRow("last port") << "http://mac.local:65535" << "";
        QTest::newRow("not an address") << "ftp://mac.local" << "";
    }

    void nextPortAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(OstrelClient::nextPortAddress(typed).value_or(QString()), expected);
    }

    // Ids become exactly one path segment; names that would climb or vanish are refused.
    void pathSegments_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::newRow("unreserved characters stay") << "AZaz09-._~" << "AZaz09-._~";
        QTest::newRow("space and slash") << "my key/2" << "my%20key%2F2";
        QTest::newRow("query, fragment and percent") << "a?b#c%d" << "a%3Fb%23c%25d";
        // The letter is encoded as its two UTF-8 bytes, C3 and A9, not as its single code point
        // E9.
        QTest::newRow("UTF-8 bytes in upper-case hex") << "é" << "%C3%A9";
        // Only a name that is exactly one or two dots is refused, because URL resolution treats
        // those segments as "here" and "up". The three rows after this one hold the refused ids.
        QTest::newRow("dots inside a name stay") << "..a" << "..a";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("dot") << "." << "";
        QTest::newRow("dot dot") << ".." << "";
    }

    void pathSegments()
    {
        QFETCH(QString, id);
        QFETCH(QString, expected);
        const auto segment = pathSegment(id);
        QCOMPARE(segment ? *segment : QString(), expected);

        const auto secret = OstrelClient::secretPath(id);
        // secretPath follows the same rule: "my key/2" becomes "/secrets/my%20key%2F2", and a
        // refused id gives no path instead of a bare "/secrets/".
        QCOMPARE(secret ? *secret : QString(), expected.isEmpty() ? QString() : "/secrets/" + expected);
    }

    void apiPathFillsEverySlotOnce()
    {
        // An encoded id holds "%2F"; it must not be read as a placeholder.
        const auto path = apiPath(u"/agents/%1/messages/%2", {QStringLiteral("a/2"), QStringLiteral("m 1")});
        QVERIFY(path.ok());
        QCOMPARE(*path, QStringLiteral("/agents/a%2F2/messages/m%201"));
        // One refused id refuses the whole path, even when the other is fine.
        QVERIFY(!apiPath(u"/agents/%1/messages/%2", {QStringLiteral("a"), QStringLiteral("..")}).ok());
    }

    void loadedAddresses()
    {
        OstrelClient client(QUrl(QStringLiteral("http://127.0.0.1:8800")));
        // The client puts "/api" between its base address and the path, and the id is encoded as a
        // single segment.
        QCOMPARE(client.attachmentURL(QStringLiteral("f 1")),
                 QUrl(QStringLiteral("http://127.0.0.1:8800/api/attachments/f%201")));
        QCOMPARE(client.backgroundImageURL(QStringLiteral("sky.png")),
                 QUrl(QStringLiteral("http://127.0.0.1:8800/api/settings/background/sky.png")));
        // An id that makes no segment gives no URL, so callers must handle the empty case.
        QCOMPARE(client.attachmentURL(QStringLiteral("..")), std::nullopt);
        QCOMPARE(client.backgroundImageURL(QString()), std::nullopt);
    }

    void eventsPath_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        // The three loopback spellings get the looks query. The LAN row goes without it even
        // though its name says it is this computer, so the address alone decides.
        QTest::newRow("loopback") << "http://127.0.0.1:8800" << "/events?looks=1";
        QTest::newRow("localhost") << "http://localhost:8800" << "/events?looks=1";
        QTest::newRow("IPv6 loopback") << "http://[::1]:8800" << "/events?looks=1";
        QTest::newRow("this computer on the LAN") << "https://192.168.1.20:8800" << "/events";
    }

    void eventsPath()
    {
        QFETCH(QString, base);
        QFETCH(QString, expected);
        QCOMPARE(OstrelClient::eventsPath(QUrl(base)), expected);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestAddresses)
#include "tst_addresses.moc"
