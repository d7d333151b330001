// What a prompt's view shows: its face for each kind and state, how each
// question is asked, which notes outlive a closed prompt, and the note box's
// and buttons' looks and texts.

#include <QTest>

#include "prompt/PromptLayout.h"
#include "settings/Palette.h"
#include "window/ControlLooks.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

PromptQuestion question(const QString& id, int options = 0, std::optional<bool> text = std::nullopt,
                        bool secret = false)
{
    PromptQuestion q;
    q.id = id;
    q.question = QStringLiteral("About ") + id + u'?';
    for (int i = 0; i < options; ++i)
        q.options.append(PromptOption{QStringLiteral("o%1").arg(i), QStringLiteral("Option %1").arg(i), {}, {}});
    q.text = text;
    if (secret)
        q.secret = true;
    return q;
}

PromptPart prompt(PromptPart::Kind kind, PromptPart::State state, QList<PromptQuestion> questions,
                  const QString& id = QStringLiteral("p1"), PromptPart::Source source = PromptPart::Source::agent)
{
    PromptPart p;
    p.id = id;
    p.kind = kind;
    p.source = source;
    p.title = QStringLiteral("Go ahead?");
    p.questions = std::move(questions);
    p.state = state;
    return p;
}

using Kind = PromptPart::Kind;
using State = PromptPart::State;

} // namespace

class TestPromptLayout : public QObject {
    Q_OBJECT

private slots:
    void face_data()
    {
        QTest::addColumn<PromptPart>("part");
        // form/dismissedPlain/oneTap, icon, summary symbol, summary text, submit title, footnote
        QTest::addColumn<QString>("expected");

        const QList<PromptQuestion> one{question("q1", 2)};
        const QList<PromptQuestion> two{question("q1", 2), question("q2")};
        QTest::newRow("open approval, one question: one tap")
            << prompt(Kind::approval, State::open, one) << "form/-/tap hand.raised clock|No answer Submit -";
        QTest::newRow("open approval without questions: list")
            << prompt(Kind::approval, State::open, {}) << "form/-/list hand.raised clock|No answer Submit -";
        QTest::newRow("open question, one question: list")
            << prompt(Kind::question, State::open, one) << "form/-/list questionmark.bubble clock|No answer Submit -";
        QTest::newRow("open held question, one question: one tap")
            << prompt(Kind::question, State::open, one, "held-1") << "form/-/tap questionmark.bubble clock|No answer Submit -";
        QTest::newRow("open secret: Save and footnote")
            << prompt(Kind::secret, State::open, {question("k", 0, {}, true)}) << "form/-/list key clock|No answer Save footnote";
        QTest::newRow("answered secret: Saved")
            << prompt(Kind::secret, State::answered, {question("k", 0, {}, true)})
            << "summary/-/list key checkmark.circle|Saved Save footnote";
        QTest::newRow("dismissed approval: summary")
            << prompt(Kind::approval, State::dismissed, one) << "summary/-/tap hand.raised xmark.circle|Dismissed Submit -";
        QTest::newRow("dismissed question: read-only form")
            << prompt(Kind::question, State::dismissed, two) << "form/plain/list questionmark.bubble xmark.circle|Dismissed Submit -";
        QTest::newRow("dismissed held question: summary")
            << prompt(Kind::question, State::dismissed, two, "held-2")
            << "summary/-/list questionmark.bubble xmark.circle|Dismissed Submit -";
        QTest::newRow("dismissed question with only a secret: summary")
            << prompt(Kind::question, State::dismissed, {question("k", 0, {}, true)})
            << "summary/-/list questionmark.bubble xmark.circle|Dismissed Submit -";
        QTest::newRow("expired question: clock, No answer")
            << prompt(Kind::question, State::expired, one) << "summary/-/list questionmark.bubble clock|No answer Submit -";
    }

    void face()
    {
        QFETCH(PromptPart, part);
        QFETCH(QString, expected);
        const PromptFace f = promptlayout::face(part);
        const QString got = QStringLiteral("%1/%2/%3 %4 %5|%6 %7 %8")
                                .arg(f.form ? "form" : "summary", f.dismissedPlain ? "plain" : "-",
                                     f.oneTap ? "tap" : "list", f.icon, f.summarySymbol,
                                     part.state == State::open ? QStringLiteral("No answer") : f.summaryText,
                                     f.submitTitle, f.footnote ? "footnote" : "-");
        QCOMPARE(got, expected);
        QCOMPARE(f.dismissChip, !f.dismissedPlain);
        QCOMPARE(f.summaryColor, part.state == State::answered ? QStringLiteral("ok") : QStringLiteral("muted"));
    }

    void blocks_data()
    {
        QTest::addColumn<PromptPart>("part");
        QTest::addColumn<QString>("expected"); // note/field kind/placeholder/accessible name

        const auto q = [](int options, std::optional<bool> text, bool secret = false) {
            return question("q1", options, text, secret);
        };
        QTest::newRow("agent question with options, text false: note only")
            << prompt(Kind::question, State::open, {q(2, false)}) << "note/0//";
        QTest::newRow("runtime question with options, text unset: note only")
            << prompt(Kind::question, State::open, {q(2, {})}, "p1", PromptPart::Source::runtime) << "note/0//";
        QTest::newRow("agent question with options, text unset: own words")
            << prompt(Kind::question, State::open, {q(2, {})})
            << "-/1/Add details, or another answer/Your own words: About q1?";
        QTest::newRow("text true: own words, no note")
            << prompt(Kind::question, State::open, {q(2, true)})
            << "-/1/Add details, or another answer/Your own words: About q1?";
        QTest::newRow("free text question")
            << prompt(Kind::question, State::open, {q(0, {})}) << "-/1/Type your answer/Your answer: About q1?";
        QTest::newRow("held question, text unset: nothing")
            << prompt(Kind::question, State::open, {q(2, {})}, "held-1") << "-/0//";
        QTest::newRow("secret prompt: secret field named by its placeholder")
            << prompt(Kind::secret, State::open, {q(0, {}, true)}) << "-/2/Paste the value/Paste the value";
        QTest::newRow("secret question of a dismissed form: no field")
            << prompt(Kind::question, State::dismissed, {q(0, {}, true), question("q2")}) << "-/0//";
        QTest::newRow("approval, text true: field named by its placeholder")
            << prompt(Kind::approval, State::open, {q(2, true), question("q2")})
            << "-/1/Add details, or another answer/Add details, or another answer";
    }

    void blocks()
    {
        QFETCH(PromptPart, part);
        QFETCH(QString, expected);
        const QuestionBlock b = promptlayout::blocks(part).first();
        QCOMPARE(QStringLiteral("%1/%2/%3/%4")
                     .arg(b.note ? "note" : "-")
                     .arg(b.field.kind)
                     .arg(b.field.placeholder, b.field.accessibleName),
                 expected);
    }

    void questionTextAndOptions()
    {
        PromptQuestion same = question("q1", 2);
        same.question = QStringLiteral("  Go ahead?\n");
        same.options[1].description = QStringLiteral("Explained");
        same.options[1].tone = PromptOption::Tone::danger;
        same.multiple = true;
        same.text = true;
        PromptPart one = prompt(Kind::approval, State::open, {same});

        const OneTapLayout tap = promptlayout::oneTap(one);
        QVERIFY(tap.shown);
        QCOMPARE(tap.questionText, QString()); // repeats the title
        QCOMPARE(tap.field.placeholder, QStringLiteral("Add a note (optional)"));
        QCOMPARE(tap.options[1].tone, int(OptionRow::danger));
        QVERIFY(!promptlayout::oneTap(prompt(Kind::approval, State::open, {})).shown);

        one.questions.append(question("q2"));
        const QuestionBlock b = promptlayout::blocks(one).first();
        QVERIFY(b.showsText);
        QVERIFY(b.stacked);
        QVERIFY(b.multiple);
        QCOMPARE(promptlayout::optionSymbol(true, true), QStringLiteral("checkmark.square.fill"));
        QCOMPARE(promptlayout::optionSymbol(true, false), QStringLiteral("square"));
        QCOMPARE(promptlayout::optionSymbol(false, true), QStringLiteral("largecircle.fill.circle"));
        QCOMPARE(promptlayout::optionSymbol(false, false), QStringLiteral("circle"));
    }

    void keptNotes_data()
    {
        QTest::addColumn<PromptPart>("part");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("expected"); // question id + (n)ote or (t)yped

        const QList<PromptQuestion> qs{question("q1", 2), question("q2"), question("k", 0, {}, true)};
        QTest::newRow("answered: notes and unsent typing, never a secret")
            << prompt(Kind::question, State::answered, qs) << false << "q1n q2t";
        QTest::newRow("expired while an answer is on its way: notes only")
            << prompt(Kind::question, State::expired, qs) << true << "q1n";
        QTest::newRow("dismissed: none") << prompt(Kind::question, State::dismissed, qs, "held-1") << false << "";
        QTest::newRow("approval: none") << prompt(Kind::approval, State::answered, qs) << false << "";
    }

    void keptNotes()
    {
        QFETCH(PromptPart, part);
        QFETCH(bool, busy);
        QFETCH(QString, expected);
        const QHash<QString, QString> notes{{"m1/q1", "remember"}, {"m2/q2", "another message"}};
        const TypedTexts typed{{"q2", "draft"}, {"k", "s3cret"}, {"q1", ""}};
        QStringList got;
        for (const KeptNote& kept : promptlayout::keptNotes("m1", part, notes, typed, busy))
            got.append(kept.questionId + (kept.fromNotes ? "n" : "t"));
        QCOMPARE(got.join(u' '), expected);
    }

    void summaryLine_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QString>("accessible");
        QTest::newRow("both") << "Deploy?" << "Yes" << "·  Yes" << "Deploy? · Yes";
        QTest::newRow("no summary: no separator") << "Table details" << "" << "" << "Table details";
        QTest::newRow("no title") << "" << "Answered" << "·  Answered" << "Answered";
    }
    void summaryLine()
    {
        QFETCH(QString, title);
        QFETCH(QString, summary);
        QFETCH(QString, tail);
        QFETCH(QString, accessible);
        QCOMPARE(promptlayout::summaryTail(summary), tail);
        QCOMPARE(promptlayout::summaryAccessibleName(title, summary), accessible);
    }

    void noteBoxTexts()
    {
        QCOMPARE(promptlayout::noteCaption(true, QStringLiteral("Which?")), QStringLiteral("Not sent: your words about “Which?”"));
        QCOMPARE(promptlayout::noteCaption(false, QStringLiteral("Which?")),
                 QStringLiteral("Note for the chat. Not part of this answer, and not sent with it."));
        QCOMPARE(promptlayout::notePlaceholder(true), QStringLiteral("Anything the choices cannot say"));
        QCOMPARE(promptlayout::notePlaceholder(false), QString());
        QCOMPARE(promptlayout::putFeedback(true), QStringLiteral("Now in the message box. Not sent yet."));
        QCOMPARE(promptlayout::putFeedback(false),
                 QStringLiteral("The message box is in use, so the note stays here. Copy it instead."));
        QCOMPARE(promptlayout::copyFeedback(), QStringLiteral("Copied. The note stays here."));
        QCOMPARE(promptlayout::secretToggleName(false), QStringLiteral("Show the value"));
        QCOMPARE(promptlayout::secretToggleSymbol(true), QStringLiteral("eye.slash"));
    }

    void noteButtons_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("faded");
        QTest::newRow("written") << "later" << true << false << false;
        QTest::newRow("spaces and line breaks are empty") << " \n\t " << true << true << true;
        QTest::newRow("disabled box fades a written note") << "later" << false << false << true;
    }

    void noteButtons()
    {
        QFETCH(QString, note);
        QFETCH(bool, enabled);
        QFETCH(bool, empty);
        QFETCH(bool, faded);
        QCOMPARE(promptlayout::noteIsEmpty(note), empty);
        const Palette p = Palette::make(u"mono", false);
        const double opacity = promptlayout::noteButtonOpacity(p, empty, enabled);
        QVERIFY(faded ? opacity < 1 : opacity == 1);
    }

    void buttonLook_data()
    {
        QTest::addColumn<int>("tone");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QString>("expected"); // text/fill/outline colour names, opacity

        QTest::newRow("none") << int(OptionRow::none) << true << false << "ink/surface/line 1";
        QTest::newRow("primary has no outline") << int(OptionRow::primary) << true << false << "accentInk/accent/- 1";
        QTest::newRow("danger outline at half") << int(OptionRow::danger) << true << true << "danger/dangerWash/danger½ 0.75";
        // Disabled, it fades as the shared primary button does.
        QTest::newRow("disabled") << int(OptionRow::primary) << false << true << "accentInk/accent/- primary";
    }

    void buttonLook()
    {
        QFETCH(int, tone);
        QFETCH(bool, enabled);
        QFETCH(bool, pressed);
        QFETCH(QString, expected);
        const Palette p = Palette::make(u"ocean", false);
        // A palette colour by its name; "-" is no colour, "½" halves its alpha.
        const auto colour = [&p](QString name) {
            if (name == u"-")
                return QColor(Qt::transparent);
            const bool half = name.endsWith(u'½');
            if (half)
                name.chop(1);
            const QMetaObject& meta = Palette::staticMetaObject;
            QColor c = meta.property(meta.indexOfProperty(name.toLatin1())).readOnGadget(&p).value<QColor>();
            if (half)
                c.setAlphaF(c.alphaF() * 0.5f);
            return c;
        };
        const QStringList parts = expected.split(u' ');
        const QStringList names = parts.first().split(u'/');
        const TextButtonLook look = promptlayout::buttonLook(p, tone, enabled, pressed);
        QCOMPARE(look.text, colour(names[0]));
        QCOMPARE(look.fill, colour(names[1]));
        QCOMPARE(look.border.alpha() == 0 ? QColor(Qt::transparent) : look.border, colour(names[2]));
        if (parts.last() == u"primary")
            QCOMPARE(look.opacity, ControlLooks::textButton(p, ControlLooks::ButtonStyle::Primary, false, true).opacity);
        else
            QCOMPARE(look.opacity, parts.last().toDouble());
    }
};

OSTREL_TEST_APPLESS_MAIN(TestPromptLayout)

#include "tst_promptlayout.moc"
