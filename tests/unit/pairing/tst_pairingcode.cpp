// Reading pairing codes and the server's times.

#include <QJsonObject>
#include <QTest>

#include "pairing/PairingClient.h"
#include "pairing/PairingInvitation.h"
#include "support/PairingServerKit.h"
#include "support/TestMain.h"

using namespace ostrel;
using ostrel::test::PairingServerKit;

namespace {

// Every refusal in the table must give this exact text, whatever was wrong with the code.
const QString unreadable = QStringLiteral("That is not a Ostrel pairing code. Press “Pair device” in Ostrel’s Settings on "
                                          "the computer it runs on, and use the code it shows.");

// A body that parses as it stands, so a test that changes one member knows what caused a refusal.
// The expiry is in milliseconds.
QJsonObject body(const QString& origin = QStringLiteral("https://studio.example.com"))
{
    return {{"n", "inv"}, {"i", "inst"}, {"o", origin}, {"p", "pair"}, {"s", "secret"}, {"e", 1700000000000.0}};
}

// Takes the object by value, so the caller's body stays as it was. An undefined value removes the
// member.
QJsonObject with(QJsonObject object, const QString& key, const QJsonValue& value)
{
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

// A readable code of exactly `length` characters, grown by an ignored member.
QString codeOfLength(int length)
{
    // Each filler letter adds one byte of JSON, and so one or two characters of unpadded base64.
    // Some lengths are skipped: after the 8-character prefix the rest can never be one more than a
    // multiple of 4, so 2097 (8 + 2089) could not be reached, while 2099 and 2100 can.
    for (int filler = 0; filler < 4000; ++filler) {
        const QString code =
            PairingServerKit::codeOf(with(body(), QStringLiteral("x"), QString(filler, QLatin1Char('a'))));
        if (code.size() == length)
            return code;
        // The code only grows with the filler, so once it is too long no later try can fit.
        if (code.size() > length)
            break;
    }
    qFatal("no code of length %d", length);
}

} // namespace

// The tests build codes with the server kit from one good body, change a single member and pass
// the result to the parser. Each table marks refusal with a special value in the result column, an
// empty origin or a NaN time, and the test slot branches on it.
class TestPairingCode : public QObject {
    Q_OBJECT

private slots:
    void readsOrRefuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("origin"); // empty: unreadable

        const QString good = PairingServerKit::codeOf(body());
        QTest::newRow("plain") << good << "https://studio.example.com";
        QTest::newRow("spaces and line breaks around") << "  \n" + good + "\r\n\t " << "https://studio.example.com";
        // The first 8 characters are the prefix, which is matched with its case. The rest of this
        // code is unchanged.
        QTest::newRow("prefix in lower case") << "ostrel1." + good.mid(8) << "";
        // With the next row this fixes the limit: 2,099 characters are read and 2,100 are not.
        QTest::newRow("2,099 characters") << codeOfLength(2099) << "https://studio.example.com";
        QTest::newRow("2,100 characters") << codeOfLength(2100) << "";
        // The origin must be scheme, host and optional port with nothing after them, so even a
        // lone slash is refused.
        QTest::newRow("trailing slash") << PairingServerKit::codeOf(body("https://studio.example.com/")) << "";
        QTest::newRow("path") << PairingServerKit::codeOf(body("https://studio.example.com/ostrel")) << "";
        QTest::newRow("no scheme") << PairingServerKit::codeOf(body("studio.example.com")) << "";
        QTest::newRow("http elsewhere") << PairingServerKit::codeOf(body("http://studio.example.com")) << "";
        // Plain http is accepted in this row and the next two because the host is the computer
        // itself. The row above shows it refused for another host.
        QTest::newRow("http to 127.0.0.1 with a port")
            << PairingServerKit::codeOf(body("http://127.0.0.1:8800")) << "http://127.0.0.1:8800";
        QTest::newRow("http to localhost with a port")
            << PairingServerKit::codeOf(body("http://localhost:9000")) << "http://localhost:9000";
        QTest::newRow("http to ::1") << PairingServerKit::codeOf(body("http://[::1]:8800")) << "http://[::1]:8800";
        QTest::newRow("purpose pairing") << PairingServerKit::codeOf(with(body(), "p", "pairing")) << "";
        QTest::newRow("empty secret") << PairingServerKit::codeOf(with(body(), "s", "")) << "";
        QTest::newRow("empty id") << PairingServerKit::codeOf(with(body(), "n", "")) << "";
        // Drops the member altogether, a different case from the empty strings in the rows above.
        QTest::newRow("missing instance") << PairingServerKit::codeOf(with(body(), "i", QJsonValue::Undefined)) << "";
        QTest::newRow("expiry as text") << PairingServerKit::codeOf(with(body(), "e", "1700000000000")) << "";
        // The value is a valid JSON number, so being a number is not enough: its size is checked
        // too.
        QTest::newRow("expiry out of range") << PairingServerKit::codeOf(with(body(), "e", 1e300)) << "";
        QTest::newRow("other members ignored")
            << PairingServerKit::codeOf(with(body(), "extra", QJsonObject{{"a", 1}})) << "https://studio.example.com";
        QTest::newRow("not base64") << "OSTREL1.e30*" << "";
        // This decodes and parses as JSON, but to an array, so it gets past the checks that stop
        // the row above.
        QTest::newRow("not an object") << "OSTREL1." + QString::fromLatin1(QByteArray("[1]").toBase64()) << "";
        QTest::newRow("prefix only") << "OSTREL1." << "";
        QTest::newRow("empty") << "" << "";
    }

    void readsOrRefuses()
    {
        QFETCH(QString, text);
        QFETCH(QString, origin);
        const auto invitation = PairingInvitation::parse(text);
        if (origin.isEmpty()) {
            QVERIFY(!invitation);
            QCOMPARE(invitation.error().message, unreadable);
            QCOMPARE(invitation.error().code, QStringLiteral("unreadable"));
            return;
        }
        // The condition is repeated in the message so that error() is not asked of a result that
        // holds a value.
        QVERIFY2(invitation, qPrintable(invitation ? QString() : invitation.error().message));
        QCOMPARE(invitation->origin, origin);
        // The URL must print exactly as the origin was written, with no slash added.
        QCOMPARE(invitation->url.toString(), origin);
        QCOMPARE(invitation->id, QStringLiteral("inv"));
        QCOMPARE(invitation->instanceID, QStringLiteral("inst"));
        QCOMPARE(invitation->secret, QStringLiteral("secret"));
    }

    void paddingMakesNoDifference()
    {
        // A body whose base64 needs padding.
        const QJsonObject padded = with(body(), "x", "ab");
        const QString bare = PairingServerKit::codeOf(padded);
        // The prefix is 8 characters, a multiple of 4, so the whole length leaves the same
        // remainder as the base64 alone. Without this check a change to the body could leave
        // nothing to pad.
        QVERIFY(bare.size() % 4 != 0);
        QString withPadding = bare;
        while ((withPadding.size() - 8) % 4 != 0)
            withPadding.append(QLatin1Char('='));
        QVERIFY(withPadding != bare);
        const auto a = PairingInvitation::parse(bare);
        const auto b = PairingInvitation::parse(withPadding);
        QVERIFY(a && b);
        QCOMPARE(*a, *b);
    }

    void expiryKeepsItsFraction_data()
    {
        QTest::addColumn<double>("milliseconds");
        QTest::addColumn<double>("seconds");
        QTest::newRow("1500") << 1500.0 << 1.5;
        // Dividing by 1000 must not go through whole milliseconds or seconds, or the last half
        // millisecond would be lost.
        QTest::newRow("fractional") << 1500.5 << 1.5005;
        // An expiry long past is still read. The parser is given no clock, so judging whether a
        // code has expired is up to its callers.
        QTest::newRow("before 1970") << -2500.0 << -2.5;
    }

    void expiryKeepsItsFraction()
    {
        QFETCH(double, milliseconds);
        QFETCH(double, seconds);
        const auto invitation = PairingInvitation::parse(PairingServerKit::codeOf(with(body(), "e", milliseconds)));
        QVERIFY(invitation);
        QCOMPARE(invitation->expiresAt, seconds);
    }

    void descriptionShowsTheOriginOnly()
    {
        const auto invitation = PairingInvitation::parse(PairingServerKit::codeOf(body()));
        QVERIFY(invitation);
        QCOMPARE(invitation->description(), QStringLiteral("PairingInvitation(https://studio.example.com)"));
        QString debugText;
        // The temporary stream is destroyed at the end of this statement, so the text is complete
        // before it is searched.
        QDebug(&debugText) << *invitation;
        // The body's secret and instance are these very words, so finding either would mean that a
        // value, or a field name containing it, had been printed.
        QVERIFY(!debugText.contains(QStringLiteral("secret")));
        QVERIFY(!debugText.contains(QStringLiteral("inst")));
    }

    void serverTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("seconds"); // NaN: unreadable
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("utc") << "1970-01-01T00:01:40.900Z" << 100.9;
        QTest::newRow("many fraction digits") << "1970-01-01T00:00:01.123456Z" << 1.123456;
        // One o'clock in a zone one hour ahead is midnight UTC, so the result is 0.
        QTest::newRow("zone without colon") << "1970-01-01T01:00:00.000+0100" << 0.0;
        // A zone behind UTC adds its offset: 0.5 seconds plus 30 minutes is 1800.5.
        QTest::newRow("zone with colon") << "1970-01-01T00:00:00.500-00:30" << 1800.5;
        // The fraction and the zone are both required. This row lacks the first and the next row
        // the second.
        QTest::newRow("no fraction") << "1970-01-01T00:00:00Z" << nan;
        QTest::newRow("no zone") << "1970-01-01T00:00:00.000" << nan;
        QTest::newRow("month 13") << "1970-13-01T00:00:00.000Z" << nan;
        QTest::newRow("words") << "yesterday" << nan;
    }

    void serverTimes()
    {
        QFETCH(QString, text);
        QFETCH(double, seconds);
        const std::optional<double> read = PairingClient::parseServerTime(text);
        // NaN is not equal even to itself, so the marker has to be found with isnan.
        if (std::isnan(seconds)) {
            QVERIFY(!read);
            return;
        }
        QVERIFY(read);
        // A fixed tolerance also works for the expected 0.0, where a relative one would accept
        // only an exact match. It is small enough to notice a fraction cut to milliseconds, as
        // 1.123 for 1.123456.
        QVERIFY2(std::abs(*read - seconds) < 1e-6, qPrintable(QString::number(*read, 'f', 6)));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestPairingCode)
#include "tst_pairingcode.moc"
