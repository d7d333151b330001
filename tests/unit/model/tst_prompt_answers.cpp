/*
 * Checks the functions that decide how a prompt's questions are presented and how the user's input
 * turns into answers, from typed text and layout to collected answers, summaries and placeholders.
 * Inputs come from two small builders, and expected answers are written as JSON, then either
 * decoded or compared in written form. The table-driven tests split into a slot that fills the
 * columns and a slot of the same name that runs once per row and fetches them by name and type, so
 * the two have to be changed together. Each case builds its own prompt, so no case depends on
 * another having run.
 */
#include <QTest>

#include "model/PromptAnswers.h"
#include "support/TestHelpers.h"
#include "support/TestMain.h"

using namespace ostrel;
using ostrel::test::jsonValue;

namespace {

using Flag = std::optional<bool>;
using Kind = PromptPart::Kind;
using Source = PromptPart::Source;
using State = PromptPart::State;

// The three flags default to an empty optional rather than false, because the functions under test
// treat "not stated" as its own case. The question text follows from the id, so "q1" reads
// "Question q1".
PromptQuestion question(const QString& id, Flag text = {}, Flag secret = {}, Flag optional = {},
                        const QStringList& optionIds = {})
{
    PromptQuestion q;
    q.id = id;
    q.question = QStringLiteral("Question %1").arg(id);
    q.text = text;
    q.secret = secret;
    q.optional = optional;
    // The label is the id in capitals, which lets a test tell the two apart: option "a" is sent as
    // "a" but shown as "A" in a summary.
    for (const QString& option : optionIds)
        q.options << PromptOption{option, option.toUpper(), std::nullopt, std::nullopt};
    return q;
}

// The id is more than a label here: a "held-" prefix changes what several of the tested functions
// return, so tests that want an ordinary prompt must avoid it.
PromptPart prompt(Kind kind, const QString& id, QList<PromptQuestion> questions, Source source = Source::agent,
                  State state = State::open)
{
    PromptPart p;
    p.id = id;
    p.kind = kind;
    p.source = source;
    p.title = QStringLiteral("Title");
    p.questions = std::move(questions);
    p.state = state;
    return p;
}

// The result is dereferenced without a check, so the text has to be valid JSON that decodes as
// PromptAnswers. It suits literals in this test, not input that is expected to fail.
PromptAnswers answersFrom(const QByteArray& text)
{
    return *json::read<PromptAnswers>(jsonValue(text));
}

} // namespace

// Qt Test finds the cases through the meta-object: each private slot is a test, and one ending in
// "_data" supplies the rows for the slot without that suffix. Renaming one of a pair alone leaves
// the test without its table.
class TestPromptAnswers : public QObject {
    Q_OBJECT
private slots:
    // No row expects both results to be true: a question that already takes a typed answer offers
    // no extra note. Some rows expect neither, so one result can't be worked out by negating the
    // other.
    void typedTextAndNotes_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Source>("source");
        QTest::addColumn<QString>("id");
        QTest::addColumn<Flag>("text");
        QTest::addColumn<Flag>("secret");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("note");
        // Three states are needed, since an absent text flag falls back to a default that depends
        // on the prompt, while true and false state the choice outright.
        const Flag absent;
        const Flag yes = true;
        const Flag no = false;
        const QString plain = QStringLiteral("p1");
        const QString held = QStringLiteral("held-p1");
        // With no flag, the source decides: an agent's question takes typed text, while the same
        // question from the runtime further down takes only a note.
        QTest::newRow("agent, no flag") << Kind::question << Source::agent << plain << absent << absent << true << false;
        QTest::newRow("agent, text false") << Kind::question << Source::agent << plain << no << absent << false << true;
        QTest::newRow("agent, text true") << Kind::question << Source::agent << plain << yes << absent << true << false;
        QTest::newRow("runtime, no flag") << Kind::question << Source::runtime << plain << absent << absent << false
                                          << true;
        QTest::newRow("runtime, text true") << Kind::question << Source::runtime << plain << yes << absent << true
                                            << false;
        // A held prompt without a text flag takes no typed answer and, unlike other questions,
        // offers no note either. Only an explicit true opens the text field.
        QTest::newRow("held, no flag") << Kind::question << Source::agent << held << absent << absent << false << false;
        QTest::newRow("held, text false") << Kind::question << Source::agent << held << no << absent << false << false;
        QTest::newRow("held, text true") << Kind::question << Source::agent << held << yes << absent << true << false;
        // "Held-p1" is handled as an ordinary agent question, so the prefix must be compared
        // without folding case.
        QTest::newRow("prefix is case-sensitive") << Kind::question << Source::agent << u"Held-p1"_qs << absent
                                                  << absent << true << false;
        // The secret flag outweighs both things that would otherwise forbid typing here, the
        // runtime source and the explicit text false.
        QTest::newRow("secret question") << Kind::question << Source::runtime << plain << no << yes << true << false;
        QTest::newRow("approval, no flag") << Kind::approval << Source::agent << plain << absent << absent << false
                                           << false;
        QTest::newRow("approval, text false") << Kind::approval << Source::runtime << plain << no << absent << false
                                              << false;
        // The prompt's kind alone doesn't open a text field. This row and the next differ only in
        // the question's own secret flag, and that flag flips the result.
        QTest::newRow("secret prompt, no flag") << Kind::secret << Source::agent << plain << absent << absent << false
                                                << false;
        QTest::newRow("secret prompt, secret") << Kind::secret << Source::agent << plain << absent << yes << true
                                               << false;
    }
    void typedTextAndNotes()
    {
        QFETCH(Kind, kind);
        QFETCH(Source, source);
        QFETCH(QString, id);
        QFETCH(Flag, text);
        QFETCH(Flag, secret);
        QFETCH(bool, typed);
        QFETCH(bool, note);
        const PromptQuestion q = question(u"q"_qs, text, secret);
        const PromptPart p = prompt(kind, id, {q}, source);
        QCOMPARE(takesTypedAnswer(q, p), typed);
        QCOMPARE(offersExtraText(q, p), note);
    }

    // The result is true only when the prompt is of kind question, was dismissed, has no "held-"
    // prefix and holds at least one question that isn't secret. Each false row breaks one of these
    // conditions.
    void dismissedPlainQuestion_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<State>("state");
        QTest::addColumn<QList<Flag>>("secrets"); // one question per entry
        QTest::addColumn<bool>("expected");
        // One entry holding an empty optional, which means one question with no secret flag. It
        // differs from the empty list used further down, which means no questions at all.
        const QList<Flag> onePlain{Flag()};
        QTest::newRow("plain") << Kind::question << u"p1"_qs << State::dismissed << onePlain << true;
        QTest::newRow("held") << Kind::question << u"held-p1"_qs << State::dismissed << onePlain << false;
        QTest::newRow("all secret") << Kind::question << u"p1"_qs << State::dismissed << QList<Flag>{true, true}
                                    << false;
        // One open question among secret ones is enough, and an explicit false counts as not
        // secret just as an absent flag does.
        QTest::newRow("one not secret") << Kind::question << u"p1"_qs << State::dismissed
                                        << QList<Flag>{true, false} << true;
        // An empty prompt has no question that isn't secret, so the answer is false. A check
        // written as "not all are secret" gives the same result, but "none is secret" would not.
        QTest::newRow("no questions") << Kind::question << u"p1"_qs << State::dismissed << QList<Flag>{} << false;
        QTest::newRow("expired") << Kind::question << u"p1"_qs << State::expired << onePlain << false;
        QTest::newRow("approval") << Kind::approval << u"p1"_qs << State::dismissed << onePlain << false;
    }
    void dismissedPlainQuestion()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, id);
        QFETCH(State, state);
        QFETCH(QList<Flag>, secrets);
        QFETCH(bool, expected);
        QList<PromptQuestion> questions;
        // The list's current size serves as the id, giving "0", "1" and so on, so the questions of
        // one prompt never share an id.
        for (const Flag& secret : secrets)
            questions << question(QString::number(questions.size()), {}, secret);
        QCOMPARE(isDismissedPlainQuestion(prompt(kind, id, questions, Source::agent, state)), expected);
    }

    // The compact layout needs exactly one question, and the prompt must be an approval or a held
    // question. Everything else in the table is multi, including a single ordinary question and a
    // single secret.
    void layout_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("multi");
        QTest::newRow("held question, one") << Kind::question << u"held-x"_qs << 1 << false;
        QTest::newRow("held question, two") << Kind::question << u"held-x"_qs << 2 << true;
        // Zero questions count as multi too, so the condition is "exactly one" and not "at most
        // one".
        QTest::newRow("held question, none") << Kind::question << u"held-x"_qs << 0 << true;
        QTest::newRow("question, one") << Kind::question << u"x"_qs << 1 << true;
        QTest::newRow("approval, one") << Kind::approval << u"x"_qs << 1 << false;
        QTest::newRow("approval, two") << Kind::approval << u"x"_qs << 2 << true;
        QTest::newRow("secret, one") << Kind::secret << u"x"_qs << 1 << true;
    }
    void layout()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, id);
        QFETCH(int, questions);
        QFETCH(bool, multi);
        QList<PromptQuestion> list;
        for (int i = 0; i < questions; ++i)
            list << question(QString::number(i));
        QCOMPARE(isMultiQuestionLayout(prompt(kind, id, list)), multi);
    }

    void questionTextShownUnlessItRepeatsTheTitle()
    {
        PromptQuestion q = question(u"q"_qs);
        q.question = QStringLiteral("\n  Deploy now?\t");
        // The prompt stores its own copy of the question, so the text has to be set on q before
        // this line for both to agree.
        PromptPart p = prompt(Kind::question, u"p"_qs, {q});
        // Both strings come down to "Deploy now?" once surrounding white space is removed. The
        // line separator U+2028 counts as white space, as do the tab and line break in the
        // question.
        p.title = QStringLiteral(" Deploy now?\u2028");
        QVERIFY(!showsQuestionText(q, p));
        // Only the question mark is missing, which is enough to count as different text: apart
        // from the trimming, the comparison is exact.
        p.title = QStringLiteral("Deploy now");
        QVERIFY(showsQuestionText(q, p));
        p.title = q.question;
        // The title now equals the question again, yet the text is shown, because with two
        // questions the title can't stand in for each of them.
        p.questions << question(u"r"_qs);
        QVERIFY(showsQuestionText(q, p));
    }

    // These rows separate two outcomes that are easily confused: "none" means the prompt can't be
    // submitted yet, while {} is a valid submission in which an optional question was left out.
    void collect_data()
    {
        QTest::addColumn<Flag>("optional");
        QTest::addColumn<bool>("exactRule");
        QTest::addColumn<Flag>("text");
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("expected"); // "none", or the answers as JSON
        const Flag absent;
        QTest::newRow("required, only spaces") << absent << false << absent << QStringList() << u"  \n"_qs
                                               << QByteArray("none");
        QTest::newRow("optional, only spaces") << Flag(true) << false << absent << QStringList() << u"  "_qs
                                               << QByteArray("{}");
        // With the rule set, the two spaces are kept as a real answer. Without it, the row above
        // trims them to nothing and drops the question.
        QTest::newRow("optional, exact spaces") << Flag(true) << true << absent << QStringList() << u"  "_qs
                                                << QByteArray(R"({"q":{"options":[],"text":"  "}})");
        // Keeping spaces exactly doesn't make them count as an answer: a required question still
        // needs something other than white space.
        QTest::newRow("required, exact spaces") << absent << true << absent << QStringList() << u"  "_qs
                                                << QByteArray("none");
        QTest::newRow("typed is trimmed") << absent << false << absent << QStringList() << u"\t hi \n"_qs
                                          << QByteArray(R"({"q":{"options":[],"text":"hi"}})");
        QTest::newRow("exact keeps spaces") << absent << true << absent << QStringList() << u" hi "_qs
                                            << QByteArray(R"({"q":{"options":[],"text":" hi "}})");
        // The picks c, zz, a come back as a, c. The output follows the order of the question's own
        // options, and an id that isn't among them disappears without failing the whole
        // collection.
        QTest::newRow("option order, unknown ids dropped")
            << absent << false << absent << QStringList{u"c"_qs, u"zz"_qs, u"a"_qs} << QString()
            << QByteArray(R"({"q":{"options":["a","c"]}})");
        QTest::newRow("option and text") << absent << false << absent << QStringList{u"b"_qs} << u"why"_qs
                                         << QByteArray(R"({"q":{"options":["b"],"text":"why"}})");
        QTest::newRow("text ignored when not taken, option chosen")
            << absent << false << Flag(false) << QStringList{u"b"_qs} << u"why"_qs
            << QByteArray(R"({"q":{"options":["b"]}})");
        // The typed "why" is dropped because the question takes no text, so it can't satisfy the
        // requirement either. In the row above, the chosen option does that.
        QTest::newRow("text ignored when not taken, nothing chosen")
            << absent << false << Flag(false) << QStringList() << u"why"_qs << QByteArray("none");
    }
    void collect()
    {
        QFETCH(Flag, optional);
        QFETCH(bool, exactRule);
        QFETCH(Flag, text);
        QFETCH(QStringList, picked);
        QFETCH(QString, typed);
        QFETCH(QByteArray, expected);
        PromptQuestion q = question(u"q"_qs, text, {}, optional, {u"a"_qs, u"b"_qs, u"c"_qs});
        if (exactRule)
            q.rule = AnswerRule{QStringLiteral("string")};
        const PromptPart p = prompt(Kind::question, u"p"_qs, {q});
        // The picks pass through a set, which has no order, so any stable order in the result has
        // to come from the question's options.
        const PickedOptions pickedMap{{u"q"_qs, QSet<QString>(picked.cbegin(), picked.cend())}};
        const auto answers = collectAnswers(p, pickedMap, {{u"q"_qs, typed}});
        if (expected == "none") {
            QCOMPARE(answers, std::nullopt);
        } else {
            QVERIFY(answers);
            // Comparing the written JSON also checks which keys are present: an answer without
            // text must leave out "text" rather than write an empty string.
            QCOMPARE(json::write(*answers), jsonValue(expected));
        }
    }

    void collectOverSeveralQuestions()
    {
        // Three kinds of question together: "one" takes options only, "two" is optional and stays
        // unanswered, and "three" is secret and required. A single unmet requirement makes the
        // whole result empty, even though "one" is answered.
        const PromptPart p = prompt(Kind::question, u"p"_qs,
                                    {question(u"one"_qs, false, {}, {}, {u"x"_qs, u"y"_qs}),
                                     question(u"two"_qs, true, {}, true), question(u"three"_qs, {}, true)});
        // The secret question still needs a value.
        QCOMPARE(collectAnswers(p, {{u"one"_qs, {u"y"_qs}}}, {}), std::nullopt);
        const auto answers = collectAnswers(p, {{u"one"_qs, {u"y"_qs}}}, {{u"three"_qs, u" s3cret "_qs}});
        QVERIFY(answers);
        // "two" has no entry at all instead of an empty one, and the secret value is trimmed like
        // other text.
        QCOMPARE(*answers, answersFrom(R"({"one":{"options":["y"]},"three":{"options":[],"text":"s3cret"}})"));
        // With no questions nothing is missing, so the result is an empty set of answers and not
        // nullopt.
        QCOMPARE(collectAnswers(prompt(Kind::question, u"p"_qs, {}), {}, {}), PromptAnswers());
    }

    void compactFormSendsOneOption()
    {
        const PromptQuestion q = question(u"q"_qs, true, {}, {}, {u"a"_qs, u"b"_qs});
        QCOMPARE(compactAnswers(q, u"b"_qs, u"  because \n"_qs),
                 answersFrom(R"({"q":{"options":["b"],"text":"because"}})"));
        // A note of white space only is left out completely, so the answer carries just the
        // option.
        QCOMPARE(compactAnswers(q, u"a"_qs, u" "_qs), answersFrom(R"({"q":{"options":["a"]}})"));
    }

    // For answered prompts the wording depends on the kind and, for questions, on how many there
    // are: one gives just the answer, several put the question's text in front of each.
    void summary_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<State>("state");
        QTest::addColumn<int>("questions"); // q1, q2, … each with options a and b
        QTest::addColumn<QByteArray>("answers"); // empty: none stored
        QTest::addColumn<QString>("summary");
        QTest::newRow("open") << Kind::question << State::open << 1 << QByteArray() << QString();
        QTest::newRow("dismissed") << Kind::question << State::dismissed << 1 << QByteArray() << u"Dismissed"_qs;
        QTest::newRow("expired") << Kind::approval << State::expired << 1 << QByteArray() << u"No answer"_qs;
        QTest::newRow("secret saved") << Kind::secret << State::answered << 1 << QByteArray() << u"Saved"_qs;
        // An empty set of answers and no stored answers at all, as in the next row, both read
        // "Answered".
        QTest::newRow("approval without answer") << Kind::approval << State::answered << 1 << QByteArray("{}")
                                                 << u"Answered"_qs;
        QTest::newRow("approval without answers") << Kind::approval << State::answered << 2 << QByteArray()
                                                  << u"Answered"_qs;
        // Labels follow the stored order, so b, a reads "B, A". Answers to separate approval
        // questions are joined by commas, without naming the questions or quoting the text.
        QTest::newRow("approval labels and text")
            << Kind::approval << State::answered << 2
            << QByteArray(R"({"q1":{"options":["b","a"]},"q2":{"options":[],"text":"later"}})")
            << u"B, A, later"_qs;
        QTest::newRow("approval secret answer") << Kind::approval << State::answered << 1
                                                << QByteArray(R"({"q1":{"options":[],"secret":true}})")
                                                << u"Given"_qs;
        QTest::newRow("question, one") << Kind::question << State::answered << 1
                                       << QByteArray(R"({"q1":{"options":["a"],"text":"ok"}})")
                                       << u"A, “ok”"_qs;
        // "gone" matches no option, so its raw id is shown instead of a label. The question
        // without an answer gets a dash, which keeps its place in the line.
        QTest::newRow("question, two, one unanswered")
            << Kind::question << State::answered << 2 << QByteArray(R"({"q1":{"options":["a","gone"]}})")
            << u"Question q1: A, gone · Question q2: —"_qs;
        // The secret mark wins over the stored text, so "hidden" must never reach the summary. An
        // empty text with no options counts as unanswered.
        QTest::newRow("question, two, secret")
            << Kind::question << State::answered << 2
            << QByteArray(R"({"q1":{"options":[],"text":"hidden","secret":true},"q2":{"options":[],"text":""}})")
            << u"Question q1: given · Question q2: —"_qs;
        QTest::newRow("question, one, secret") << Kind::question << State::answered << 1
                                               << QByteArray(R"({"q1":{"options":[],"secret":true}})")
                                               << u"Given"_qs;
        QTest::newRow("question, none") << Kind::question << State::answered << 0 << QByteArray() << QString();
    }
    void summary()
    {
        QFETCH(Kind, kind);
        QFETCH(State, state);
        QFETCH(int, questions);
        QFETCH(QByteArray, answers);
        QFETCH(QString, summary);
        QList<PromptQuestion> list;
        for (int i = 1; i <= questions; ++i) {
            PromptQuestion q = question(QStringLiteral("q%1").arg(i), {}, {}, {}, {u"a"_qs, u"b"_qs});
            q.question = QStringLiteral("Question q%1").arg(i);
            list << q;
        }
        PromptPart p = prompt(kind, u"p"_qs, list, Source::agent, state);
        // Empty bytes leave the answers unset, while "{}" stores an empty set, so the table can
        // cover both states.
        if (!answers.isEmpty())
            p.answers = answersFrom(answers);
        QCOMPARE(summaryText(p), summary);
    }

    void noteAndPlaceholders()
    {
        PromptQuestion q = question(u"q"_qs);
        q.question = QStringLiteral("Which branch?");
        // The blank lines and spaces around the note are removed before it is put after the quoted
        // question, so the result stays on one line.
        QCOMPARE(noteText(q, u"\n\n  use main \n\n"_qs), u"About “Which branch?”: use main"_qs);

        QCOMPARE(typedAnswerPlaceholder(q), u"Type your answer"_qs);
        QCOMPARE(compactTextPlaceholder(q), u"Add a note (optional)"_qs);
        // From here on, q gathers changes and each check builds on the ones before it. An option
        // changes the hint, since text is then an addition or an alternative to a choice.
        q.options << PromptOption{u"a"_qs, u"A"_qs, std::nullopt, std::nullopt};
        QCOMPARE(typedAnswerPlaceholder(q), u"Add details, or another answer"_qs);
        // The secret hint takes precedence over the options hint, as q still has its option.
        q.secret = true;
        QCOMPARE(typedAnswerPlaceholder(q), u"Paste the value"_qs);
        // The question's own placeholder beats every built-in hint, in the full form and in the
        // compact one.
        q.placeholder = QStringLiteral("sk-…");
        QCOMPARE(typedAnswerPlaceholder(q), u"sk-…"_qs);
        QCOMPARE(compactTextPlaceholder(q), u"sk-…"_qs);

        QCOMPARE(submitTitle(prompt(Kind::secret, u"p"_qs, {})), u"Save"_qs);
        QCOMPARE(submitTitle(prompt(Kind::approval, u"p"_qs, {})), u"Submit"_qs);
    }
};

// The Q_OBJECT class is defined in a source file and not a header, so the moc output must be
// included below it, or its meta-object code is never compiled.
OSTREL_TEST_GUILESS_MAIN(TestPromptAnswers)
#include "tst_prompt_answers.moc"
