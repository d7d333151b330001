// Device keys, the tokens they sign, and the pairing proofs.

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QTest>

#include "pairing/Base64Url.h"
#include "pairing/DeviceKey.h"
#include "pairing/DeviceToken.h"
#include "pairing/PairingProofs.h"
#include "support/PairingServerKit.h"
#include "support/TestMain.h"

using namespace ostrel;
using ostrel::test::PairingServerKit;

namespace {

// A P-256 scalar whose public key and thumbprint were worked out elsewhere.
const QByteArray knownScalar =
    QByteArray::fromHex("c9afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721");
// A P-256 private scalar must lie between 1 and this value minus one. The order itself is
// therefore the smallest number that is too large, and the tests use it as a refused key and as
// the start for the largest accepted one.
const QByteArray groupOrder =
    QByteArray::fromHex("ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551");

// Goes through restore, so every test built on this key also relies on the stored form: one zero
// type byte, then the 32-byte scalar.
DeviceKey knownKey()
{
    auto key = DeviceKey::restore(QByteArray(1, '\0') + knownScalar);
    Q_ASSERT(key);
    return *key;
}

// Index 0 is the header and index 1 the claims. The signature is not checked, and the token must
// have that part in decodable base64url, because both results are used without a test. Text that
// is not a JSON object comes back as an empty object.
QJsonObject segment(const QString& token, int index)
{
    return QJsonDocument::fromJson(*base64url::decode(token.split(QLatin1Char('.')).at(index))).object();
}

// The server's proof of "claim-1" and "nonce-claim" under "s3cret", written out.
QString expectedServerProof()
{
    // The NUL separators are one-byte arrays because a NUL inside a literal would end the text
    // when it is converted to a QByteArray.
    const QByteArray message =
        "ostrel-pair-server-v1" + QByteArray(1, '\0') + "claim-1" + QByteArray(1, '\0') + "nonce-claim";
    // The 32-byte digest takes 43 characters once the trailing "=" is left off.
    return QString::fromLatin1(QMessageAuthenticationCode::hash(message, "s3cret", QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The star lets empty text pass, so length has to be checked separately. Padding, "+" and "/"
// fail.
bool isBase64Url(const QString& text)
{
    static const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]*$"));
    return alphabet.match(text).hasMatch();
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first, to fill the rows
// that its namesake reads with QFETCH. Column names and types must agree between the two. Tests
// with fixed expected values use knownKey(), while those about general properties create fresh
// keys, so no test depends on another having run.
class TestDeviceKey : public QObject {
    Q_OBJECT

private slots:
    void knownKeyHasItsPublicKeyAndThumbprint()
    {
        const DeviceKey key = knownKey();
        // The whole object is compared, so an added member, such as the private scalar, would fail
        // here as surely as a wrong coordinate.
        const QJsonObject jwk{{"kty", "EC"},
                              {"crv", "P-256"},
                              {"x", "YP7UuiVanTHJYet0xjVtaMBJuJI7Yfps5mliLmDyn7Y"},
                              {"y", "eQP-EAi4vJmkGunpVii8ZPLxsgwtfp9Rd6PClNRGIpk"}};
        QCOMPARE(key.publicJWK(), jwk);
        QCOMPARE(key.thumbprint(), QStringLiteral("DOvxvJiAdIqVWIkFt5hDtCunXLF0BV4-JGv4f-ALSm0"));
    }

    void storedFormRoundTrips()
    {
        const auto key = DeviceKey::create();
        QVERIFY(key);
        const QByteArray stored = key->storedBytes();
        // One type byte and a 32-byte scalar.
        QCOMPARE(stored.size(), 33);
        QCOMPARE(stored.at(0), '\0');
        const auto restored = DeviceKey::restore(stored);
        QVERIFY(restored);
        QCOMPARE(restored->thumbprint(), key->thumbprint());
        QCOMPARE(restored->storedBytes(), stored);
        QCOMPARE(key->thumbprint().size(), 43);
        QVERIFY(isBase64Url(key->thumbprint()));
        // 43 characters hold exactly 32 bytes. A coordinate that starts with a zero byte must keep
        // it, since 31 bytes would give only 42 characters.
        QCOMPARE(key->publicJWK().value("x").toString().size(), 43);
        QCOMPARE(key->publicJWK().value("y").toString().size(), 43);
        QVERIFY(DeviceKey::create()->thumbprint() != key->thumbprint());
    }

    void refusedStoredForms_data()
    {
        QTest::addColumn<QByteArray>("stored");
        const QByteArray software(1, '\0');
        QTest::newRow("empty") << QByteArray();
        // The scalar is the good one from knownKey(), so only the type byte can cause the refusal
        // here and in the next row.
        QTest::newRow("type 2") << QByteArray(1, '\2') + knownScalar;
        QTest::newRow("enclave type") << QByteArray(1, '\1') + knownScalar;
        // The lengths in these two names leave out the type byte: the stored forms are 32 and 34
        // bytes long.
        QTest::newRow("31 bytes") << software + knownScalar.left(31);
        QTest::newRow("33 bytes") << software + knownScalar + '\1';
        // This row and the two after it have the right length and type, so only the range check
        // can refuse them: zero is below the range, the order is just past it, and all ones is far
        // above.
        QTest::newRow("zero") << software + QByteArray(32, '\0');
        QTest::newRow("the group order") << software + groupOrder;
        QTest::newRow("all ones") << software + QByteArray(32, '\xff');
    }

    void refusedStoredForms()
    {
        QFETCH(QByteArray, stored);
        const auto key = DeviceKey::restore(stored);
        QVERIFY(!key);
        // The same code is expected whether the type, length or range was wrong, so callers cannot
        // tell the causes apart by it.
        QCOMPARE(key.error().code, QStringLiteral("refused"));
    }

    void largestScalarRestores()
    {
        QByteArray scalar = groupOrder;
        // The order ends in 0x51, so taking one from the last byte gives 0x50 and needs no borrow.
        // The cast keeps the arithmetic unsigned where char is signed.
        scalar[31] = char(quint8(scalar[31]) - 1);
        QVERIFY(DeviceKey::restore(QByteArray(1, '\0') + scalar));
    }

    void signatureVerifiesWithThePublicKey()
    {
        const auto key = DeviceKey::create();
        const auto signature = key->sign("hello");
        QVERIFY(signature);
        // ES256 tokens carry r and s as two 32-byte numbers side by side. A DER signature would
        // vary in length and not fit that form.
        QCOMPARE(signature->size(), 64);
        const DeviceTokenRequest request{"https://studio.example.com/api/device/session", "inst", "n", "sign-in", 5, {}};
        const auto token = signDeviceToken(*key, request);
        QVERIFY(token);
        // The kit checks whole tokens, so a signed token stands in for the bare signature above.
        QVERIFY(PairingServerKit::verifiedClaims(*token, key->publicJWK()));
        // Another key's public key does not verify it.
        QVERIFY(!PairingServerKit::verifiedClaims(*token, DeviceKey::create()->publicJWK()));
    }

    void tokenTimesComeFromTheServer_data()
    {
        QTest::addColumn<double>("serverNow");
        QTest::addColumn<qint64>("iat");
        QTest::newRow("fraction dropped") << 100.9 << qint64(100);
        // Truncation gives 0 where rounding down would give -1. The expected exp is then 60.
        QTest::newRow("towards zero below 1970") << -0.5 << qint64(0);
        QTest::newRow("whole") << 1893456000.0 << qint64(1893456000);
    }

    void tokenTimesComeFromTheServer()
    {
        QFETCH(double, serverNow);
        QFETCH(qint64, iat);
        const auto token = signDeviceToken(knownKey(), {"a", "i", "n", "pair", serverNow, {}});
        QVERIFY(token);
        const QJsonObject claims = segment(*token, 1);
        QCOMPARE(claims.value("iat").toInteger(), iat);
        // A token lasts 60 seconds from the truncated time, not from the exact one: 100.9 gives
        // iat 100 and exp 160.
        QCOMPARE(claims.value("exp").toInteger(), iat + 60);
    }

    void tokenHeaderAndClaims()
    {
        const DeviceKey key = knownKey();
        const DeviceTokenRequest request{"https://studio.example.com/api/pair/claim",
                                         "inst",
                                         "nonce-1",
                                         "pair",
                                         10,
                                         {{"invitation", "inv"}, {"label", "Kitchen/Café"}, {"platform", "Mac"}}};
        // Two tokens from one request show which parts are fixed and which are new each time: the
        // header must match, the jti must not.
        const QString first = *signDeviceToken(key, request);
        const QString second = *signDeviceToken(key, request);

        const QStringList parts = first.split(QLatin1Char('.'));
        QCOMPARE(parts.size(), 3);
        // The 64 signature bytes take 86 characters without padding.
        QCOMPARE(parts[2].size(), 86);
        for (const QString& part : parts)
            QVERIFY(isBase64Url(part));
        // Compared as exact bytes, so member order and the lack of spaces count too. The kid is
        // the thumbprint of the known key, which is why a fresh key would not do here.
        QCOMPARE(*base64url::decode(parts[0]),
                 QByteArray(R"({"alg":"ES256","kid":"DOvxvJiAdIqVWIkFt5hDtCunXLF0BV4-JGv4f-ALSm0","typ":"ostrel-device+jwt"})"));
        QCOMPARE(second.split(QLatin1Char('.'))[0], parts[0]);

        const QByteArray claimsText = *base64url::decode(parts[1]);
        QVERIFY(claimsText.contains("\"label\":\"Kitchen/Café\""));
        const QJsonObject claims = segment(first, 1);
        // QJsonObject returns its keys sorted, so this checks the exact set of names, not the
        // order of writing. The three extras sit beside the standard claims, not in an object of
        // their own.
        QCOMPARE(claims.keys(), (QStringList{"aud", "exp", "iat", "instance", "invitation", "iss", "jti", "label",
                                             "nonce", "platform", "purpose", "sub"}));
        QCOMPARE(claims.value("iss").toString(), key.thumbprint());
        QCOMPARE(claims.value("sub").toString(), key.thumbprint());
        QCOMPARE(claims.value("aud").toString(), request.audience);
        QCOMPARE(claims.value("nonce").toString(), QStringLiteral("nonce-1"));
        QCOMPARE(claims.value("purpose").toString(), QStringLiteral("pair"));
        const QString jti = claims.value("jti").toString();
        // The length of a UUID with its hyphens and without braces. The next check wants its
        // letters in upper case.
        QCOMPARE(jti.size(), 36);
        QCOMPARE(jti, jti.toUpper());
        QVERIFY(segment(second, 1).value("jti").toString() != jti);
    }

    void extrasReplaceStandardMembers()
    {
        // The request says "pair" and the extras say "other". The extra wins, so a caller that
        // passes a standard name changes that claim.
        const auto token = signDeviceToken(knownKey(), {"a", "i", "n", "pair", 0, {{"purpose", "other"}}});
        QCOMPARE(segment(*token, 1).value("purpose").toString(), QStringLiteral("other"));
    }

    void hmacOverNulJoinedParts()
    {
        // The empty part still gets its separators, which keeps {"a", "", "b"} apart from {"a",
        // "b"}. The length 4 is given because the literal would otherwise stop at its first NUL.
        QCOMPARE(PairingProofs::message({"a", "", "b"}), QByteArray("a\0\0b", 4));
        QCOMPARE(PairingProofs::message({"only"}), QByteArray("only"));
        QCOMPARE(PairingProofs::hmac("s3cret", {"a", "", "b"}).toHex(),
                 QByteArray("c9ae286179ab1a02fd3c53aa53e907559bd8154bd7c8d8e0e2849d5f07d8e83d"));
    }

    void comparisonNumber_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("number");
        // The first eight bytes are read as a big-endian number, and its last six decimal digits
        // are kept with leading zeros. Here that is 0x2a, or 42, and the ninth byte is ignored.
        QTest::newRow("42") << QByteArray::fromHex("000000000000002aff") << "000042";
        // 0xf4240 is 1,000,000, the first value to wrap round to zero.
        QTest::newRow("zero") << QByteArray::fromHex("00000000000f4240") << "000000";
        // The number must be unsigned: 18446744073709551615 ends in 551615, while a signed reading
        // would be -1.
        QTest::newRow("largest") << QByteArray::fromHex("ffffffffffffffff") << "551615";
    }

    void comparisonNumber()
    {
        QFETCH(QByteArray, code);
        QFETCH(QString, number);
        QCOMPARE(PairingProofs::numberOf(code), number);
    }

    void comparisonNumberFollowsEveryInput()
    {
        const QString base = PairingProofs::comparisonNumber("s", "i", "o", "k", "n");
        QCOMPARE(base.size(), 6);
        QCOMPARE(PairingProofs::comparisonNumber("s", "i", "o", "k", "n"), base);
        // Each entry changes one argument and keeps the other four, so an input left out of the
        // calculation would give the base number again.
        const QStringList others{PairingProofs::comparisonNumber("t", "i", "o", "k", "n"),
                                 PairingProofs::comparisonNumber("s", "j", "o", "k", "n"),
                                 PairingProofs::comparisonNumber("s", "i", "p", "k", "n"),
                                 PairingProofs::comparisonNumber("s", "i", "o", "l", "n"),
                                 PairingProofs::comparisonNumber("s", "i", "o", "k", "m")};
        for (const QString& other : others)
            QVERIFY(other != base);
    }

    void serverProof_data()
    {
        QTest::addColumn<QString>("proof");
        QTest::addColumn<bool>("matches");
        const QString expected = expectedServerProof();
        QTest::newRow("exact") << expected << true;
        // Padding does not change the bytes a proof stands for, yet it is refused: the proof has
        // to match as text.
        QTest::newRow("padded") << expected + "=" << false;
        QTest::newRow("upper case") << expected.toUpper() << false;
        // Keeps 42 of the 43 characters and picks a last one that is sure to differ from the real
        // one.
        QTest::newRow("one letter off") << expected.left(42) + (expected.endsWith('A') ? "B" : "A") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void serverProof()
    {
        QFETCH(QString, proof);
        QFETCH(bool, matches);
        QCOMPARE(PairingProofs::serverProofMatches("s3cret", "claim-1", "nonce-claim", proof), matches);
    }

    void claimProofIsKeyedBySecret()
    {
        const QString proof = PairingProofs::claimProof("s3cret", "token");
        QCOMPARE(proof.size(), 43);
        // The leading label differs from the server proof's, so neither proof can be passed off as
        // the other although both use the same secret.
        const QByteArray expected = "ostrel-pair-claim-v1" + QByteArray(1, '\0') + "token";
        QCOMPARE(*base64url::decode(proof),
                 QMessageAuthenticationCode::hash(expected, "s3cret", QCryptographicHash::Sha256));
    }

};

// The moc output is included after this because a Q_OBJECT class declared in a .cpp file needs its
// generated code in the same unit.
OSTREL_TEST_GUILESS_MAIN(TestDeviceKey)
#include "tst_devicekey.moc"
