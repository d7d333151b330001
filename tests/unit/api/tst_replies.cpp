/*
 * Checks what a caller gets from an HTTP reply: a decoded value, or an error with a message and
 * perhaps a code. decodeReply first goes by the status and then reads the body, either as the
 * wanted type or as a failure record. The tests after it unwrap replies with one key and recognise
 * the error of a device that is not paired. The last table holds address pairs for the same-origin
 * rule, which is asked directly and through SameOriginRedirects.
 */
#include <QTest>

#include "api/OstrelClient.h"
#include "api/Origin.h"
#include "api/SameOriginRedirects.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// Both texts are compared word for word, so a change to the wording in the client has to be made
// here too.
const QString kNotUnderstood = QStringLiteral(
    "Ostrel sent an answer this app does not understand. The app and the server may be different versions.");
const QString kRefused = QStringLiteral(
    "Ostrel refused this address. Use the one set for other devices on the computer it runs on (Settings → Server), or "
    "http://127.0.0.1:8800 on that computer itself.");

struct Named {
    QString name;
    // The reader notes a missing or wrong key and finish turns that into a failure, so the name is
    // not handed out half read. Keys that are not asked for, such as "extra" in the first row, do
    // no harm.
    static json::Decoded<Named> fromJson(const QJsonValue& v)
    {
        json::ObjectReader r(v);
        Named n;
        r.required(QStringLiteral("name"), n.name);
        return r.finish(std::move(n));
    }
    bool operator==(const Named&) const = default;
};

} // namespace

class TestReplies : public QObject {
    Q_OBJECT
private slots:
    // What a caller gets for a reply read as "ignored" and as a record with one required key.
    void decodeReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ignoredOk");
        QTest::addColumn<bool>("recordOk");
        QTest::addColumn<QString>("message"); // when it fails
        QTest::addColumn<QString>("code");

        QTest::newRow("200 record") << 200 << QByteArray(R"({"name":"a","extra":1})") << true << true << "" << "";
        // Read as "ignored", a body only has to be valid JSON, whatever its kind. The record also
        // needs an object with its key, so these three bodies split the two results.
        QTest::newRow("200 empty object") << 200 << QByteArray("{}") << true << false << kNotUnderstood << "";
        QTest::newRow("200 empty array") << 200 << QByteArray("[]") << true << false << kNotUnderstood << "";
        QTest::newRow("200 bare scalar") << 200 << QByteArray("3") << true << false << kNotUnderstood << "";
        // An empty body is not valid JSON, so even a 204 fails for a caller that ignores the
        // content.
        QTest::newRow("204 empty body") << 204 << QByteArray() << false << false << kNotUnderstood << "";
        QTest::newRow("200 invalid JSON") << 200 << QByteArray("{") << false << false << kNotUnderstood << "";
        QTest::newRow("299 is success") << 299 << QByteArray(R"({"name":"a"})") << true << true << "" << "";
        // Together with the rows for 299 and 300 this marks the range of success: 200 to 299.
        // Outside it a well-formed record in the body is not used.
        QTest::newRow("199 is failure") << 199 << QByteArray(R"({"name":"a"})") << false << false
                                        << "The request failed (199)." << "";
        QTest::newRow("300 is failure") << 300 << QByteArray(R"({"name":"a"})") << false << false
                                        << "The request failed (300)." << "";
        QTest::newRow("403 with a failure record")
            << 403 << QByteArray(R"({"error":"This device is not paired.","code":"not-paired"})") << false << false
            << "This device is not paired." << "not-paired";
        // Without a failure record a 403 gets the advice about the address, where other statuses
        // get the general text with their number.
        QTest::newRow("403 empty") << 403 << QByteArray() << false << false << kRefused << "";
        QTest::newRow("401 failure record wins over the status")
            << 401 << QByteArray(R"({"error":"Sign in again.","code":null})") << false << false << "Sign in again."
            << "";
        // A failure record needs its "error" text. Without it the record is dropped whole, so
        // "boom" is lost too.
        QTest::newRow("500 code without error") << 500 << QByteArray(R"({"code":"boom"})") << false << false
                                                << "The request failed (500)." << "";
        // A code that is a number spoils the record, so its text "x" is not shown either. A null
        // code, as in the 401 row, is accepted as none.
        QTest::newRow("502 with a code of the wrong type")
            << 502 << QByteArray(R"({"error":"x","code":7})") << false << false << "The request failed (502)." << "";
        QTest::newRow("no HTTP reply") << 0 << QByteArray() << false << false << "The request failed (0)." << "";
        // Here the record itself is valid. Only its blank text is replaced by the general one, and
        // "busy" is kept.
        QTest::newRow("error without words keeps its code")
            << 500 << QByteArray(R"({"error":" ","code":"busy"})") << false << false << "The request failed (500)."
            << "busy";
    }

    void decodeReply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ignoredOk);
        QFETCH(bool, recordOk);
        QFETCH(QString, message);
        QFETCH(QString, code);

        const HttpResponse response{status, {}, body};
        const auto ignored = OstrelClient::decodeReply<Ignored>(response);
        const auto record = OstrelClient::decodeReply<Named>(response);
        QCOMPARE(ignored.ok(), ignoredOk);
        QCOMPARE(record.ok(), recordOk);
        if (!record.ok()) {
            QCOMPARE(record.error().message, message);
            QCOMPARE(record.error().code.value_or(QString()), code);
            // Even the row with status 0 is not marked as a network error. That mark does not come
            // from decoding a reply.
            QVERIFY(!record.error().network);
        }
        // From 300 up the error must not depend on the type the caller asked for. Below 200 the
        // two errors are not compared, and within success the ignored read fails only on invalid
        // JSON.
        if (!ignored.ok() && status >= 300)
            QCOMPARE(ignored.error(), record.error());
    }

    void replyWithOneKey()
    {
        using Wrapped = ReplyWith<"item", Named>;
        const auto ok = OstrelClient::decodeReply<Wrapped>({200, {}, R"({"item":{"name":"x"}})"});
        QVERIFY(ok.ok());
        QCOMPARE(ok->value.name, QStringLiteral("x"));
        // A null under the key is no record, and a record without the key around it is not
        // accepted in its place.
        QVERIFY(!OstrelClient::decodeReply<Wrapped>({200, {}, "{\"item\":null}"}).ok());
        QVERIFY(!OstrelClient::decodeReply<Wrapped>({200, {}, "{\"name\":\"x\"}"}).ok());
    }

    void notPaired()
    {
        // The code decides, not the text: "x" says nothing about pairing. The error built by hand
        // below has no status at all and still counts.
        QVERIFY(isNotPairedError(OstrelError::fromFailedResponse(403, "{\"error\":\"x\",\"code\":\"not-paired\"}")));
        QVERIFY(isNotPairedError(OstrelError{QStringLiteral("signed out"), QStringLiteral("not-paired"), {}}));
        // A 403 alone is not enough, since an address that is refused gives the same status.
        QVERIFY(!isNotPairedError(OstrelError::fromFailedResponse(403, {})));
        QVERIFY(!isNotPairedError(OstrelError::transport(QNetworkReply::TimeoutError, QStringLiteral("t"))));
    }

    void sameOrigin_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("follows");
        QTest::newRow("another path") << "https://mac.local:8800/api/a" << "https://mac.local:8800/api/b?x=1" << true;
        QTest::newRow("no port on either side") << "https://mac.local/a" << "https://mac.local/b" << true;
        QTest::newRow("down to http") << "https://mac.local:8800/a" << "http://mac.local:8800/a" << false;
        QTest::newRow("up to https") << "http://mac.local:8800/a" << "https://mac.local:8800/a" << false;
        // Scheme and port agree in this row and only the host differs, while the row below changes
        // only the port. Each part must match by itself.
        QTest::newRow("another host") << "https://mac.local:8800/a" << "https://evil.example:8800/a" << false;
        QTest::newRow("another port") << "https://mac.local:8800/a" << "https://mac.local:8801/a" << false;
        // A port left out is the scheme's default.
        QTest::newRow("explicit https default port against none") << "https://mac.local:443/a" << "https://mac.local/a"
                                                                  << true;
        QTest::newRow("explicit http default port against none") << "http://127.0.0.1/x" << "http://127.0.0.1:80"
                                                                 << true;
        // The port left out means 443 under https, so it does not match 80. The default belongs to
        // the scheme of its own address.
        QTest::newRow("http's default port under https") << "https://mac.local:80/a" << "https://mac.local/a"
                                                         << false;
        QTest::newRow("letter case of scheme and host") << "HTTP://Mac.Local:8800/a" << "http://mac.local:8800/b"
                                                        << true;
        QTest::newRow("user information does not count") << "https://u:p@mac.local/a" << "https://mac.local/a" << true;
        QTest::newRow("other local port") << "http://127.0.0.1:8801/x" << "http://127.0.0.1:8800" << false;
        // Addresses without a host share no origin, even when both sides look alike. The empty
        // addresses further down fail in the same way.
        QTest::newRow("file addresses have no origin to share") << "file:///tmp/a" << "file:///tmp/b" << false;
        QTest::newRow("no host") << "http:/a" << "http:/b" << false;
        QTest::newRow("no new address") << "https://mac.local/a" << "" << false;
        QTest::newRow("no old address") << "" << "https://mac.local/a" << false;
    }

    // Redirects, picture downloads and the update feed's token all ask the
    // one rule.
    void sameOrigin()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, follows);
        // The namespace is needed because this test method has the same name and would hide the
        // free function.
        QCOMPARE(ostrel::sameOrigin(QUrl(from), QUrl(to)), follows);
        // The rule must give the same answer with the two sides swapped, so each row also tests
        // its reverse.
        QCOMPARE(ostrel::sameOrigin(QUrl(to), QUrl(from)), follows);
        // Redirects are held to the same expected value, so the two cannot drift apart unnoticed.
        QCOMPARE(SameOriginRedirects::follows(QUrl(from), QUrl(to)), follows);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestReplies)
#include "tst_replies.moc"
