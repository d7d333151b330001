/*
 * Checks JSON in both directions: bytes parsed to a value, values read into C++ types, and types
 * written back to objects. Sample is the central type, with fields that go through the different
 * reader modes, from required to lenient; Outer nests it in a list to show how error paths grow.
 * The data tables pair an input with the value expected or with the key that must be blamed for
 * the failure.
 */
#include <QTest>

#include "common/Json.h"
#include "support/TestHelpers.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::json;
using ostrel::test::jsonValue;

namespace {

enum class Colour { red, darkBlue };

} // namespace

// An enumeration's table must be seen before any code decodes it.
template <>
struct ostrel::json::EnumTable<Colour> {
    // The text is the form used in JSON and may differ from the C++ name: darkBlue is written and
    // read as "dark-blue".
    static constexpr std::array entries{
        std::pair{Colour::red, std::string_view("red")},
        std::pair{Colour::darkBlue, std::string_view("dark-blue")},
    };
};

namespace {

struct Sample {
    QString name;
    qint64 count = 0;
    std::optional<QString> note;
    bool flag = false;
    QList<qint64> numbers;
    std::optional<Colour> colour;
    QList<QString> tags;

    // The reader collects the outcome while the fields are read, and finish() gives either the
    // filled record or the error. The order of the calls matters, because the first failure is the
    // one reported: with both name and count wrong, the error names name.
    static Decoded<Sample> fromJson(const QJsonValue& v)
    {
        ObjectReader r(v);
        Sample s;
        r.required(QStringLiteral("name"), s.name);
        r.required(QStringLiteral("count"), s.count);
        // A missing or null note gives none, but a value of the wrong type still fails the record.
        r.optional(QStringLiteral("note"), s.note);
        r.defaulted(QStringLiteral("flag"), s.flag, false);
        r.defaulted(QStringLiteral("numbers"), s.numbers);
        // An unknown colour such as "green" gives none instead of failing, so a new name from the
        // sender does not cost the whole record.
        r.tolerant(QStringLiteral("colour"), s.colour);
        // Bad elements are dropped one by one, and a value that is no list gives an empty list.
        // This differs from numbers, where one bad element fails the record.
        r.lenient(QStringLiteral("tags"), s.tags);
        return r.finish(std::move(s));
    }
    // The keys must match those in fromJson(), or a record would not survive being written and
    // read back.
    QJsonObject toJson() const
    {
        return ObjectWriter()
            .put(QStringLiteral("name"), name)
            .put(QStringLiteral("count"), count)
            .put(QStringLiteral("note"), note)
            .put(QStringLiteral("flag"), flag)
            .put(QStringLiteral("numbers"), numbers)
            .put(QStringLiteral("colour"), colour)
            .put(QStringLiteral("tags"), tags);
    }
    // Lets QCOMPARE check a whole record after a round trip, including fields added later.
    bool operator==(const Sample&) const = default;
};

// A list of records one level down, so that an error key has to combine two positions.
struct Outer {
    QList<Sample> items;
    static Decoded<Outer> fromJson(const QJsonValue& v)
    {
        ObjectReader r(v);
        Outer o;
        r.required(QStringLiteral("items"), o.items);
        return r.finish(std::move(o));
    }
};

} // namespace


class TestJson : public QObject {
    Q_OBJECT
private slots:
    void parseAnyValue_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QJsonValue>("expected");
        QTest::newRow("object") << QByteArray(R"({"a":1})") << true << QJsonValue(QJsonObject{{"a", 1}});
        QTest::newRow("array") << QByteArray("[1,2]") << true << QJsonValue(QJsonArray{1, 2});
        QTest::newRow("bare number") << QByteArray("3") << true << QJsonValue(3);
        QTest::newRow("bare text") << QByteArray(R"("ok")") << true << QJsonValue("ok");
        QTest::newRow("bare null") << QByteArray("null") << true << QJsonValue(QJsonValue::Null);
        QTest::newRow("bare true with spaces") << QByteArray(" true\n") << true << QJsonValue(true);
        QTest::newRow("empty") << QByteArray("") << false << QJsonValue();
        QTest::newRow("blank") << QByteArray("  ") << false << QJsonValue();
        // Put between brackets this would be a valid array, so the row makes sure that it does not
        // pass as one value.
        QTest::newRow("two values") << QByteArray("1,2") << false << QJsonValue();
        // Brackets around this text would close early and give [1],[2]; it must be refused as
        // well.
        QTest::newRow("bracket escape") << QByteArray("1],[2") << false << QJsonValue();
        QTest::newRow("truncated") << QByteArray(R"({"a":)") << false << QJsonValue();
        QTest::newRow("trailing garbage") << QByteArray(R"({} x)") << false << QJsonValue();
        QTest::newRow("object after blanks") << QByteArray("\r\n\t {}") << true << QJsonValue(QJsonObject{});
        QTest::newRow("two objects") << QByteArray("{} {}") << false << QJsonValue();
        QTest::newRow("two arrays") << QByteArray("[1][2]") << false << QJsonValue();
        QTest::newRow("html") << QByteArray("<html>") << false << QJsonValue();
    }
    void parseAnyValue()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QFETCH(QJsonValue, expected);
        auto r = parse(text);
        QCOMPARE(r.ok(), ok);
        // The value may be looked at when parsing succeeded; otherwise there must be a message to
        // show.
        if (ok)
            QCOMPARE(*r, expected);
        else
            QVERIFY(!r.error().message.isEmpty());
    }

    void serializeRoundTrips()
    {
        QCOMPARE(serialize(QJsonValue(3)), QByteArray("3"));
        QCOMPARE(serialize(QJsonValue("a\"b")), QByteArray("\"a\\\"b\""));
        QCOMPARE(serialize(QJsonObject{{"k", true}}), QByteArray("{\"k\":true}"));
    }

    void integers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("whole") << QByteArray("3") << true << qint64(3);
        // Being whole counts, not the spelling: 3.0 is read as 3, while 3.5 below is refused
        // rather than rounded.
        QTest::newRow("whole as 3.0") << QByteArray("3.0") << true << qint64(3);
        QTest::newRow("zero") << QByteArray("0") << true << qint64(0);
        QTest::newRow("one") << QByteArray("1") << true << qint64(1);
        QTest::newRow("negative") << QByteArray("-42") << true << qint64(-42);
        // This is 2^53 + 1, which a double cannot hold; on a detour through one it would come out
        // as 9007199254740992.
        QTest::newRow("beyond 2^53") << QByteArray("9007199254740993") << true << qint64(9007199254740993LL);
        QTest::newRow("max") << QByteArray("9223372036854775807") << true << std::numeric_limits<qint64>::max();
        QTest::newRow("fraction") << QByteArray("3.5") << false << qint64(0);
        // Valid JSON and a whole number, but far outside 64 bits, so it must fail instead of
        // wrapping or being cut to the maximum.
        QTest::newRow("too large") << QByteArray("1e300") << false << qint64(0);
        QTest::newRow("text") << QByteArray(R"("3")") << false << qint64(0);
        QTest::newRow("flag") << QByteArray("true") << false << qint64(0);
        QTest::newRow("null") << QByteArray("null") << false << qint64(0);
    }
    void integers()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QFETCH(qint64, expected);
        auto r = read<qint64>(jsonValue(text));
        QCOMPARE(r.ok(), ok);
        if (ok)
            QCOMPARE(*r, expected);
    }

    // No conversion from look-alikes: 1 and "true" are errors, not true.
    void flagsAreOnlyBooleans()
    {
        QCOMPARE(*read<bool>(QJsonValue(true)), true);
        QVERIFY(!read<bool>(QJsonValue(1)).ok());
        QVERIFY(!read<bool>(QJsonValue("true")).ok());
    }

    void enumerationsFromRawText()
    {
        QCOMPARE(*read<Colour>(QJsonValue("dark-blue")), Colour::darkBlue);
        // The C++ name is not accepted in place of the table's text, and the next check shows that
        // case counts too.
        QVERIFY(!read<Colour>(QJsonValue("darkBlue")).ok());
        QVERIFY(!read<Colour>(QJsonValue("Red")).ok());
        QCOMPARE(enumText(Colour::darkBlue), QStringLiteral("dark-blue"));
    }

    void records_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("failedKey"); // empty: decodes
        QTest::newRow("minimal") << QByteArray(R"({"name":"a","count":1})") << QString();
        // For these three fields null means the same as a missing key; the required name two rows
        // further down fails on it.
        QTest::newRow("nulls give defaults") << QByteArray(R"({"name":"a","count":1,"note":null,"flag":null,"numbers":null})") << QString();
        QTest::newRow("unknown keys ignored") << QByteArray(R"({"name":"a","count":1,"zzz":[1]})") << QString();
        QTest::newRow("missing required") << QByteArray(R"({"count":1})") << QStringLiteral("name");
        QTest::newRow("null required") << QByteArray(R"({"name":null,"count":1})") << QStringLiteral("name");
        QTest::newRow("wrong type required") << QByteArray(R"({"name":"a","count":"1"})") << QStringLiteral("count");
        QTest::newRow("first failure wins") << QByteArray(R"({"name":1,"count":"x"})") << QStringLiteral("name");
        QTest::newRow("wrong type optional") << QByteArray(R"({"name":"a","count":1,"note":5})") << QStringLiteral("note");
        QTest::newRow("wrong type defaulted") << QByteArray(R"({"name":"a","count":1,"flag":0})") << QStringLiteral("flag");
        // Positions count from zero, so 2.5 in [1,2.5] is numbers[1].
        QTest::newRow("bad list element") << QByteArray(R"({"name":"a","count":1,"numbers":[1,2.5]})") << QStringLiteral("numbers[1]");
        QTest::newRow("tolerant enum") << QByteArray(R"({"name":"a","count":1,"colour":"green"})") << QString();
        QTest::newRow("lenient not a list") << QByteArray(R"({"name":"a","count":1,"tags":{"x":1}})") << QString();
        // The record itself is wrong here, so the error has an empty key. An empty failedKey
        // already means success, hence the marker, which records() turns back into an empty
        // string.
        QTest::newRow("not an object") << QByteArray(R"([1])") << QString("<self>");
    }
    void records()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, failedKey);
        auto r = read<Sample>(jsonValue(text));
        if (failedKey.isEmpty()) {
            // error() is asked for only when the result failed, so building the message does not
            // touch an error that is not there.
            QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().describe()));
        } else {
            QVERIFY(!r.ok());
            QCOMPARE(r.error().key, failedKey == u"<self>" ? QString() : failedKey);
        }
    }

    void tolerantAndLenientValues()
    {
        auto r = read<Sample>(jsonValue(R"({"name":"a","count":1,"colour":"green","tags":["x",3,null,"y"]})"));
        QVERIFY(r.ok());
        QCOMPARE(r->colour, std::nullopt);
        // From ["x",3,null,"y"] the number and the null are left out, and the remaining texts keep
        // their order.
        QCOMPARE(r->tags, (QList<QString>{"x", "y"}));
        QCOMPARE(r->flag, false);
        QVERIFY(r->numbers.isEmpty());
    }

    void nestedErrorNamesThePath()
    {
        // The first item is good and the second holds true where an integer belongs. Each level
        // puts its own part in front, which gives items[1].numbers[0].
        auto r = read<Outer>(jsonValue(R"({"items":[{"name":"a","count":1},{"name":"b","count":1,"numbers":[true]}]})"));
        QVERIFY(!r.ok());
        QCOMPARE(r.error().key, QStringLiteral("items[1].numbers[0]"));
        QVERIFY(r.error().describe().startsWith(QStringLiteral("items[1].numbers[0]: ")));
    }

    void writingLeavesOutNone()
    {
        Sample s{"a", 2, std::nullopt, true, {1}, Colour::darkBlue, {}};
        const QJsonObject o = s.toJson();
        // None is written by leaving the key out, not as null; a reader that tells the two apart
        // would see a difference.
        QVERIFY(!o.contains(QStringLiteral("note")));
        QCOMPARE(o.value(QStringLiteral("colour")).toString(), QStringLiteral("dark-blue"));
        auto back = read<Sample>(o);
        QVERIFY(back.ok());
        // The missing note is read as none again, so the record comes back equal.
        QCOMPARE(*back, s);
    }

    void decodeFromBytes()
    {
        // Both ways to fail end in the same kind of result: "{" is not valid JSON, while "3" is
        // valid but no Sample.
        QVERIFY(decode<Sample>(R"({"name":"a","count":1})").ok());
        QVERIFY(!decode<Sample>("{").ok());
        QVERIFY(!decode<Sample>("3").ok());
        QCOMPARE(*decode<qint64>("3"), qint64(3));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
