// Merging a page with the thread and with the changes recorded while it was
// read, earlier pages, and message order.

#include <QTest>

#include "store/ChatThreads.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// "id/seq/text" words separated by spaces.
Message message(const QString& spec)
{
    // createdAt is an optional fourth field. value() returns an empty string for a missing one, so
    // "a/2" gives an empty text and a missing seq becomes 0. Messages without a fourth field share
    // one createdAt; order() is the test that sets differing times.
    const QStringList f = spec.split(u'/');
    Message m;
    m.id = f.value(0);
    m.seq = f.value(1).toLongLong();
    m.text = f.value(2);
    m.agentId = QStringLiteral("a");
    m.role = MessageRole::agent;
    m.createdAt = f.value(3, QStringLiteral("2024-05-01T10:00:00Z"));
    return m;
}

QList<Message> messages(const QString& specs)
{
    // Skipping empty parts matters for an empty spec: it gives no messages, where a plain split
    // would give one message with an empty id.
    QList<Message> out;
    for (const QString& spec : specs.split(u' ', Qt::SkipEmptyParts))
        out.append(message(spec));
    return out;
}

// Writes messages back in the form that message() reads, in list order, so a whole result is
// compared as one string. createdAt is left out, so a difference there does not show.
QString describe(const QList<Message>& list)
{
    QStringList out;
    for (const Message& m : list)
        out.append(QStringLiteral("%1/%2/%3").arg(m.id).arg(m.seq).arg(m.text));
    return out.join(u' ');
}

// Changes, separated by spaces: "id@at:put/seq/text", "id@at:append/text",
// "id:remove"; "@at" may be left out.
RecordedChanges changes(const QString& specs)
{
    RecordedChanges out;
    for (const QString& spec : specs.split(u' ', Qt::SkipEmptyParts)) {
        // The head ends at the first colon. "m2@7:put/2/new" splits into head "m2@7" and body
        // "put/2/new"; the head gives id m2 and mark 7, and the put builds message("m2/2/new").
        // Without "@" the mark stays empty, which is not the same as mark 0.
        const QString head = spec.section(u':', 0, 0);
        const QString body = spec.section(u':', 1);
        const QString id = head.section(u'@', 0, 0);
        std::optional<qint64> at;
        if (head.contains(u'@'))
            at = head.section(u'@', 1).toLongLong();
        // Starts as a removal, so a body that is neither put nor append, a misspelt one included,
        // counts as remove.
        Change change = Change::remove();
        if (body.startsWith(u"put/")) {
            change = Change::put(message(id + u'/' + body.mid(4)));
        } else if (body.startsWith(u"append/")) {
            // Captured by value below, because the change runs later, inside mergePage(), when
            // this loop's string is gone.
            const QString text = body.mid(7);
            change = Change::change([text](Message& m) { m.text += text; });
        }
        // Changes are grouped by message and keep the order of the spec within a group, which the
        // put-then-remove row relies on.
        out[id].append(RecordedChange{at, change});
    }
    return out;
}

} // namespace

class TestChatThreads : public QObject {
    Q_OBJECT

private slots:
    void mergePage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<qint64>("event"); // -1: the page has none
        QTest::addColumn<bool>("pageMore");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("currentOlder");
        QTest::addColumn<qint64>("since"); // -1: none
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("expectedMore");

        QTest::newRow("first load takes a message created meanwhile")
            << "m1/1/hi" << qint64(-1) << true << "" << false << qint64(-1) << "m2@7:put/2/new"
            << "m1/1/hi m2/2/new" << true;
        // Mark 120 tells what the page already holds: the change at 118 is in it and is skipped,
        // while 121 is newer and turns "a" into "aY". A change without a mark cannot be placed and
        // is applied.
        QTest::newRow("event mark: older skipped, newer and unmarked applied")
            << "m1/1/a m2/2/b" << qint64(120) << false << "" << false << qint64(-1)
            << "m1@118:append/X m1@121:append/Y m2:append/Z" << "m1/1/aY m2/2/bZ" << false;
        // Without an event mark there is no telling whether m1's change at 5 is already in the
        // page, so the page's text wins. m2 is not on the page, so its put and append run in order
        // and give "bc".
        QTest::newRow("no event mark: the page's own copy stands")
            << "m1/1/a" << qint64(-1) << false << "" << false << qint64(-1)
            << "m1@5:append/X m2@6:put/2/b m2@7:append/c" << "m1/1/a m2/2/bc" << false;
        QTest::newRow("edit without a message does nothing")
            << "m1/1/a" << qint64(10) << false << "" << false << qint64(-1) << "m9@11:append/X"
            << "m1/1/a" << false;
        QTest::newRow("put then remove leaves it out")
            << "m1/1/a" << qint64(10) << false << "" << false << qint64(-1)
            << "m2@11:put/2/b m2@12:remove" << "m1/1/a" << false;
        QTest::newRow("remove of a page message")
            << "m1/1/a m2/2/b" << qint64(10) << false << "" << false << qint64(-1) << "m1@11:remove"
            << "m2/2/b" << false;
        // since is 40, so the thread's messages below seq 40 stay and m40 is taken from the page.
        // With older messages kept, the flag for still older ones comes from the thread (true),
        // not from the page (false).
        QTest::newRow("older messages paged in meanwhile stay and keep more")
            << "m40/40/x m41/41/y" << qint64(-1) << false << "m30/30/o m39/39/p m40/40/old" << true
            << qint64(40) << "" << "m30/30/o m39/39/p m40/40/x m41/41/y" << true;
        // Here nothing in the thread is below seq 40, so m41, which the page lacks, is dropped and
        // the page's own flag is used.
        QTest::newRow("reload without older messages takes the page's more")
            << "m40/40/x" << qint64(-1) << true << "m40/40/old m41/41/gone" << false << qint64(40) << ""
            << "m40/40/x" << true;
        QTest::newRow("page out of order is sorted; repeated id keeps the later copy")
            << "m3/3/c m1/1/a m3/3/d" << qint64(-1) << false << "" << false << qint64(-1) << ""
            << "m1/1/a m3/3/d" << false;
    }

    void mergePage()
    {
        QFETCH(QString, page);
        QFETCH(qint64, event);
        QFETCH(bool, pageMore);
        QFETCH(QString, current);
        QFETCH(bool, currentOlder);
        QFETCH(qint64, since);
        QFETCH(QString, recorded);
        QFETCH(QString, expected);
        QFETCH(bool, expectedMore);

        MessagePage p;
        p.messages = messages(page);
        p.more = pageMore;
        if (event >= 0)
            p.event = event;
        // The ostrel:: prefix is needed: inside the class, the plain name finds this test function
        // instead.
        const auto merged = ostrel::mergePage(p, messages(current), currentOlder,
                                              since >= 0 ? std::optional<qint64>(since) : std::nullopt,
                                              changes(recorded));
        QCOMPARE(describe(merged.messages), expected);
        QCOMPARE(merged.olderOnServer, expectedMore);
    }

    void earlierPage()
    {
        // Nothing older than the thread's first message: no change at all.
        QVERIFY(!prependEarlierPage(messages("m5/5/a m6/6/b"), false, messages("m5/5/a m6/6/b")));

        auto onEmpty = prependEarlierPage(messages("m1/1/a m2/2/b"), true, {});
        QVERIFY(onEmpty);
        QCOMPARE(describe(onEmpty->messages), QStringLiteral("m1/1/a m2/2/b"));
        QVERIFY(onEmpty->olderOnServer);

        // m5 is in both lists, and the thread's copy "c" is kept. This is the reverse of
        // mergePage(), where the page's copy wins.
        auto older = prependEarlierPage(messages("m3/3/a m4/4/b m5/5/dup"), false, messages("m5/5/c"));
        QVERIFY(older);
        QCOMPARE(describe(older->messages), QStringLiteral("m3/3/a m4/4/b m5/5/c"));
        QVERIFY(!older->olderOnServer);
    }

    void answeredPrompt_data()
    {
        QTest::addColumn<QString>("ownKind");   // "prompt" or "card"
        QTest::addColumn<QString>("ownState");
        QTest::addColumn<bool>("withQuestions"); // in the returned prompt
        QTest::addColumn<QString>("promptId");
        QTest::addColumn<QString>("expected");   // state/title/at of the own part

        // The answer is passed in with offset 0, yet the part keeps its own 7; title and state
        // come from the answer.
        QTest::newRow("returned questions replace, offset kept") << "prompt" << "open" << true << "p1"
                                                                 << "answered/new/7";
        QTest::newRow("no questions: only the state, while open") << "prompt" << "open" << false << "p1"
                                                                  << "answered/old/7";
        // An answer without questions moves an open prompt to answered, but an expired one keeps
        // its state.
        QTest::newRow("no questions, already expired") << "prompt" << "expired" << false << "p1" << "expired/old/7";
        QTest::newRow("another id") << "prompt" << "open" << true << "p9" << "open/old/7";
        QTest::newRow("same id but not a prompt") << "card" << "open" << true << "p1" << "card";
    }

    void answeredPrompt()
    {
        QFETCH(QString, ownKind);
        QFETCH(QString, ownState);
        QFETCH(bool, withQuestions);
        QFETCH(QString, promptId);
        QFETCH(QString, expected);

        Message m = message("m1/1/text");
        if (ownKind == u"card") {
            CardPart card;
            card.id = QStringLiteral("p1");
            m.parts.append(PlacedPart{Part(card), 7});
        } else {
            PromptPart own;
            own.id = QStringLiteral("p1");
            own.title = QStringLiteral("old");
            own.state = *json::enumFromText<PromptPart::State>(ownState);
            m.parts.append(PlacedPart{Part(own), 7});
        }
        PromptPart answer;
        // The answer carries id p1 in every row, so the "another id" row shows that promptId, not
        // the answer's own id, picks the part.
        answer.id = QStringLiteral("p1");
        answer.title = QStringLiteral("new");
        answer.state = PromptPart::State::answered;
        if (withQuestions)
            answer.questions.append(PromptQuestion{});
        mergeAnsweredPrompt(m, promptId, PlacedPart{Part(answer), 0});

        QCOMPARE(m.parts.size(), 1);
        const PlacedPart& own = m.parts.first();
        const PromptPart* prompt = own.part.as<PromptPart>();
        const QString got = prompt ? QStringLiteral("%1/%2/%3").arg(json::enumText(prompt->state), prompt->title).arg(own.at)
                                   : QStringLiteral("card");
        QCOMPARE(got, expected);
    }

    void order()
    {
        QList<Message> list = {message("b/2/x/2024-05-01T10:00:09Z"), message("a/2/x/2024-05-01T10:00:08Z"),
                               message("c/1/x")};
        sortMessages(list);
        // a and b share seq 2, and a comes first, having both the earlier time and the smaller id.
        // The next check accepts such equal neighbours, while a falling seq, 2 then 1, counts as
        // out of order.
        QCOMPARE(describe(list), QStringLiteral("c/1/x a/2/x b/2/x"));
        QVERIFY(!outOfSeqOrder(list));
        QVERIFY(outOfSeqOrder(messages("a/2 b/1")));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestChatThreads)
#include "tst_chatthreads.moc"
