// Answering prompts through their view model against a fake server: what the
// server receives, what the form keeps through failures and after its view is
// gone, what a dismissal takes with it, and that a secret answer leaves no
// trace in the app's output or files.

#include <QDirIterator>
#include <QTest>

#include "prompt/PromptViewModel.h"
#include "store/MessageListModel.h"
#include "store/PromptForms.h"
#include "support/Await.h"
#include "support/ComposerKit.h"
#include "support/TestMain.h"
#include "store/StoreChats.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

// Names the message m1 and the prompt p1, the ids that heldMessage() and promptJson() build in.
// Change them together, or the answers go to a path with no route.
const QByteArray kAnswer = "/api/messages/m1/prompts/p1";

// Labels are the upper-cased ids, "a" shown as "A", so an answer that carried labels instead of
// ids would not match the expected body.
QJsonObject option(const QString& id)
{
    return QJsonObject{{"id", id}, {"label", id.toUpper()}};
}

// A question prompt: "pick" (several of a, b, c), "why" (free text, optional)
// and "token" (secret).
QJsonObject promptJson(const QString& state, const QString& kind = QStringLiteral("question"))
{
    const QJsonArray questions{
        QJsonObject{{"id", "pick"}, {"question", "Which?"}, {"multiple", true},
                    {"options", QJsonArray{option("a"), option("b"), option("c")}}},
        QJsonObject{{"id", "why"}, {"question", "Why?"}, {"options", QJsonArray{}}, {"optional", true}},
        QJsonObject{{"id", "token"}, {"question", "Token"}, {"options", QJsonArray{}}, {"secret", true}},
    };
    return QJsonObject{{"type", "prompt"}, {"at", 0},       {"id", "p1"},          {"kind", kind},
                       {"source", "agent"}, {"title", "Go?"}, {"questions", questions}, {"state", state}};
}

// The 50 ms delay keeps the request in flight long enough for a test to press submit twice, see
// busy, or destroy the view model before the answer arrives.
FakeReply answered(const QString& state = QStringLiteral("answered"))
{
    return FakeReply::json(200, bytes(QJsonObject{{"part", promptJson(state)}})).withDelay(50ms);
}

Message heldMessage()
{
    QJsonObject json = messageJson("m1", kAgent, 1, "Before.", "agent");
    // The prompt is the message's one part, which is why follow() and the tests can reach it
    // through parts.first().
    json.insert("parts", QJsonArray{promptJson("open")});
    return Message::fromJson(json).value();
}

// A rig whose thread holds the prompt, and a view model over it.
struct PromptRig {
    // The thread is filled before follow() runs, because follow() takes the first message of that
    // thread and needs it to be there. A url of nullopt gives a store with no connection.
    explicit PromptRig(std::optional<QUrl> url) : rig(std::move(url))
    {
        rig.store->chats()->setThread(kAgent, {message}, false);
        model = std::make_unique<PromptViewModel>();
        model->setStore(rig.store.get());
        follow();
    }
    // What the chat does: hand the view the message as the thread has it now.
    void follow()
    {
        // The view model works on the copies it was handed, so a test calls this again after an
        // answer has changed the thread and before it checks how the answered prompt looks.
        message = rig.store->chats()->threadMessages(kAgent).first();
        model->setMessage(message);
        model->setPrompt(message.parts.first().part.prompt());
    }
    PromptForms& forms() const { return *rig.store->prompts(); }
    // Reads the store's form by message and prompt id, not through the view model, so it still
    // works once the model has been reset.
    PromptFormState form() const { return forms().form("m1", "p1"); }

    // Declared before the model so that it is destroyed after it: the model holds a plain pointer
    // to this rig's store.
    StoreRig rig;
    Message message = heldMessage();
    std::unique_ptr<PromptViewModel> model;
};

// The picks come out of the set in no fixed order, so they are sorted before comparing. A question
// without an entry and one with an emptied entry both give an empty list.
QStringList picked(const PromptFormState& state, const QString& question)
{
    QStringList out = state.picked.value(question).values();
    out.sort();
    return out;
}

// At namespace scope because a Qt message handler is a plain function and cannot carry state of
// its own.
QStringList capturedLines;
void capture(QtMsgType, const QMessageLogContext&, const QString& text)
{
    capturedLines.append(text);
}

} // namespace

// Each test drives the view model as the form would, then checks both what the fake server
// recorded and what PromptForms in the store still holds. The form's state belongs to the store,
// so it can outlive a view model.
class TestPromptForms : public QObject {
    Q_OBJECT

private slots:
    void toggles_data()
    {
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("single: the last tap wins") << false << QStringList{"a", "b"} << QStringList{"b"};
        QTest::newRow("single: tapping the pick again clears it") << false << QStringList{"a", "b", "b"} << QStringList{};
        // Traced: a, b and c are added in turn, then the second a takes the first away, leaving b
        // and c.
        QTest::newRow("multiple: each tap adds or removes one") << true << QStringList{"a", "b", "c", "a"}
                                                                << QStringList{"b", "c"};
    }

    // Goes straight to the store's forms with no server. The question has only an id and the
    // multiple flag, so these two alone must decide what a tap does.
    void toggles()
    {
        QFETCH(bool, multiple);
        QFETCH(QStringList, taps);
        QFETCH(QStringList, expected);
        StoreRig rig(std::nullopt);
        PromptQuestion question;
        question.id = QStringLiteral("q");
        question.multiple = multiple;
        for (const QString& tap : taps)
            rig.store->prompts()->toggle("m1", "p1", question, tap);
        const PromptFormState state = rig.store->prompts()->form("m1", "p1");
        QCOMPARE(picked(state, "q"), expected);
        QVERIFY(state.picked.contains("q")); // an emptied pick stays as an entry
    }

    void answerSendsExactlyTheChosenAnswersOnce()
    {
        FakeServer server;
        server.route("POST", kAnswer, answered());
        PromptRig p(server.url());
        PromptViewModel& model = *p.model;

        QVERIFY(!model.submitEnabled()); // nothing picked for "pick", nothing for "token"
        // Tapped c then a, yet the body below lists a then c: the order sent is not the order of
        // the taps.
        model.toggle("pick", "c");
        model.toggle("pick", "a");
        // Arrives at the server as "because", with the spaces and the line break around it
        // trimmed.
        model.setTyped("why", "  because\n");
        model.setTyped("token", "tok");
        // A note is the user's own: the expected body below has no trace of it.
        model.setNote("pick", "only mine");
        QVERIFY(model.submitEnabled());

        model.submit();
        model.submit(); // a second press while the first is on its way
        QVERIFY(model.busy());
        QTRY_VERIFY(!model.busy());
        // Comes before the count so that a second request, had one been sent, would be among those
        // recorded.
        QVERIFY(server.barrier());

        const QList<RecordedRequest> sent = requestsTo(server, "POST", kAnswer);
        QCOMPARE(sent.size(), 1);
        // Compared as JSON objects, so the order of keys does not matter, while the order inside
        // "options" does.
        QCOMPARE(bodyOf(sent.first()),
                 jsonValue(R"({"answers":{"pick":{"options":["a","c"]},"why":{"options":[],"text":"because"},)"
                           R"("token":{"options":[],"text":"tok"}}})")
                     .toObject());

        // The form is emptied, the note stays and shows under the summary.
        QCOMPARE(p.form(), PromptFormState{});
        // Hands the model the answered prompt now in the thread; face() and the kept notes are
        // checked against that state.
        p.follow();
        QVERIFY(!model.face().form);
        QCOMPARE(model.keptNotes().size(), 1);
        QCOMPARE(model.keptText("pick"), QStringLiteral("only mine"));
    }

    void aFailureKeepsTheFormWithItsSentence()
    {
        FakeServer server;
        server.route("POST", kAnswer, failure(409, "The agent moved on."));
        PromptRig p(server.url());
        p.model->toggle("pick", "b");
        p.model->setTyped("why", "since");
        p.model->setTyped("token", "tok");
        p.model->submit();
        QTRY_COMPARE(p.model->error(), QStringLiteral("The agent moved on."));
        QVERIFY(!p.model->busy());
        // Read from the store, while the typed text below is read through the model, so the
        // failure is shown to have cleared neither.
        QCOMPARE(picked(p.form(), "pick"), QStringList{"b"});
        QCOMPARE(p.model->typedText("why"), QStringLiteral("since"));
        QVERIFY(p.model->face().form);

        // Takes the place of the failing reply. Nothing is typed again, so this submit works from
        // the form the failure left.
        server.route("POST", kAnswer, answered());
        p.model->submit();
        // Checked at once, while the delayed answer is still out, so it is the submit itself that
        // clears the error.
        QCOMPARE(p.model->error(), QString()); // the next try clears the line
        QTRY_VERIFY(!p.model->busy());
        QCOMPARE(p.model->error(), QString());
    }

    void withoutAConnectionTheFormSaysSo()
    {
        PromptRig p(std::nullopt);
        p.model->dismiss();
        QTRY_COMPARE(p.model->error(), QStringLiteral("Ostrel is not connected."));
    }

    void dismissalSendsNothingPickedAndTakesTheNotes()
    {
        FakeServer server;
        server.route("POST", kAnswer, answered("dismissed"));
        PromptRig p(server.url());
        p.model->toggle("pick", "a");
        p.model->setNote("pick", "mine");
        p.model->setNote("why", "also mine");
        // Both messages have a question called "pick", so only the message id before the slash
        // tells the notes apart. Clearing by question id alone would take this one too.
        p.forms().setNote("m2/pick", "another message's");
        p.model->dismiss();
        QTRY_VERIFY(!p.model->busy());
        // The picked "a" is left out: a dismissal sends its flag and no answers.
        QCOMPARE(bodyOf(requestsTo(server, "POST", kAnswer).first()), jsonValue(R"({"dismiss":true})").toObject());
        QCOMPARE(p.forms().notes(), (QHash<QString, QString>{{"m2/pick", "another message's"}}));
        QCOMPARE(p.form(), PromptFormState{});

        // The dismissed question keeps its form, read-only and empty.
        p.follow();
        QVERIFY(p.model->face().form && p.model->face().dismissedPlain);
        QVERIFY(!p.model->submitEnabled());
        QCOMPARE(p.model->note("why"), QString());
    }

    // The view model is destroyed while its request is still out. The store has to finish the work
    // alone: put the answered prompt into the thread and empty the form, secret included.
    void anAnswerLandsAfterItsViewIsGone()
    {
        FakeServer server;
        server.route("POST", kAnswer, answered());
        PromptRig p(server.url());
        p.model->toggle("pick", "a");
        p.model->setTyped("token", "tok");
        p.model->submit();
        p.model.reset(); // the row scrolled away
        QTRY_COMPARE(p.rig.store->chats()->threadMessages(kAgent).first().parts.first().part.prompt().state,
                     PromptPart::State::answered);
        QTRY_COMPARE(p.form(), PromptFormState{});
    }

    void aSecretAnswerLeavesNoTrace()
    {
        const QString secret = QStringLiteral("sk-live-9f8e7d6c");
        FakeServer server;
        server.route("POST", kAnswer, answered());
        PromptRig p(server.url());
        // The list is shared by the whole program, so lines from an earlier capture must go first.
        capturedLines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(capture);

        p.model->toggle("pick", "a");
        p.model->setTyped("token", secret);
        p.model->submit();
        QTRY_VERIFY(!p.model->busy());
        p.follow();
        // Writes pending settings to disk now, so that a secret among them would be in the files
        // searched below.
        p.rig.defaults->flush();
        // Put back before the checks, so that their failures are printed and the list does not
        // grow while it is being read.
        qInstallMessageHandler(previous);

        // The server got it; nothing else holds it.
        QVERIFY(requestsTo(server, "POST", kAnswer).first().body.contains(secret.toUtf8()));
        // The check above proves that the secret was really sent; without it, finding no trace
        // would prove nothing.
        QCOMPARE(p.model->typedText("token"), QString());
        QVERIFY(p.model->keptNotes().isEmpty());
        for (const QString& line : std::as_const(capturedLines))
            QVERIFY2(!line.contains(secret), qPrintable(line));
        // Searches the rig's folder and the home folder, hidden files and subfolders included, for
        // the secret's UTF-8 bytes.
        for (const QString& root : {p.rig.folder.path(), QDir::homePath()}) {
            QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                // A file that cannot be read fails the test instead of being passed over
                // unsearched.
                QVERIFY(file.open(QIODevice::ReadOnly));
                QVERIFY2(!file.readAll().contains(secret.toUtf8()), qPrintable(file.fileName()));
            }
        }
    }

    // No answer is involved: handing the model the same prompt with an expired state is enough to
    // drop the secret text, while the ordinary text stays in the store's form.
    void aSecretTypedIntoAPromptThatClosedIsDropped()
    {
        PromptRig p(std::nullopt);
        p.model->setTyped("token", "tok");
        p.model->setTyped("why", "kept");
        PromptPart expired = p.model->prompt();
        expired.state = PromptPart::State::expired;
        p.model->setPrompt(expired);
        QCOMPARE(p.form().typed, (TypedTexts{{"why", "kept"}}));
        QCOMPARE(p.model->keptText("why"), QStringLiteral("kept")); // listed as a kept note
    }

    void putInMessageBoxTakesTheNoteOnlyIntoAnEmptyBox()
    {
        PromptRig p(std::nullopt);
        // The draft joins the question's text and the trimmed note: "Which?" and "  later \n"
        // become About “Which?”: later. It is stored under the agent whose chat holds the message.
        QVERIFY(p.model->putInMessageBox("pick", "  later \n"));
        QCOMPARE(p.rig.store->composer()->drafts().value(kAgent), QStringLiteral("About “Which?”: later"));
        // The first call filled the box, so this one must return false and leave that draft as it
        // is, neither replaced nor added to.
        QVERIFY(!p.model->putInMessageBox("pick", "again"));
        QCOMPARE(p.rig.store->composer()->drafts().value(kAgent), QStringLiteral("About “Which?”: later"));
    }
};

OSTREL_TEST_MAIN(TestPromptForms)

#include "tst_promptforms.moc"
