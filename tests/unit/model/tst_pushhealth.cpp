/*
 * Checks how status records for push, health, network and pairing are read from JSON and written
 * back, along with the lookup of health types by raw name. Most cases feed a small JSON text
 * through a decoder chosen by record name and compare the path of the key that failed, or expect
 * none. The other cases build records directly and check equality, the keys that get written and
 * that a record survives being written and read again.
 */
#include <QTest>

#include "model/HealthStatus.h"
#include "model/NetworkInfo.h"
#include "model/PairingStatus.h"
#include "model/PushStatus.h"
#include "support/RecordStrings.h"
#include "support/TestHelpers.h"
#include "support/TestMain.h"

using namespace ostrel;
using ostrel::test::jsonValue;

namespace {

// The key that failed, empty when the value decodes as `record`.
template <class T>
QString failedKey(const QJsonValue& v)
{
    // The message follows the key in brackets, so a failing row prints the reason as well as the
    // path. The space before the bracket also marks where the path ends, which the prefix check in
    // decoding() relies on.
    auto r = json::read<T>(v);
    return r ? QString() : r.error().key + QStringLiteral(" (") + r.error().message + u')';
}

// Table rows can't carry a type, so they name the record and this function picks the matching
// template instance. A record new to the table needs a branch here too.
QString decodeAs(const QString& record, const QByteArray& text)
{
    const QJsonValue v = jsonValue(text);
    if (record == QLatin1StringView("PushStatus"))
        return failedKey<PushStatus>(v);
    if (record == QLatin1StringView("PushResult"))
        return failedKey<PushResult>(v);
    if (record == QLatin1StringView("HealthStatus"))
        return failedKey<HealthStatus>(v);
    if (record == QLatin1StringView("NetworkInfo"))
        return failedKey<NetworkInfo>(v);
    if (record == QLatin1StringView("PairedDevice"))
        return failedKey<PairedDevice>(v);
    if (record == QLatin1StringView("PairingStatus"))
        return failedKey<PairingStatus>(v);
    // Ends the test program on a misspelled record name, since an empty result would read as a
    // successful decode.
    qFatal("unknown record in test table");
}

} // namespace

class TestPushHealth : public QObject {
    Q_OBJECT
private slots:
    void decoding_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("failedKey"); // empty: decodes

        QTest::newRow("push without key and lastError") << "PushStatus" << QByteArray(R"({"previews":true,"devices":[]})")
                                                        << "";
        // An explicit null is accepted for optional keys and has the same effect as leaving them
        // out.
        QTest::newRow("push with null key and lastError")
            << "PushStatus" << QByteArray(R"({"key":null,"previews":false,"devices":[],"lastError":null})") << "";
        QTest::newRow("push without previews") << "PushStatus" << QByteArray(R"({"devices":[]})") << "previews";
        QTest::newRow("push without devices") << "PushStatus" << QByteArray(R"({"previews":true})") << "devices";
        // The path names the exact element, counting from zero: the first device is complete, so
        // the failure must point to devices[1].
        QTest::newRow("push device without lastSeen")
            << "PushStatus"
            << QByteArray(R"({"previews":true,"devices":[{"id":"d1","name":"Phone","lastSeen":"t"},{"id":"d2","name":"Pad"}]})")
            << "devices[1].lastSeen";
        // The key object as a whole is optional, but once it is there, its own fields are
        // required.
        QTest::newRow("push key without teamId")
            << "PushStatus" << QByteArray(R"({"key":{"keyId":"K"},"previews":true,"devices":[]})") << "key.teamId";
        // The text "true" isn't converted to a boolean, so a value of the wrong type fails like a
        // missing one.
        QTest::newRow("push result ok as text")
            << "PushResult" << QByteArray(R"({"device":"Phone","ok":"true","detail":"200"})") << "ok";

        // The type name is read as plain text and not checked against the known health types, so a
        // name outside that table doesn't fail the whole record.
        QTest::newRow("health type outside the table")
            << "HealthStatus"
            << QByteArray(R"({"devices":[],"types":[{"type":"blood_glucose","first":"a","last":"b","count":3}]})") << "";
        // JSON has a single number type, so the decoder itself has to refuse 12.5 for a whole
        // count instead of rounding it.
        QTest::newRow("health count with a fraction")
            << "HealthStatus" << QByteArray(R"({"devices":[],"types":[{"type":"steps","first":"a","last":"b","count":12.5}]})")
            << "types[0].count";
        QTest::newRow("health without types") << "HealthStatus" << QByteArray(R"({"devices":[]})") << "types";
        QTest::newRow("health device without lastSync")
            << "HealthStatus" << QByteArray(R"({"devices":[{"id":"w","name":"Watch"}],"types":[]})") << "devices[0].lastSync";

        QTest::newRow("network with only fixed") << "NetworkInfo" << QByteArray(R"({"fixed":false})") << "";
        QTest::newRow("network without fixed") << "NetworkInfo" << QByteArray(R"({"publicUrl":"u"})") << "fixed";
        // An empty list satisfies a required key; only its absence would fail.
        QTest::newRow("tailscale with no commands")
            << "NetworkInfo"
            << QByteArray(R"({"fixed":true,"tailscale":{"name":"m","publicUrl":"a","workspacePublicUrl":"b",)"
                          R"("commands":[],"forwarded":true}})")
            << "";
        QTest::newRow("tailscale without forwarded")
            << "NetworkInfo"
            << QByteArray(R"({"fixed":true,"tailscale":{"name":"m","publicUrl":"a","workspacePublicUrl":"b","commands":[]}})")
            << "tailscale.forwarded";

        QTest::newRow("paired device without last use and removal")
            << "PairedDevice" << QByteArray(R"({"id":"p","label":"Phone","platform":"ios","enrolledAt":"t"})") << "";
        QTest::newRow("paired device without enrolledAt")
            << "PairedDevice" << QByteArray(R"({"id":"p","label":"Phone","platform":"ios"})") << "enrolledAt";
        QTest::newRow("pairing state none alone") << "PairingStatus" << QByteArray(R"({"state":"none"})") << "";
        QTest::newRow("pairing state unknown") << "PairingStatus" << QByteArray(R"({"state":"pending"})") << "state";
        // State names are matched exactly, so "Open" is refused although "open" is a state.
        QTest::newRow("pairing state in capitals") << "PairingStatus" << QByteArray(R"({"state":"Open"})") << "state";
        QTest::newRow("pairing without state") << "PairingStatus" << QByteArray(R"({"id":"i"})") << "state";
        QTest::newRow("pairing claim without code")
            << "PairingStatus" << QByteArray(R"({"state":"claimed","claim":{"id":"c","label":"Phone","platform":"ios"}})")
            << "claim.code";
    }
    void decoding()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, json);
        // Inside this slot the name means the fetched column and hides the function template of
        // the same name.
        QFETCH(QString, failedKey);
        const QString got = decodeAs(record, json);
        // The added space makes the whole path match and not just its start. For an expected
        // "key", a result such as "key.teamId (…)" would otherwise pass.
        if (failedKey.isEmpty())
            QCOMPARE(got, QString());
        else
            QVERIFY2(got.startsWith(failedKey + u' '), qPrintable(got));
    }

    void pushKeyIgnoresExtraKeys()
    {
        // The extra "p8" entry must neither make decoding fail nor be carried along into what is
        // written back.
        auto r = json::read<PushStatus>(
            jsonValue(R"({"key":{"keyId":"K1","teamId":"T1","p8":"secret"},"previews":true,"devices":[]})"));
        QVERIFY(r.ok());
        QCOMPARE(r->key, std::optional<PushKey>(PushKey{QStringLiteral("K1"), QStringLiteral("T1")}));
        // This searches the whole serialized text, values included, so the sample values must not
        // contain "p8" themselves.
        QVERIFY(!json::serialize(r->toJson()).contains("p8"));
    }

    void deviceOrderMatters()
    {
        const PushDevice a{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("t")};
        const PushDevice b{QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("t")};
        // The brackets around each record are required: the preprocessor would otherwise split the
        // macro argument at the commas inside the braces.
        QVERIFY((PushStatus{std::nullopt, true, {a, b}, std::nullopt}) != (PushStatus{std::nullopt, true, {b, a}, std::nullopt}));
    }

    void encodingRoundTripsAndLeavesOutNone()
    {
        const PairingStatus open{PairingState::open, QStringLiteral("inv"), std::nullopt, std::nullopt};
        // Comparing against the complete object shows that the two empty fields are left out,
        // since a key written as null would make the objects differ.
        QCOMPARE(QJsonValue(open.toJson()), QJsonValue(QJsonObject{{"state", "open"}, {"id", "inv"}}));
        const PairingStatus claimed{PairingState::claimed, QStringLiteral("inv"), QStringLiteral("2025-03-05T12:00:00Z"),
                                    PairingClaim{QStringLiteral("c"), QStringLiteral("Phone"), QStringLiteral("ios"),
                                                 QStringLiteral("4821")}};
        QCOMPARE(*json::read<PairingStatus>(claimed.toJson()), claimed);

        const NetworkInfo network{QStringLiteral("https://mac.example"), std::nullopt, true,
                                  TailscaleInfo{QStringLiteral("mac"), QStringLiteral("https://a"),
                                                QStringLiteral("https://b"), {QStringLiteral("tailscale serve 8800")}, false}};
        // contains() looks at top-level keys only. The nested tailscale object has a key of the
        // same name with a value, which doesn't disturb this check.
        QVERIFY(!network.toJson().contains("workspacePublicUrl"));
        QCOMPARE(*json::read<NetworkInfo>(network.toJson()), network);

        const HealthStatus health{{HealthDevice{QStringLiteral("w"), QStringLiteral("Watch"), QStringLiteral("t")}},
                                  {HealthTypeInfo{QStringLiteral("hrv"), QStringLiteral("a"), QStringLiteral("b"), 4}}};
        QCOMPARE(*json::read<HealthStatus>(health.toJson()), health);
    }

    // The lookup takes raw names exactly as spelled: capitals, a display title and an empty string
    // all give no type.
    void healthTypes_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("title"); // empty: no type
        QTest::newRow("hrv") << "hrv" << "Heart rate variability";
        QTest::newRow("snake case") << "resting_heart_rate" << "Resting heart rate";
        // The raw name has an ordinary 2, while the title uses the subscript character U+2082, so
        // the title can't be derived from the raw name by swapping underscores for spaces.
        QTest::newRow("subscript two") << "vo2_max" << QStringLiteral("VO\u2082 max");
        QTest::newRow("last of the table") << "workouts" << "Workouts";
        QTest::newRow("capitals") << "HRV" << "";
        QTest::newRow("a title") << "Heart rate" << "";
        QTest::newRow("empty") << "" << "";
    }
    void healthTypes()
    {
        QFETCH(QString, raw);
        QFETCH(QString, title);
        const auto type = healthTypeFromRawValue(raw);
        // An empty title in the table stands for "no type". A mismatch ends the slot here, so
        // below this line a type is present exactly when a title is expected.
        QCOMPARE(type.has_value(), !title.isEmpty());
        if (type)
            QCOMPARE(healthTypeTitle(*type), title);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestPushHealth)
#include "tst_pushhealth.moc"
