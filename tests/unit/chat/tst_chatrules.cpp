// The chat pane's rules: the message window, following the end, estimated
// offsets, where jumps and held rows put the list, stepping through matches,
// row actions, the current map mark and the texts of an empty chat and of a
// connector agent.

#include <QTest>

#include "chat/ChatRules.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::chatrules;

using OptSeq = std::optional<qint64>;
// Calls the chat pane's rule functions with hand-made messages, agents and geometry and compares
// the plain values they return, without a view or a model. Where inputs come from a table, a slot
// ending in _data adds the columns and rows, and Qt Test runs the slot of the same name once per
// row. Columns, QFETCH names and the values streamed into a row must therefore agree in name, type
// and order. The optional integer registered here carries a message seq in the window tables and a
// whole pixel offset in the estimate table.
Q_DECLARE_METATYPE(OptSeq)

namespace {

// Messages with seqs 10, 20, 30, … and ids m0, m1, …
QList<Message> makeThread(qsizetype count)
{
    QList<Message> out;
    for (qsizetype i = 0; i < count; ++i) {
        Message m;
        m.id = QStringLiteral("m%1").arg(i);
        // Steps of ten leave seqs that no message has, such as 905. Index i has seq (i + 1) * 10,
        // so m90 has 910; the expected values of the window tables are worked out from this.
        m.seq = (i + 1) * 10;
        // currentMark() depends on this alternation: even indexes are the user's, and those are
        // its marks.
        m.role = i % 2 ? MessageRole::agent : MessageRole::user;
        out.append(m);
    }
    return out;
}

// The default id is the one actions() passes to rowActions() as the last message, so a message
// built without an id counts as the newest; pass another id for an older one.
Message message(MessageRole role, MessageStatus status, std::optional<QString> error = {}, QString id = "last")
{
    Message m;
    m.id = id;
    m.role = role;
    m.status = status;
    m.error = error;
    // The "reply" expected in the action table depends on this text; the "only files" row clears
    // it and expects no action.
    m.text = QStringLiteral("text");
    return m;
}

} // namespace

// Qt Test finds the tests through the meta-object, so they have to stay private slots, and a
// Q_OBJECT class in a .cpp needs the .moc include at the end.
class TestChatRules : public QObject {
    Q_OBJECT

private slots:
    void window_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<OptSeq>("from");
        QTest::addColumn<int>("start");
        QTest::addColumn<OptSeq>("earlier");
        QTest::newRow("empty") << 0 << OptSeq() << 0 << OptSeq();
        QTest::newRow("60") << 60 << OptSeq() << 0 << OptSeq();
        // The window holds the last 60, so one of 61 is hidden. The next start lies 50 rows
        // further back but stops at index 0, which is seq 10.
        QTest::newRow("61") << 61 << OptSeq() << 1 << OptSeq(10);
        // 200 - 60 = 140 is the start, and 140 - 50 = 90 the next one, m90 with seq 910. The rows
        // below feed each result back in as the new start, 910, 410, then 10, until no earlier
        // message is left and the result is empty.
        QTest::newRow("200") << 200 << OptSeq() << 140 << OptSeq(910);
        QTest::newRow("200, one press") << 200 << OptSeq(910) << 90 << OptSeq(410);
        QTest::newRow("200, two presses") << 200 << OptSeq(410) << 40 << OptSeq(10);
        QTest::newRow("200, three presses") << 200 << OptSeq(10) << 0 << OptSeq();
        // A start past the last seq, or inside the last 60 as in the next row (seq 1900 is index
        // 189), does not shrink the window below 60.
        QTest::newRow("from past every seq") << 200 << OptSeq(99999) << 140 << OptSeq(910);
        QTest::newRow("from inside the last 60") << 200 << OptSeq(1900) << 140 << OptSeq(910);
        // The window begins at the first message whose seq is not below the one asked for: 905
        // leads to 910, index 90.
        QTest::newRow("from between seqs") << 200 << OptSeq(905) << 90 << OptSeq(410);
    }
    void window()
    {
        QFETCH(int, count);
        QFETCH(OptSeq, from);
        QFETCH(int, start);
        QFETCH(OptSeq, earlier);
        const QList<Message> t = makeThread(count);
        QCOMPARE(windowStart(t, from), start);
        QCOMPARE(earlierWindowStart(t, from), earlier);
    }

    void windowIncluding_data()
    {
        QTest::addColumn<OptSeq>("from");
        QTest::addColumn<QString>("id");
        QTest::addColumn<OptSeq>("result");
        QTest::newRow("inside the window") << OptSeq() << "m150" << OptSeq();
        // Index 20 lies before the default start of 140, so the start moves to that very message:
        // (20 + 1) * 10 = 210.
        QTest::newRow("before the window") << OptSeq() << "m20" << OptSeq(210);
        // An unknown id leaves the start as it was, and so does m95 below, since a window from seq
        // 910 begins at index 90.
        QTest::newRow("not loaded") << OptSeq(910) << "zzz" << OptSeq(910);
        QTest::newRow("inside a widened window") << OptSeq(910) << "m95" << OptSeq(910);
    }
    void windowIncluding()
    {
        QFETCH(OptSeq, from);
        QFETCH(QString, id);
        QFETCH(OptSeq, result);
        QCOMPARE(windowStartIncluding(makeThread(200), from, id), result);
    }

    void follow_data()
    {
        QTest::addColumn<double>("heightBefore");
        QTest::addColumn<double>("scrolledBefore");
        QTest::addColumn<double>("heightAfter");
        QTest::addColumn<double>("scrolledAfter");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<bool>("dragging");
        QTest::addColumn<bool>("toEnd");
        QTest::addColumn<bool>("pinnedAfter");
        // The view is 800 high throughout; with content 5000 the end is at 4200.
        QTest::newRow("a growing reply is followed") << 5000.0 << 4200.0 << 5040.0 << 4200.0 << true << false << true << true;
        // The view is pinned, yet 0.5 is too small a change of height to ask for a scroll.
        QTest::newRow("half a pixel is no growth") << 5000.0 << 4200.0 << 5000.5 << 4200.0 << true << false << false << true;
        QTest::newRow("growth while reading keeps reading") << 5000.0 << 1000.0 << 5040.0 << 1000.0 << false << false << false << false;
        // The end is at 4200, so 4100 is 100 short of it and unpins, while 4150 in the next row is
        // 50 short and within the 80.
        QTest::newRow("a drag up beyond 80 unpins") << 5000.0 << 4200.0 << 5000.0 << 4100.0 << true << true << false << false;
        QTest::newRow("a drag within 80 stays pinned") << 5000.0 << 4200.0 << 5000.0 << 4150.0 << true << true << false << true;
        // Here the view is 3200 short of the end, so distance alone does not unpin: without a drag
        // it takes a real move up, and 0.4 is none.
        QTest::newRow("0.4 up without a drag stays pinned") << 5000.0 << 1000.0 << 5000.0 << 999.6 << true << false << false << true;
        QTest::newRow("a move up without a drag unpins") << 5000.0 << 4200.0 << 5000.0 << 3000.0 << true << false << false << false;
        // 4121 is 79 short of the end, just inside the 80, which turns an unpinned view into a
        // pinned one.
        QTest::newRow("coming back near the end pins") << 5000.0 << 3000.0 << 5000.0 << 4121.0 << false << true << false << true;
        // Rows built on a move are seldom as high as their estimate: the move still counts.
        QTest::newRow("a move up that resizes the content unpins") << 5000.0 << 4200.0 << 5150.0 << 3340.0 << true << false << false << false;
        // Rows above laid out again shift the start and the end alike.
        QTest::newRow("rows above laid out again stay followed") << 5000.0 << 4200.0 << 4900.0 << 4100.0 << true << false << true << true;
    }
    void follow()
    {
        QFETCH(double, heightBefore);
        QFETCH(double, scrolledBefore);
        QFETCH(double, heightAfter);
        QFETCH(double, scrolledAfter);
        QFETCH(bool, pinned);
        QFETCH(bool, dragging);
        QFETCH(bool, toEnd);
        QFETCH(bool, pinnedAfter);
        // The fourth argument has no column of its own: it is true for a pinned view that is not
        // being dragged, so the table cannot vary it separately.
        const Follow f = geometryChanged({heightBefore, 800, scrolledBefore}, {heightAfter, 800, scrolledAfter}, pinned,
                                         pinned && !dragging, dragging);
        QCOMPARE(f.scrollToEnd, toEnd);
        QCOMPARE(f.pinned, pinnedAfter);
    }

    void estimate_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<double>("scrolled");
        QTest::addColumn<OptSeq>("offset");
        // 100 rows, content 10000, view 800.
        QTest::newRow("41 rows above") << 9 << 50 << 55 << 5000.0 << OptSeq(3000);
        // Ten rows above the first drawn row and one row below the last both move the list by 640,
        // four fifths of the view: 5000 - 640 = 4360 and 5000 + 640 = 5640.
        QTest::newRow("10 rows above") << 40 << 50 << 55 << 5000.0 << OptSeq(4360);
        QTest::newRow("just below") << 56 << 50 << 55 << 5000.0 << OptSeq(5640);
        // A target between the first and last drawn rows needs no estimate, and with nothing drawn
        // (-1) there is no row to estimate from; both give an empty result.
        QTest::newRow("among the drawn") << 52 << 50 << 55 << 5000.0 << OptSeq();
        QTest::newRow("nothing drawn") << 52 << -1 << -1 << 5000.0 << OptSeq();
        // Results stay between 0 and the content height less the view, 10000 - 800 = 9200, as the
        // next row shows at the other end.
        QTest::newRow("never above the top") << 0 << 50 << 55 << 100.0 << OptSeq(0);
        QTest::newRow("never past the end") << 99 << 50 << 55 << 9000.0 << OptSeq(9200);
    }
    void estimate()
    {
        QFETCH(int, target);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(double, scrolled);
        QFETCH(OptSeq, offset);
        const std::optional<double> got = estimatedOffset(target, first, last, 100, {10000, 800, scrolled});
        // A mismatch makes QCOMPARE leave the slot, so once a result is present the expected
        // offset is known to hold a value too.
        QCOMPARE(got.has_value(), offset.has_value());
        if (got)
            QCOMPARE(*got, double(*offset));
    }

    // Where a jump or a held row puts the list: content from 0 to `last`,
    // the list 800 high.
    void offsets_data()
    {
        QTest::addColumn<QString>("aim");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("messageY");
        QTest::addColumn<double>("amount"); // the place of a jump, the offset of a held message
        QTest::addColumn<double>("last");
        QTest::addColumn<double>("offset");
        // The message starts messageY below its row's top: 3000 + 40 - 6 = 3034. In the next row 0
        // + 2 - 6 = -4 is raised to 0.
        QTest::newRow("top: the message 6 below the list's top") << "top" << 3000.0 << 300.0 << 40.0 << 0.0 << 5000.0 << 3034.0;
        QTest::newRow("top of the first row") << "top" << 0.0 << 200.0 << 2.0 << 0.0 << 5000.0 << 0.0;
        // The row's middle meets the list's middle: 3000 + 100 - 400 = 2700. The message's own
        // position in the row plays no part.
        QTest::newRow("center") << "center" << 3000.0 << 200.0 << 40.0 << 0.0 << 5000.0 << 2700.0;
        QTest::newRow("center of a row taller than the list") << "center" << 3000.0 << 1000.0 << 40.0 << 0.0 << 5000.0 << 3100.0;
        // 5600 + 100 - 400 = 5300 lies past the range, so the last offset is used.
        QTest::newRow("center of the last row") << "center" << 5600.0 << 200.0 << 40.0 << 0.0 << 5000.0 << 5000.0;
        QTest::newRow("end: the row's top at the list's top") << "end" << 3000.0 << 200.0 << 40.0 << 0.0 << 5000.0 << 3000.0;
        // The place goes 320 below the list's top, two fifths of its height: 3000 + 40 - 320 =
        // 2720. The message fills the rest of the row, 540 - 40 = 500, so halfway down adds 250
        // and gives 2970.
        QTest::newRow("place at the message's start") << "place" << 3000.0 << 540.0 << 40.0 << 0.0 << 5000.0 << 2720.0;
        QTest::newRow("place halfway down the message") << "place" << 3000.0 << 540.0 << 40.0 << 0.5 << 5000.0 << 2970.0;
        QTest::newRow("place at the message's end") << "place" << 3000.0 << 540.0 << 40.0 << 1.0 << 5000.0 << 3220.0;
        QTest::newRow("place beyond the end is its end") << "place" << 3000.0 << 540.0 << 40.0 << 1.5 << 5000.0 << 3220.0;
        // Content shorter than the list makes the last offset negative. The start of the range has
        // to win over it, or the list would be put at -200.
        QTest::newRow("place in a list that cannot move") << "place" << 300.0 << 200.0 << 40.0 << 0.5 << -200.0 << 0.0;
        // Holding keeps the message's top, not the row's, at the given distance: 3000 + 40 - 120 =
        // 2920.
        QTest::newRow("held 120 below the top") << "held" << 3000.0 << 200.0 << 40.0 << 120.0 << 5000.0 << 2920.0;
        QTest::newRow("held above the content's start") << "held" << 100.0 << 200.0 << 40.0 << 300.0 << 5000.0 << 0.0;
        QTest::newRow("held past the content's end") << "held" << 5600.0 << 200.0 << 40.0 << 20.0 << 5000.0 << 5000.0;
    }
    void offsets()
    {
        QFETCH(QString, aim);
        QFETCH(double, top);
        QFETCH(double, height);
        QFETCH(double, messageY);
        QFETCH(double, amount);
        QFETCH(double, last);
        QFETCH(double, offset);
        const RowSpot row{top, height, messageY};
        const ScrollRange range{0, last, 800};
        // "held" is missing here because it goes to heldOffset(), where the amount is a distance
        // in pixels and not a share of the message.
        const QHash<QString, Aim> aims{{"top", Aim::top}, {"center", Aim::center}, {"end", Aim::end},
                                       {"place", Aim::place}};
        const double got = aim == "held" ? heldOffset(row, amount, range) : jumpOffset(aims.value(aim), row, amount, range);
        QCOMPARE(got, offset);
    }

    void stepping_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("next");
        QTest::newRow("no results") << -1 << 0 << 1 << -1;
        QTest::newRow("one result, older") << 0 << 1 << -1 << 0;
        QTest::newRow("one result, newer") << 0 << 1 << 1 << 0;
        QTest::newRow("none current, newer goes to the oldest") << -1 << 5 << 1 << 0;
        // No current match needs a case of its own: plain wrapping would give (-1 - 1 + 5) % 5 = 3
        // instead of the newest, 4.
        QTest::newRow("none current, older goes to the newest") << -1 << 5 << -1 << 4;
        QTest::newRow("wraps past the newest") << 4 << 5 << 1 << 0;
        QTest::newRow("wraps past the oldest") << 0 << 5 << -1 << 4;
        QTest::newRow("middle") << 2 << 5 << -1 << 1;
    }
    void stepping()
    {
        QFETCH(int, current);
        QFETCH(int, count);
        QFETCH(int, delta);
        QFETCH(int, next);
        QCOMPARE(stepMatch(current, count, delta), next);
    }

    void counter()
    {
        // Matches are indexed from 0 and shown from 1; with none current the counter reads as if
        // the first were.
        QCOMPARE(matchCounter("x", 5, std::nullopt), QStringLiteral("1 of 5"));
        QCOMPARE(matchCounter("x", 5, 2), QStringLiteral("3 of 5"));
        QCOMPARE(matchCounter("x", 0, std::nullopt), QStringLiteral("No matches"));
        // An unknown count is not zero: it shows nothing instead of "No matches". A blank query
        // shows nothing either, even with a count of 3.
        QCOMPARE(matchCounter("x", std::nullopt, std::nullopt), QString());
        QCOMPARE(matchCounter("  ", 3, 0), QString());
    }

    void actions_data()
    {
        QTest::addColumn<Message>("message");
        QTest::addColumn<bool>("mcp");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("offered"); // the offered actions, in the order below

        const auto row = [](const char* name, Message m, bool mcp, bool busy, const char* offered) {
            QTest::newRow(name) << m << mcp << busy << QString::fromLatin1(offered);
        };
        row("failed reply", message(MessageRole::agent, MessageStatus::error, "boom"), false, false, "retry reply");
        row("failed reply, busy agent", message(MessageRole::agent, MessageStatus::error, "boom"), false, true, "reply");
        // The error text matters as well: this message is the last one and the agent is idle, but
        // with followUpFailure no retry is offered.
        row("failed follow-up", message(MessageRole::agent, MessageStatus::error, followUpFailure), false, false, "reply");
        row("older failed reply", message(MessageRole::agent, MessageStatus::error, "boom", "older"), false, false, "reply");
        row("failed user message", message(MessageRole::user, MessageStatus::error, "x"), false, false, "resend reply");
        // For a connector the retry sits on the user's message, in place of resend, and the failed
        // reply in the next row has none.
        row("connector: failed user message", message(MessageRole::user, MessageStatus::error, "x"), true, false, "retry reply");
        row("connector: failed reply", message(MessageRole::agent, MessageStatus::error, "x"), true, false, "reply");
        row("queued user message", message(MessageRole::user, MessageStatus::queued), false, false, "cancel edit reply");
        row("waiting peer message", message(MessageRole::peer, MessageStatus::waiting), false, false, "cancel reply");
        Message files = message(MessageRole::user, MessageStatus::done);
        files.text.clear();
        row("only files", files, false, false, "");
        row("session mark", message(MessageRole::session, MessageStatus::error, "x"), false, false, "reply");
    }
    void actions()
    {
        // This local hides the helper message(), so messages have to be built in actions_data().
        QFETCH(Message, message);
        QFETCH(bool, mcp);
        QFETCH(bool, busy);
        QFETCH(QString, offered);
        Agent agent;
        agent.kind = mcp ? AgentKind::mcp : AgentKind::codex;
        agent.busy = busy;
        const RowActions a = rowActions(message, QStringLiteral("last"), agent, QStringLiteral("Remove?"));
        QStringList got;
        if (a.retry)
            got << "retry";
        if (a.resend)
            got << "resend";
        if (a.cancel)
            got << "cancel";
        if (a.edit)
            got << "edit";
        // No row expects sendNow; if it were offered, the joined string would differ and the row
        // would fail.
        if (a.sendNow)
            got << "sendNow";
        if (a.reply)
            got << "reply";
        QCOMPARE(got.join(u' '), offered);
        QCOMPARE(a.cancelQuestion, a.cancel ? QStringLiteral("Remove?") : QString());
    }

    // The calls below need the namespace, since inside the class this slot hides the function of
    // the same name.
    void currentMark()
    {
        // m0 user, m1 agent, m2 user, m3 agent, m4 user, m5 agent
        const QList<Message> t = makeThread(6);
        // Its marks: m0, m2, m4.
        QCOMPARE(chatrules::currentMark(t, "m0", "m4", true, {}), QStringLiteral("m4"));
        // The first visible message, m3, is the agent's, so the mark is the nearest user message
        // before it, m2, although m4 is visible too.
        QCOMPARE(chatrules::currentMark(t, "m0", "m4", false, {"m3", "m4"}), QStringLiteral("m2"));
        QCOMPARE(chatrules::currentMark(t, "m0", "m4", false, {"m2"}), QStringLiteral("m2"));
        QCOMPARE(chatrules::currentMark(t, "m0", "m4", false, {}), QStringLiteral("m4"));
        QList<Message> agentFirst = t;
        // Without a user message at m0 the marks begin at m2. The visible m0 and m1 have no mark
        // at or before them, so the first mark is taken.
        agentFirst[0].role = MessageRole::agent;
        QCOMPARE(chatrules::currentMark(agentFirst, "m2", "m4", false, {"m0", "m1"}), QStringLiteral("m2"));
        QCOMPARE(chatrules::currentMark(t, {}, {}, true, {}), std::nullopt);
    }

    void emptyChat()
    {
        Agent ada;
        ada.id = "a1";
        ada.name = "Ada";
        Agent grace;
        grace.id = "a2";
        grace.name = "Grace";
        QCOMPARE(emptyChatNote(ada, {ada, grace}, std::nullopt), QStringLiteral("Chat with Ada."));
        QCOMPARE(emptyChatNote(ada, {ada, grace}, QStringLiteral("a2")),
                 QStringLiteral("Chat with Ada. Grace, your lead agent, can see this chat too."));
        // The last argument is the lead agent's id; when it is the chat's own agent, the note
        // describes that role instead of naming a second reader.
        QVERIFY(emptyChatNote(ada, {ada, grace}, QStringLiteral("a1")).startsWith("Ada is your lead agent: "));
        // An id that matches no agent in the list gives the same note as having no lead.
        QCOMPARE(emptyChatNote(ada, {ada}, QStringLiteral("gone")), QStringLiteral("Chat with Ada."));
    }

    // The agent's name is shown as typed, whatever markdown it holds.
    void externalSetup()
    {
        const QStringList withAddress = externalSetupTexts(QStringLiteral("**Notes**_"), true);
        QCOMPARE(withAddress.size(), 2);
        // Each * and _ of the name gets a backslash, while the outer ** stay bare and make the
        // whole name bold.
        QVERIFY(withAddress[0].startsWith(QStringLiteral("**\\*\\*Notes\\*\\*\\_ connects from its own app.** ")));
        QVERIFY(withAddress[1].endsWith(QStringLiteral("like a password: it gives access to your workspace.")));
        const QStringList without = externalSetupTexts(QStringLiteral("Notes"), false);
        QVERIFY(without[0].contains(QStringLiteral("so it is not shown here.")));
        QVERIFY(!without[1].contains(QStringLiteral("password")));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestChatRules)
#include "tst_chatrules.moc"
