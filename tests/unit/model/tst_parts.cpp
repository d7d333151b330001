/*
 * Checks the reading and writing of a PlacedPart, which joins a position with one of four kinds of
 * content: prompt, card, code or media. The type key picks the kind, and a failed read reports the
 * path of the offending key. The full JSON constants serve as both input and expected output, so
 * whatever they contain has to survive a read and a write. Further tests cover the answers to a
 * prompt, equality between parts, and the sets of media types.
 */
#include <QTest>

#include "common/Json.h"
#include "model/MediaTypes.h"
#include "model/Parts.h"
#include "support/TestHelpers.h"
#include "support/TestMain.h"

using namespace ostrel;
using ostrel::test::jsonValue;

namespace {

// writingRoundTrips expects this object back unchanged, so a key that the reader ignores cannot be
// added here. The first question states optional as false and the second leaves it out; both forms
// must come back as they were, so an explicit false has to stay distinct from an unset flag.
const QByteArray fullPrompt = R"({
  "type":"prompt","at":5,"id":"p1","kind":"question","source":"runtime","title":"Pick",
  "detail":"why","code":"rm -rf build","state":"answered","secret":"s","answeredAt":"2024-05-01T10:00:00Z",
  "questions":[
    {"id":"q1","question":"Which?","multiple":true,"optional":false,
     "options":[{"id":"a","label":"A","description":"first","tone":"primary"},{"id":"b","label":"B","tone":"danger"}]},
    {"id":"q2","question":"Name?","options":[],"text":true,"placeholder":"name","secret":true,"rule":{"type":"string"}}],
  "answers":{"q1":{"options":["a","b"]},"q2":{"options":[],"text":"x","secret":true}}})";

// The escaped slashes parse to plain ones. That does not disturb the round trip, which compares
// parsed objects and not bytes.
const QByteArray fullCard = R"({
  "type":"card","at":0,"id":"k1","title":"Build","body":"passed","url":"https:\/\/example.test\/b\/1","tone":"success",
  "image":{"id":"f1","name":"shot.png","type":"image/png","size":10},
  "fields":[{"label":"time","value":"3 s"},{"label":"tests","value":"42"}]})";

// The negative position must come back as -2, neither clamped to zero nor dropped.
const QByteArray fullCode = R"({"type":"code","at":-2,"id":"c1","code":"ls -l","language":"sh","title":"List"})";

// The file says removed is false, where the card image above leaves the key out. Each has to be
// written as it was read.
const QByteArray fullMedia = R"({"type":"media","at":99,"id":"m1","caption":"clip",
  "file":{"id":"f2","name":"a.mp4","type":"video/mp4","size":1000,"removed":false}})";

} // namespace

class TestParts : public QObject {
    Q_OBJECT
private slots:
    void placedParts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("failedKey");
        QTest::addColumn<Part::Type>("type");
        QTest::addColumn<qint64>("at");

        // Good rows fill the failedKey column with an empty text, which placedParts does not look
        // at when a read should succeed.
        const auto ok = [](const char* name, const QByteArray& json, Part::Type type, qint64 at) {
            QTest::newRow(name) << json << true << QString() << type << at;
        };
        // Failing rows still need a value in every column, so type and position are fillers here;
        // placedParts returns before comparing them.
        const auto fails = [](const char* name, const QByteArray& json, const char* key) {
            QTest::newRow(name) << json << false << QString::fromLatin1(key) << Part::Type::code << qint64(0);
        };

        // A missing position and a null one both read as 0.
        ok("code without at", R"({"type":"code","id":"c","code":"x"})", Part::Type::code, 0);
        ok("at null", R"({"type":"code","id":"c","code":"x","at":null})", Part::Type::code, 0);
        ok("negative at kept", R"({"type":"code","id":"c","code":"x","at":-4})", Part::Type::code, -4);
        // This is 2^53 + 1, which a double cannot hold: it would round to 9007199254740992. The
        // row therefore fails if the position passes through a double on its way in.
        ok("at past any text kept", R"({"type":"code","id":"c","code":"x","at":9007199254740993})", Part::Type::code,
           9007199254740993LL);
        fails("at as text", R"({"type":"code","id":"c","code":"x","at":"3"})", "at");
        fails("at fraction", R"({"type":"code","id":"c","code":"x","at":1.5})", "at");
        // A type that is missing, null or not text is reported under the same key as an unknown
        // one.
        fails("no type", R"({"id":"c","code":"x"})", "type");
        fails("type null", R"({"type":null,"id":"c","code":"x"})", "type");
        fails("type as number", R"({"type":3,"id":"c","code":"x"})", "type");
        fails("code without code", R"({"type":"code","id":"c"})", "code");
        fails("code without id", R"({"type":"code","code":"x"})", "id");
        // The fault is the top-level value itself, so there is no key to name and the path is
        // empty.
        fails("not an object", R"(["code"])", "");

        // The list of questions may be empty, but the next row shows that it may not be left out.
        ok("prompt, empty questions",
           R"({"type":"prompt","id":"p","kind":"approval","source":"agent","title":"t","questions":[],"state":"open"})",
           Part::Type::prompt, 0);
        fails("prompt without questions",
              R"({"type":"prompt","id":"p","kind":"approval","source":"agent","title":"t","state":"open"})", "questions");
        fails("prompt, unknown state",
              R"({"type":"prompt","id":"p","kind":"approval","source":"agent","title":"t","questions":[],"state":"closed"})",
              "state");
        fails("prompt, unknown source",
              R"({"type":"prompt","id":"p","kind":"approval","source":"user","title":"t","questions":[],"state":"open"})",
              "source");
        // The options list is required even when the question takes typed text; a question without
        // choices gives an empty list.
        fails("question without options",
              R"({"type":"prompt","id":"p","kind":"question","source":"agent","title":"t","state":"open",
                  "questions":[{"id":"q","question":"?","text":true}]})",
              "questions[0].options");
        // Paths grow through each level: option 0 is complete and option 1 lacks its label, giving
        // questions[0].options[1].label.
        fails("option without label",
              R"({"type":"prompt","id":"p","kind":"question","source":"agent","title":"t","state":"open",
                  "questions":[{"id":"q","question":"?","options":[{"id":"a","label":"A"},{"id":"b"}]}]})",
              "questions[0].options[1].label");
        // Options and cards accept different tones. "warning" is refused here but valid on a card,
        // and "primary" is valid on an option but refused on a card, so the two sets cannot be
        // merged.
        fails("option tone warning",
              R"({"type":"prompt","id":"p","kind":"question","source":"agent","title":"t","state":"open",
                  "questions":[{"id":"q","question":"?","options":[{"id":"a","label":"A","tone":"warning"}]}]})",
              "questions[0].options[0].tone");
        // The rule may be absent, but once present it must have a type.
        fails("rule without type",
              R"({"type":"prompt","id":"p","kind":"question","source":"agent","title":"t","state":"open",
                  "questions":[{"id":"q","question":"?","options":[],"rule":{}}]})",
              "questions[0].rule.type");
        fails("answers as list",
              R"({"type":"prompt","id":"p","kind":"question","source":"agent","title":"t","state":"answered",
                  "questions":[],"answers":[]})",
              "answers");
        // Answers are keyed by question id, so the path holds the key q where a list would have an
        // index.
        fails("answer without options",
              R"({"type":"prompt","id":"p","kind":"question","source":"agent","title":"t","state":"answered",
                  "questions":[],"answers":{"q":{"text":"x"}}})",
              "answers.q.options");

        // The id is the one required key of a card besides its type.
        ok("card with only an id", R"({"type":"card","id":"k"})", Part::Type::card, 0);
        ok("card tone warning", R"({"type":"card","id":"k","tone":"warning"})", Part::Type::card, 0);
        fails("card tone primary", R"({"type":"card","id":"k","tone":"primary"})", "tone");
        fails("card field without value", R"({"type":"card","id":"k","fields":[{"label":"a"}]})", "fields[0].value");
        // An optional image is still read strictly when present, so a missing size fails the whole
        // card.
        fails("card image without size",
              R"({"type":"card","id":"k","image":{"id":"f","name":"n","type":"image/png"}})", "image.size");

        // A size of 0 is valid, and the file type is not checked against the known media types:
        // "x/y" reads without error.
        ok("media", R"({"type":"media","id":"m","file":{"id":"f","name":"n","type":"x/y","size":0}})",
           Part::Type::media, 0);
        fails("media without file", R"({"type":"media","id":"m","caption":"c"})", "file");
        fails("media file as text", R"({"type":"media","id":"m","file":"f"})", "file");
    }
    void placedParts()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(QString, failedKey);
        QFETCH(Part::Type, type);
        QFETCH(qint64, at);
        auto r = json::decode<PlacedPart>(json);
        if (!ok) {
            QVERIFY(!r.ok());
            QCOMPARE(r.error().key, failedKey);
            // Ends a failing row here, since there is no part to inspect.
            return;
        }
        QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().describe()));
        QCOMPARE(r->part.type(), type);
        QCOMPARE(r->at, at);
    }

    void unknownTypeNamesIt_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("capitalised") << QStringLiteral("Prompt");
        QTest::newRow("other") << QStringLiteral("chart");
        QTest::newRow("empty") << QString();
        // Types are neither trimmed nor matched without regard to case, so a leading space is
        // enough to make "code" unknown.
        QTest::newRow("padded") << QStringLiteral(" code");
    }
    void unknownTypeNamesIt()
    {
        QFETCH(QString, type);
        // With its id and code present, the object would be a valid code part if the type were
        // "code", so the type is the only thing wrong with it.
        QJsonObject object{{"type", type}, {"id", "x"}, {"code", "y"}};
        auto r = json::read<PlacedPart>(object);
        QVERIFY(!r.ok());
        QCOMPARE(r.error().key, QStringLiteral("type"));
        // The offending type is repeated exactly as given, so "chart" yields "Unknown part type
        // chart". In the empty row the message ends with the space before the name.
        QCOMPARE(r.error().message, QStringLiteral("Unknown part type ") + type);
    }

    // Only "approval" and "secret" are kept; any other text is a question, a non-text fails.
    void promptKindIsTolerant_data()
    {
        QTest::addColumn<QJsonValue>("kind");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<PromptPart::Kind>("expected");
        QTest::newRow("approval") << QJsonValue("approval") << true << PromptPart::Kind::approval;
        QTest::newRow("secret") << QJsonValue("secret") << true << PromptPart::Kind::secret;
        QTest::newRow("question") << QJsonValue("question") << true << PromptPart::Kind::question;
        // Kind is looser than source and state, where an unknown text fails the part.
        QTest::newRow("other text") << QJsonValue("survey") << true << PromptPart::Kind::question;
        QTest::newRow("capitalised") << QJsonValue("Approval") << true << PromptPart::Kind::question;
        QTest::newRow("number") << QJsonValue(1) << false << PromptPart::Kind::question;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false << PromptPart::Kind::question;
        // Undefined stands for a missing key; it is told apart from Null, which is inserted as a
        // real value.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false << PromptPart::Kind::question;
    }
    void promptKindIsTolerant()
    {
        QFETCH(QJsonValue, kind);
        QFETCH(bool, ok);
        QFETCH(PromptPart::Kind, expected);
        // Everything but kind is valid here, so the outcome of a row depends on that key alone.
        QJsonObject object = jsonValue(R"({"type":"prompt","id":"p","source":"agent","title":"t","questions":[],
                                           "state":"open"})")
                                 .toObject();
        if (!kind.isUndefined())
            object.insert(QStringLiteral("kind"), kind);
        auto r = json::read<PlacedPart>(object);
        // Compared before the branch, so the value or the error is read only when it is the one
        // present.
        QCOMPARE(r.ok(), ok);
        if (ok)
            QCOMPARE(r->part.as<PromptPart>()->kind, expected);
        else
            QCOMPARE(r.error().key, QStringLiteral("kind"));
    }

    void fullPromptDecodes()
    {
        auto r = json::decode<PlacedPart>(fullPrompt);
        QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().describe()));
        const PromptPart* p = r->part.as<PromptPart>();
        QVERIFY(p);
        QCOMPARE(r->id(), QStringLiteral("p1"));
        QCOMPARE(p->source, PromptPart::Source::runtime);
        QCOMPARE(p->state, PromptPart::State::answered);
        QCOMPARE(p->questions.size(), 2);
        QCOMPARE(p->questions[0].options[1].tone, PromptOption::Tone::danger);
        QCOMPARE(p->questions[0].multiple, true);
        // The first question has no text key, so the flag stays unset and does not become false.
        QCOMPARE(p->questions[0].text, std::nullopt);
        QCOMPARE(p->questions[1].rule, AnswerRule{"string"});
        QVERIFY(p->answers.has_value());
        QCOMPARE(p->answers->value("q1").options, (QList<QString>{"a", "b"}));
        QCOMPARE(p->answers->value("q2").secret, true);
    }

    void cardWithOnlyIdHasNothingElse()
    {
        auto r = json::decode<PlacedPart>(R"({"type":"card","id":"k"})");
        QVERIFY(r.ok());
        // Comparing with a card built from just the id checks all the remaining fields at once, as
        // far as equality covers them.
        QCOMPARE(r->part, Part(CardPart{"k"}));
    }

    // Writing gives the flat object that reading takes, with absent values left out.
    void writingRoundTrips_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("prompt") << fullPrompt;
        QTest::newRow("card") << fullCard;
        QTest::newRow("code") << fullCode;
        QTest::newRow("media") << fullMedia;
        // The position is spelled out even when it is 0, because writing includes it; an input
        // without it would come back with an extra key and fail the comparison.
        QTest::newRow("bare card") << QByteArray(R"({"type":"card","at":0,"id":"k"})");
        QTest::newRow("bare prompt")
            << QByteArray(R"({"type":"prompt","at":1,"id":"p","kind":"secret","source":"agent","title":"t",
                              "questions":[{"id":"q","question":"?","options":[]}],"state":"open"})");
    }
    void writingRoundTrips()
    {
        QFETCH(QByteArray, json);
        const QJsonObject input = jsonValue(json).toObject();
        auto r = json::read<PlacedPart>(input);
        QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().describe()));
        // Compares parsed objects, so spacing and key order in the constants do not matter, but an
        // added, lost or changed key does.
        QCOMPARE(r->toJson(), input);
    }

    void writingAnAnswer_data()
    {
        QTest::addColumn<PromptAnswer>("answer");
        QTest::addColumn<QByteArray>("expected");
        // The options list is written even when nothing was picked, since reading an answer
        // requires it.
        QTest::newRow("nothing picked") << PromptAnswer{} << QByteArray(R"({"options":[]})");
        QTest::newRow("picked") << PromptAnswer{{"a", "c"}, std::nullopt, std::nullopt}
                                << QByteArray(R"({"options":["a","c"]})");
        // Typed text keeps its surrounding spaces.
        QTest::newRow("typed") << PromptAnswer{{}, QStringLiteral(" x "), std::nullopt}
                               << QByteArray(R"({"options":[],"text":" x "})");
        // The optional holds a null QString, which is still a set value, so it is written as an
        // empty text and not left out.
        QTest::newRow("empty text is still text") << PromptAnswer{{}, QString(), std::nullopt}
                                                  << QByteArray(R"({"options":[],"text":""})");
    }
    void writingAnAnswer()
    {
        QFETCH(PromptAnswer, answer);
        QFETCH(QByteArray, expected);
        // Compares serialized bytes, so the expected text must have no spaces and must match the
        // key order of the output.
        QCOMPARE(json::serialize(answer.toJson()), expected);
        // A null QString equals an empty one in Qt, so the empty text row still compares equal
        // after being read back.
        QCOMPARE(*json::read<PromptAnswer>(answer.toJson()), answer);
    }

    void identityAndEquality()
    {
        // Both parts have the same id and position, so only their kind can make them differ in the
        // check below.
        const PlacedPart code{CodePart{"x", "ls"}, 3};
        const PlacedPart card{CardPart{"x"}, 3};
        QCOMPARE(code.id(), QStringLiteral("x"));
        QCOMPARE(card.id(), QStringLiteral("x"));
        QCOMPARE(PlacedPart{MediaPart{"m"}}.id(), QStringLiteral("m"));
        QCOMPARE(PlacedPart{PromptPart{"p"}}.id(), QStringLiteral("p"));
        QVERIFY(code != card); // same id, different kinds

        // Position belongs to the PlacedPart and not to the Part: after the move the placed parts
        // differ while their contents stay equal.
        PlacedPart moved = code;
        moved.at = 4;
        QVERIFY(code != moved);
        QCOMPARE(moved.part, code.part);

        PromptPart a{"p"};
        a.answers = PromptAnswers{{"q", PromptAnswer{{"o"}}}};
        // Editing the copy's answers must leave the original as it was, or the final inequality
        // would not hold.
        PromptPart b = a;
        QCOMPARE(Part(a), Part(b));
        (*b.answers)["q"].text = QStringLiteral("t");
        QVERIFY(Part(a) != Part(b));
    }

    // Media sets match the type letter for letter.
    void mediaTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("set"); // 0 none, 1 image, 2 video, 3 audio
        QTest::newRow("png") << "image/png" << 1;
        QTest::newRow("webp") << "image/webp" << 1;
        // Only registered spellings in the set match: this common variant belongs to none of the
        // three.
        QTest::newRow("image/jpg") << "image/jpg" << 0;
        QTest::newRow("capital letter") << "Image/png" << 0;
        QTest::newRow("svg") << "image/svg+xml" << 0;
        QTest::newRow("quicktime") << "video/quicktime" << 2;
        QTest::newRow("x-wav") << "audio/x-wav" << 3;
        // The container name mp4 does not decide the set; this type must be among the sounds and
        // absent from the videos.
        QTest::newRow("audio/mp4 is a sound") << "audio/mp4" << 3;
        // Parameters are not stripped before matching, so a caller holding such a value finds it
        // in no set.
        QTest::newRow("with parameters") << "audio/ogg; codecs=opus" << 0;
    }
    void mediaTypes()
    {
        QFETCH(QString, type);
        QFETCH(int, set);
        // All three sets are checked for each type, so one that appeared in two sets would fail,
        // and 0 requires it to be in none.
        QCOMPARE(imageMimeTypes().contains(type), set == 1);
        QCOMPARE(videoMimeTypes().contains(type), set == 2);
        QCOMPARE(audioMimeTypes().contains(type), set == 3);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestParts)
#include "tst_parts.moc"
