/*
 * Checks how a Message and a MessagePage are read from JSON, written back and compared. Most tests
 * start from one small valid object, change a key or two and read the result, so a row differs
 * from a good message just by what it names. Two kinds of reading are held apart: a bad strict key
 * fails the whole message and reports its path, while a bad part or quote is dropped and the
 * message still reads. Slots ending in _data fill a table, and Qt Test then runs the slot of the
 * same name once per row. The tests share constant input but no changing state, so their order
 * does not matter.
 */
#include <QTest>

#include "common/Json.h"
#include "model/Message.h"
#include "support/TestHelpers.h"
#include "support/TestMain.h"

using namespace ostrel;
using ostrel::test::jsonValue;

namespace {

// A message with only its required keys.
QJsonObject baseMessage()
{
    // The lists and optional keys are left out on purpose of the tests that check their defaults:
    // adding one here, such as an error, would break the checks for nothing set in
    // minimalMessageHasEmptyListsAndNone.
    return jsonValue(R"({"id":"m1","seq":3,"agentId":"ag1","role":"agent","text":"hello",
                         "status":"done","createdAt":"2024-05-01T10:00:00Z"})")
        .toObject();
}

// The base message with the keys of `patch` set over it and the keys of `drop` removed.
QJsonObject patched(const QByteArray& patch, const QStringList& drop = {})
{
    // Values are replaced at the top level and not merged, so a patch with attachments supplies
    // the whole list. A null in the patch is stored as a null value and does not remove the key,
    // which is why missing keys need the separate drop list.
    QJsonObject object = baseMessage();
    const QJsonObject over = jsonValue(patch).toObject();
    for (auto it = over.begin(); it != over.end(); ++it)
        object.insert(it.key(), it.value());
    // Removal runs after the patch, so a key named in both ends up absent.
    for (const QString& key : drop)
        object.remove(key);
    return object;
}

// Keeps the order of the parts, so comparing the result checks both which parts survived and where
// they stand.
QStringList partIds(const Message& m)
{
    QStringList ids;
    for (const PlacedPart& p : m.parts)
        ids << p.id();
    return ids;
}

// The code part at 3 is listed before the card at 0, so a reader that sorted parts by position
// would give k1 first and fail the id check. The second activity entry has no detail, which lets
// the tests tell an unset text from an empty one.
const QByteArray fullMessage = R"({
  "id":"m9","seq":12,"agentId":"ag1","role":"peer","fromAgentId":"ag2","text":"see this",
  "attachments":[{"id":"f1","name":"a.png","type":"image/png","size":2048,"removed":true}],
  "activity":[{"label":"Reading","detail":"src/main.cpp"},{"label":"Thinking"}],
  "parts":[{"type":"code","at":3,"id":"c1","code":"ls","language":"sh"},
           {"type":"card","at":0,"id":"k1","title":"Card","tone":"info",
            "fields":[{"label":"a","value":"b"}]}],
  "status":"error","error":"boom","commit":"abc123",
  "quote":{"id":"m2","role":"user","text":"earlier","excerpt":true},
  "createdAt":"2024-05-01T10:00:00Z"})";

} // namespace

class TestMessage : public QObject {
    Q_OBJECT
private slots:
    // Absent lists read as empty lists, while absent single values read as nullopt. After reading,
    // a missing list can therefore not be told from an empty one.
    void minimalMessageHasEmptyListsAndNone()
    {
        auto r = json::read<Message>(baseMessage());
        // The message argument may be evaluated even when the check passes, so the ternary asks
        // for error() only when there is one. A failed check returns from the slot, so the lines
        // below run only with a value present.
        QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().describe()));
        QCOMPARE(r->id, QStringLiteral("m1"));
        QCOMPARE(r->seq, qint64(3));
        QCOMPARE(r->role, MessageRole::agent);
        QCOMPARE(r->status, MessageStatus::done);
        QVERIFY(r->attachments.isEmpty());
        QVERIFY(r->activity.isEmpty());
        QVERIFY(r->parts.isEmpty());
        QCOMPARE(r->quote, std::nullopt);
        QCOMPARE(r->error, std::nullopt);
        QCOMPARE(r->commit, std::nullopt);
        QCOMPARE(r->fromAgentId, std::nullopt);
    }

    void fullMessageDecodes()
    {
        auto r = json::read<Message>(jsonValue(fullMessage));
        QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().describe()));
        const Message& m = *r;
        QCOMPARE(m.role, MessageRole::peer);
        QCOMPARE(m.fromAgentId, QStringLiteral("ag2"));
        QCOMPARE(m.attachments.size(), 1);
        // The extra parentheses keep the braced value together; without them the macro would split
        // it at its commas.
        QCOMPARE(m.attachments[0], (FileAttachment{"f1", "a.png", "image/png", 2048, true}));
        QCOMPARE(m.activity.size(), 2);
        QCOMPARE(m.activity[1].detail, std::nullopt);
        QCOMPARE(partIds(m), (QStringList{"c1", "k1"}));
        QCOMPARE(m.parts[0].at, qint64(3));
        QCOMPARE(m.status, MessageStatus::error);
        QCOMPARE(m.error, QStringLiteral("boom"));
        QCOMPARE(m.commit, QStringLiteral("abc123"));
        // Checked before the quote is dereferenced below, since reading through an empty optional
        // is undefined.
        QVERIFY(m.quote.has_value());
        QCOMPARE(m.quote->role, MessageRole::user);
        QCOMPARE(m.quote->excerpt, true);
    }

    // Everything but parts and quote is strict and names the key that failed.
    void strictKeysFail_data()
    {
        // Each row changes the base message through patch and drop, then names the path expected
        // in the error. Rows for missing keys use an empty patch and put the key in drop.
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QStringList>("drop");
        QTest::addColumn<QString>("failedKey");
        // A sequence number must be whole: 3.5 fails here, while 3.0 is accepted in
        // absentOrNullListsAreEmpty.
        QTest::newRow("seq 3.5") << QByteArray(R"({"seq":3.5})") << QStringList() << "seq";
        QTest::newRow("seq as text") << QByteArray(R"({"seq":"3"})") << QStringList() << "seq";
        QTest::newRow("id missing") << QByteArray("{}") << QStringList{"id"} << "id";
        QTest::newRow("agentId null") << QByteArray(R"({"agentId":null})") << QStringList() << "agentId";
        QTest::newRow("unknown role") << QByteArray(R"({"role":"system"})") << QStringList() << "role";
        // Roles are matched by exact letter case, so "User" is as unknown as "system".
        QTest::newRow("role in capitals") << QByteArray(R"({"role":"User"})") << QStringList() << "role";
        QTest::newRow("unknown status") << QByteArray(R"({"status":"pending"})") << QStringList() << "status";
        QTest::newRow("status missing") << QByteArray("{}") << QStringList{"status"} << "status";
        QTest::newRow("text missing") << QByteArray("{}") << QStringList{"text"} << "text";
        QTest::newRow("createdAt as number") << QByteArray(R"({"createdAt":1714557600})") << QStringList() << "createdAt";
        // Optional does not mean lenient: this key may be absent or null, but a value of the wrong
        // type still fails the message.
        QTest::newRow("fromAgentId as number") << QByteArray(R"({"fromAgentId":4})") << QStringList() << "fromAgentId";
        QTest::newRow("error as flag") << QByteArray(R"({"error":true})") << QStringList() << "error";
        QTest::newRow("attachments not a list") << QByteArray(R"({"attachments":{}})") << QStringList() << "attachments";
        // Paths into lists carry a zero-based index and then the inner key, so the first
        // attachment lacking its name gives attachments[0].name.
        QTest::newRow("attachment without name")
            << QByteArray(R"({"attachments":[{"id":"f","type":"image/png","size":1}]})") << QStringList()
            << "attachments[0].name";
        QTest::newRow("attachment size fraction")
            << QByteArray(R"({"attachments":[{"id":"f","name":"n","type":"t","size":1.5}]})") << QStringList()
            << "attachments[0].size";
        QTest::newRow("attachment removed as text")
            << QByteArray(R"({"attachments":[{"id":"f","name":"n","type":"t","size":1,"removed":"yes"}]})")
            << QStringList() << "attachments[0].removed";
        // The first entry is good and the second lacks its label, so the expected index is 1. A
        // path that reported just the list or its first entry would not match.
        QTest::newRow("activity without label") << QByteArray(R"({"activity":[{"label":"a"},{"detail":"d"}]})")
                                                << QStringList() << "activity[1].label";
    }
    void strictKeysFail()
    {
        QFETCH(QByteArray, patch);
        QFETCH(QStringList, drop);
        QFETCH(QString, failedKey);
        auto r = json::read<Message>(patched(patch, drop));
        // Success is ruled out first, because the next line needs an error to read.
        QVERIFY(!r.ok());
        QCOMPARE(r.error().key, failedKey);
    }

    void absentOrNullListsAreEmpty_data()
    {
        // Each patch should leave a message equal to the unpatched one: null counts as a missing
        // key, and 3.0 reads as the sequence number 3.
        QTest::addColumn<QByteArray>("patch");
        QTest::newRow("attachments null") << QByteArray(R"({"attachments":null})");
        QTest::newRow("activity null") << QByteArray(R"({"activity":null})");
        QTest::newRow("parts null") << QByteArray(R"({"parts":null})");
        QTest::newRow("optional texts null") << QByteArray(R"({"error":null,"commit":null,"fromAgentId":null})");
        QTest::newRow("seq 3.0 is whole") << QByteArray(R"({"seq":3.0})");
    }
    void absentOrNullListsAreEmpty()
    {
        QFETCH(QByteArray, patch);
        auto r = json::read<Message>(patched(patch));
        QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().describe()));
        // Compares whole messages, so a patched key that changed another field would show too. The
        // right side is dereferenced unchecked; it relies on the base message reading, which the
        // minimal test checks.
        QCOMPARE(*r, *json::read<Message>(baseMessage()));
    }

    // A broken part drops on its own; a broken parts value gives none; the message stands.
    void partsAreLenient_data()
    {
        // The ids column lists the parts expected to survive, in input order. An empty list means
        // that the message reads with no parts, not that reading fails.
        QTest::addColumn<QByteArray>("parts");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("good, unknown type, good")
            << QByteArray(R"([{"type":"code","id":"a","code":"x"},{"type":"chart","id":"z"},
                              {"type":"code","id":"b","code":"y","at":2}])")
            << QStringList{"a", "b"};
        // The type is known here, but the media part has no file, so that part alone is lost.
        QTest::newRow("broken inner record")
            << QByteArray(R"([{"type":"media","id":"m"},{"type":"code","id":"b","code":"y"}])") << QStringList{"b"};
        QTest::newRow("non-objects among parts")
            << QByteArray(R"([3,null,"x",[],{"type":"code","id":"b","code":"y"}])") << QStringList{"b"};
        // A position given as text drops the part; it does not fall back to the position 0 used
        // when the key is absent.
        QTest::newRow("bad at") << QByteArray(R"([{"type":"code","id":"a","code":"x","at":"1"}])") << QStringList();
        QTest::newRow("all broken") << QByteArray(R"([{"id":"a"},{"type":"Code","id":"b","code":"x"}])")
                                    << QStringList();
        QTest::newRow("number") << QByteArray("7") << QStringList();
        // A single part outside a list is not wrapped into one, even though it would be valid as a
        // list entry.
        QTest::newRow("object") << QByteArray(R"({"type":"code","id":"a","code":"x"})") << QStringList();
        QTest::newRow("text") << QByteArray(R"("parts")") << QStringList();
    }
    void partsAreLenient()
    {
        QFETCH(QByteArray, parts);
        QFETCH(QStringList, ids);
        QJsonObject object = baseMessage();
        object.insert(QStringLiteral("parts"), jsonValue(parts));
        auto r = json::read<Message>(object);
        QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().describe()));
        // Reading must succeed before the ids are compared, so a row expecting no parts cannot
        // pass because the message failed.
        QCOMPARE(partIds(*r), ids);
    }

    void quoteIsTolerant_data()
    {
        // A quote is kept whole or not at all. Unlike the strict keys, a fault inside it leaves
        // the message readable with no quote set.
        QTest::addColumn<QByteArray>("quote");
        QTest::addColumn<bool>("kept");
        QTest::newRow("good") << QByteArray(R"({"id":"q","role":"agent","text":"t","excerpt":false})") << true;
        QTest::newRow("with fromAgentId")
            << QByteArray(R"({"id":"q","role":"peer","fromAgentId":"a2","text":"t","excerpt":true})") << true;
        // The excerpt flag is required and must be a real boolean: leaving it out or giving 1
        // loses the quote.
        QTest::newRow("missing excerpt") << QByteArray(R"({"id":"q","role":"agent","text":"t"})") << false;
        QTest::newRow("unknown role") << QByteArray(R"({"id":"q","role":"bot","text":"t","excerpt":true})") << false;
        QTest::newRow("excerpt as number") << QByteArray(R"({"id":"q","role":"user","text":"t","excerpt":1})") << false;
        QTest::newRow("text") << QByteArray(R"("quoted")") << false;
        QTest::newRow("list") << QByteArray("[]") << false;
        QTest::newRow("null") << QByteArray("null") << false;
    }
    void quoteIsTolerant()
    {
        QFETCH(QByteArray, quote);
        QFETCH(bool, kept);
        QJsonObject object = baseMessage();
        object.insert(QStringLiteral("quote"), jsonValue(quote));
        auto r = json::read<Message>(object);
        QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().describe()));
        // Only presence is compared; the fields of a kept quote are checked in fullMessageDecodes.
        QCOMPARE(r->quote.has_value(), kept);
    }

    void writingRoundTrips()
    {
        const Message full = *json::read<Message>(jsonValue(fullMessage));
        const QJsonObject written = full.toJson();
        // Parts go out flat, as they came in.
        const QJsonObject code = written.value(QStringLiteral("parts")).toArray().at(0).toObject();
        QCOMPARE(code.value(QStringLiteral("type")).toString(), QStringLiteral("code"));
        QCOMPARE(code.value(QStringLiteral("code")).toString(), QStringLiteral("ls"));
        // Reading the written object back must give an equal message, which covers the fields not
        // checked one by one above.
        QCOMPARE(*json::read<Message>(written), full);

        // Lists are always written; optional keys only when set.
        const Message minimal = *json::read<Message>(baseMessage());
        // The expected object is the base plus three empty lists. An unset error, commit or quote
        // written as null would make the comparison fail, since a null key differs from an absent
        // one.
        QJsonObject expected = baseMessage();
        expected.insert(QStringLiteral("attachments"), QJsonArray());
        expected.insert(QStringLiteral("activity"), QJsonArray());
        expected.insert(QStringLiteral("parts"), QJsonArray());
        QCOMPARE(minimal.toJson(), expected);
    }

    void equalityIncludesParts()
    {
        // Each check changes one nested value in a fresh copy, so a field left out of the
        // comparison is exposed on its own. Resetting b from a between checks is what keeps an
        // earlier difference from hiding a later one.
        const Message a = *json::read<Message>(jsonValue(fullMessage));
        Message b = a;
        QCOMPARE(a, b);
        // Moves the code part from 3 to 4 with its content unchanged, so the position has to count
        // in equality.
        b.parts[0].at += 1;
        QVERIFY(a != b);
        b = a;
        b.activity[1].detail = QStringLiteral("x");
        QVERIFY(a != b);
        b = a;
        // The flag goes from true to unset, and the two must compare as different.
        b.attachments[0].removed.reset();
        QVERIFY(a != b);
    }

    void failedUserMessage_data()
    {
        QTest::addColumn<MessageRole>("role");
        QTest::addColumn<MessageStatus>("status");
        QTest::addColumn<bool>("failed");
        // Only the user role together with the error status counts as failed. A stopped user
        // message does not, nor does an error on an agent message.
        QTest::newRow("user error") << MessageRole::user << MessageStatus::error << true;
        QTest::newRow("agent error") << MessageRole::agent << MessageStatus::error << false;
        QTest::newRow("user stopped") << MessageRole::user << MessageStatus::stopped << false;
        QTest::newRow("user done") << MessageRole::user << MessageStatus::done << false;
    }
    void failedUserMessage()
    {
        QFETCH(MessageRole, role);
        QFETCH(MessageStatus, status);
        QFETCH(bool, failed);
        Message m;
        m.role = role;
        m.status = status;
        QCOMPARE(m.isFailedUserMessage(), failed);
    }

    void pages_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failedKey"); // empty: decodes
        QTest::addColumn<bool>("more");
        QTest::addColumn<qint64>("event"); // -1: none
        // One valid message spliced into several page bodies, so those rows fail or pass on
        // account of what surrounds it.
        const QByteArray m = R"({"id":"m1","seq":1,"agentId":"a","role":"user","text":"t","status":"done","createdAt":"c"})";
        QTest::newRow("no more") << (R"({"messages":[)" + m + "]}") << QString() << false << qint64(-1);
        QTest::newRow("null more") << QByteArray(R"({"messages":[],"more":null})") << QString() << false << qint64(-1);
        QTest::newRow("more and event") << (R"({"messages":[)" + m + R"(],"more":true,"event":42})") << QString()
                                        << true << qint64(42);
        // Pages are strict where parts are lenient: the good message at index 0 does not save the
        // page from the unknown role at index 1.
        QTest::newRow("one bad message fails the page")
            << (R"({"messages":[)" + m + R"(,{"id":"m2","seq":2,"agentId":"a","role":"robot","text":"t","status":"done","createdAt":"c"}]})")
            << "messages[1].role" << false << qint64(-1);
        QTest::newRow("messages missing") << QByteArray(R"({"more":true})") << "messages" << false << qint64(-1);
        QTest::newRow("messages null") << QByteArray(R"({"messages":null})") << "messages" << false << qint64(-1);
        QTest::newRow("more as text") << QByteArray(R"({"messages":[],"more":"yes"})") << "more" << false << qint64(-1);
        QTest::newRow("event fraction") << QByteArray(R"({"messages":[],"event":1.5})") << "event" << false << qint64(-1);
    }
    void pages()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, failedKey);
        QFETCH(bool, more);
        QFETCH(qint64, event);
        // decode starts from raw bytes, whereas read, used above, takes JSON that is already
        // parsed.
        auto r = json::decode<MessagePage>(body);
        if (!failedKey.isEmpty()) {
            QVERIFY(!r.ok());
            QCOMPARE(r.error().key, failedKey);
            // Failing rows stop here, so their more and event columns are fillers that are not
            // compared.
            return;
        }
        QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().describe()));
        QCOMPARE(r->more, more);
        // Turns the table's -1 back into an unset event. Any negative number is mapped this way,
        // so the table cannot express a negative event that is present.
        QCOMPARE(r->event, event < 0 ? std::nullopt : std::optional<qint64>(event));
    }

    void searchMatches()
    {
        // The extra text key is ignored and does not cause an error.
        auto r = json::decode<QList<SearchMatch>>(R"([{"id":"m1","seq":4,"text":"ignored"}])");
        QVERIFY(r.ok());
        QCOMPARE(*r, (QList<SearchMatch>{{"m1", 4}}));
        // The list is the top-level value, so the path begins with the index and has no name
        // before it.
        QCOMPARE(json::decode<QList<SearchMatch>>(R"([{"id":"m1","seq":4.5}])").error().key, QStringLiteral("[0].seq"));
    }

    // Bodies that are not a message at all give a decoding error, never a crash.
    void malformedBodiesFail_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << QByteArray(R"({"id":"m1","seq":)");
        QTest::newRow("html") << QByteArray("<html><body>502</body></html>");
        QTest::newRow("bare null") << QByteArray("null");
        QTest::newRow("list of message") << QByteArray(R"([{"id":"m1"}])");
        // Even if a parser accepted 2000 nested lists, the outermost value would be a list and not
        // the object that these types need.
        QTest::newRow("deep nesting") << QByteArray(2000, '[') + QByteArray(2000, ']');
        // The explicit length of 4 keeps both zero bytes and the closing brace; without it the
        // text would end at the first zero byte, leaving just the opening brace.
        QTest::newRow("nul bytes") << QByteArray("{\0\0}", 4);
        QTest::newRow("two objects") << QByteArray(R"({} {})");
    }
    void malformedBodiesFail()
    {
        QFETCH(QByteArray, body);
        // The same body goes through three types, so each row has to be wrong for a message, a
        // page and a part alike.
        auto message = json::decode<Message>(body);
        QVERIFY(!message.ok());
        QVERIFY(!message.error().describe().isEmpty());
        QVERIFY(!json::decode<MessagePage>(body).ok());
        QVERIFY(!json::decode<PlacedPart>(body).ok());
    }
};

// A Q_OBJECT class defined in a .cpp file needs its generated .moc included after the class, or
// the meta-object code is missing when linking.
OSTREL_TEST_GUILESS_MAIN(TestMessage)
#include "tst_message.moc"
