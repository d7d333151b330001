// What the message box shows: send and queue states, the stop and queue
// buttons, the session help, the bottom padding, the session-full notice and
// fullness, the quote chip's titles, the unsent rows, the Return rule and the
// session sheet's texts.

#include <QTest>

#include "composer/ComposerLayout.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// The id "a1" and the name "Ada" are fixed, and the expected texts below contain that name.
// Leaving out the context means that the agent has no reading of its session yet.
Agent agentOf(AgentKind kind, bool busy, std::optional<ContextUse> context = std::nullopt)
{
    Agent agent;
    agent.id = QStringLiteral("a1");
    agent.name = QStringLiteral("Ada");
    agent.kind = kind;
    agent.busy = busy;
    agent.context = context;
    return agent;
}

// Returns an optional so that a row's value has exactly the column's type, which Qt Test checks at
// run time. A window of nullopt and a window of 0 are different inputs, though the tests expect
// the same answers for both.
std::optional<ContextUse> use(qint64 used, std::optional<qint64> window)
{
    ContextUse context;
    context.used = used;
    context.window = window;
    return context;
}

// Having an attachment is what marks a file as uploaded; without one it counts as still uploading.
PendingFile file(bool uploaded)
{
    PendingFile f;
    // A fresh id for each call keeps several files in one box distinct, although they share a
    // name.
    f.id = QUuid::createUuid();
    f.name = QStringLiteral("a.txt");
    if (uploaded) {
        FileAttachment attachment;
        attachment.id = QStringLiteral("f1");
        f.attachment = attachment;
    }
    return f;
}

} // namespace

// The functions under test turn plain values into plain values, so each slot builds its own agent
// and inputs. No state passes from one row or slot to the next.
class TestComposerLayout : public QObject {
    Q_OBJECT

private slots:
    void sending_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<int>("uploaded");
        QTest::addColumn<int>("uploading");
        QTest::addColumn<bool>("canSend");
        QTest::addColumn<QString>("help");

        QTest::newRow("empty") << "" << 0 << 0 << false << "Send";
        // White space alone does not count as text, so there is nothing to send. The next row
        // keeps spaces around "hi" and may be sent.
        QTest::newRow("spaces and line breaks only") << " \n\t \n" << 0 << 0 << false << "Send";
        QTest::newRow("text") << " hi " << 0 << 0 << true << "Send";
        // Uploaded files are enough on their own; text is not required.
        QTest::newRow("files without text") << "" << 2 << 0 << true << "Send";
        // One unfinished upload blocks sending, whatever else is ready: here a finished file, in
        // the next row a text. The help then says what is being waited for.
        QTest::newRow("a file still uploading") << "" << 1 << 1 << false << "Waiting for the files to upload";
        QTest::newRow("uploading with text") << "hi" << 0 << 1 << false << "Waiting for the files to upload";
    }

    void sending()
    {
        QFETCH(QString, draft);
        QFETCH(int, uploaded);
        QFETCH(int, uploading);
        QFETCH(bool, canSend);
        QFETCH(QString, help);

        ComposerInputs inputs;
        inputs.draft = draft;
        for (int i = 0; i < uploaded; ++i)
            inputs.pending.append(file(true));
        for (int i = 0; i < uploading; ++i)
            inputs.pending.append(file(false));
        // The agent is busy on purpose: the rows that may send show that a working agent does not
        // block sending.
        const ComposerLayout layout = composerLayout(agentOf(AgentKind::codex, true), inputs);
        QCOMPARE(layout.canSend, canSend);
        QCOMPARE(layout.sendHelp, help);
        QCOMPARE(layout.uploading, uploading > 0);
        QCOMPARE(layout.placeholder, QStringLiteral("Message Ada"));
    }

    void buttons_data()
    {
        QTest::addColumn<AgentKind>("kind");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("queue");

        // An idle agent has nothing to stop or to queue behind, so both buttons are hidden even
        // for a kind that can queue.
        QTest::newRow("idle coding agent") << AgentKind::claudeCode << false << false << false;
        QTest::newRow("busy claude-code") << AgentKind::claudeCode << true << true << true;
        QTest::newRow("busy codex") << AgentKind::codex << true << true << true;
        QTest::newRow("busy acp") << AgentKind::acp << true << true << true;
        // Stop depends on busy alone. Queue also depends on the kind: claudeCode, codex and acp
        // have it, while openai, command and mcp do not.
        QTest::newRow("busy openai") << AgentKind::openai << true << true << false;
        QTest::newRow("busy command") << AgentKind::command << true << true << false;
        QTest::newRow("busy mcp") << AgentKind::mcp << true << true << false;
    }

    void buttons()
    {
        QFETCH(AgentKind, kind);
        QFETCH(bool, busy);
        // The default inputs leave the box empty, so both buttons are decided without any draft or
        // file.
        const ComposerLayout layout = composerLayout(agentOf(kind, busy), {});
        QTEST(layout.showsStop, "stop");
        QTEST(layout.showsQueue, "queue");
    }

    void sessionHelp_data()
    {
        QTest::addColumn<std::optional<ContextUse>>("context");
        QTest::addColumn<QString>("help");

        QTest::newRow("no reading") << std::optional<ContextUse>() << "Session";
        // Without a window there is no share to show, so the help gives the token count instead,
        // shortened from 1,234,567 to 1.2M.
        QTest::newRow("no window") << use(1'234'567, std::nullopt) << "Session: 1.2M tokens";
        // A window of 0 is treated as unknown, which avoids dividing by zero. 900 is below a
        // thousand and is written in full.
        QTest::newRow("window 0") << use(900, 0) << "Session: 900 tokens";
        QTest::newRow("share") << use(42'000, 100'000) << "Session: 42% of context used";
        // 300 of 200 would be 150%, but the share is capped at 100%.
        QTest::newRow("above the window") << use(300, 200) << "Session: 100% of context used";
    }

    void sessionHelp()
    {
        QFETCH(std::optional<ContextUse>, context);
        QFETCH(QString, help);
        const ComposerLayout layout = composerLayout(agentOf(AgentKind::codex, false, context), {});
        QCOMPARE(layout.sessionHelp, help);
        // The label is the help with a comma for the colon: "Session: 900 tokens" becomes
        // "Session, 900 tokens". The plain "Session" has no colon and stays as it is. The
        // replacement works on a copy, because replace() changes the string it is called on.
        QCOMPARE(layout.sessionLabel, QString(help).replace(QStringLiteral(": "), QStringLiteral(", ")));
    }

    void bottomPadding_data()
    {
        QTest::addColumn<double>("inset");
        QTest::addColumn<double>("padding");
        // The padding is what the inset leaves of 14, and never below 0: an inset of 10 leaves 4,
        // and 30 leaves 0, not -16.
        QTest::newRow("none") << 0.0 << 14.0;
        QTest::newRow("10") << 10.0 << 4.0;
        QTest::newRow("14") << 14.0 << 0.0;
        QTest::newRow("more") << 30.0 << 0.0;
    }

    void bottomPadding()
    {
        QFETCH(double, inset);
        ComposerInputs inputs;
        inputs.bottomInset = inset;
        QTEST(composerLayout(agentOf(AgentKind::codex, false), inputs).bottomPadding, "padding");
    }

    // The fullness rule behind the ring, the sheet's meter and the notice.
    void fullness_data()
    {
        QTest::addColumn<std::optional<ContextUse>>("context");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("hushed");
        QTest::addColumn<bool>("reading");
        QTest::addColumn<bool>("full");
        QTest::addColumn<double>("arc");
        QTest::addColumn<QString>("notice"); // empty: no notice

        // The apostrophe here is the curly one, while the quote titles further down use the
        // straight one. Strings are compared exactly, so the two must not be swapped.
        const QString at80 = QStringLiteral("Ada’s session is 80% full. Its early details will start to slip.");
        QTest::newRow("no context") << std::optional<ContextUse>() << false << false << false << false << 0.0 << "";
        // Fullness is a share of the window, so without a window even nine million tokens give no
        // reading and no notice.
        QTest::newRow("no window, huge use") << use(9'000'000, std::nullopt) << false << false << false << false
                                             << 0.0 << "";
        QTest::newRow("window 0") << use(10, 0) << false << false << false << false << 0.0 << "";
        // A use of 0 is still a reading, unlike a missing context. The arc has a floor of 0.02, so
        // it does not vanish.
        QTest::newRow("nothing used still draws 2%") << use(0, 1000) << false << false << true << false << 0.02 << "";
        // The limit is compared with the unrounded share: 799 / 1000 is below 0.8, although it
        // would round to 80%. The next row shows that 0.8 itself counts as full.
        QTest::newRow("0.799 is not full") << use(799, 1000) << false << false << true << false << 0.799 << "";
        QTest::newRow("0.8 is full") << use(800, 1000) << false << false << true << true << 0.8 << at80;
        QTest::newRow("above the window is 100%")
            << use(1500, 1000) << false << false << true << true << 1.0
            << "Ada’s session is 100% full. Its early details will start to slip.";
        // Busy and hushed suppress the notice alone. The reading, the full flag and the arc of 0.9
        // stay as they would be without them.
        QTest::newRow("busy hides the notice") << use(900, 1000) << true << false << true << true << 0.9 << "";
        QTest::newRow("hushed hides the notice") << use(900, 1000) << false << true << true << true << 0.9 << "";
    }

    void fullness()
    {
        QFETCH(std::optional<ContextUse>, context);
        QFETCH(bool, busy);
        QFETCH(bool, hushed);
        QFETCH(QString, notice);
        ComposerInputs inputs;
        inputs.hushed = hushed;
        const ComposerLayout layout = composerLayout(agentOf(AgentKind::codex, busy, context), inputs);
        QTEST(layout.fullness.reading, "reading");
        QTEST(layout.fullness.full, "full");
        QTEST(layout.fullness.arc, "arc");
        // The notice's flag and its text must agree: whenever it is hidden, the text is empty too.
        QCOMPARE(layout.showsNotice, !notice.isEmpty());
        QCOMPARE(layout.noticeText, notice);
    }

    void quoteTitles_data()
    {
        QTest::addColumn<MessageRole>("role");
        QTest::addColumn<bool>("excerpt");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("title");

        QTest::newRow("user") << MessageRole::user << false << "" << "Quoting your message";
        QTest::newRow("user excerpt") << MessageRole::user << true << "" << "Quoting part of your message";
        QTest::newRow("agent") << MessageRole::agent << false << "" << "Replying to Ada";
        // An agent's own words are a "reply", while a quoted peer's or session's are a "message".
        // This row differs from the peer excerpt in more than the name.
        QTest::newRow("agent excerpt") << MessageRole::agent << true << "" << "Replying to part of Ada's reply";
        QTest::newRow("peer") << MessageRole::peer << false << "a2" << "Replying to Grace";
        QTest::newRow("peer excerpt") << MessageRole::peer << true << "a2" << "Replying to part of Grace's message";
        // No agent in the list has the id "a9", so the title falls back to a general name. A peer
        // quote without any sender id ends the same way.
        QTest::newRow("peer gone") << MessageRole::peer << false << "a9" << "Replying to Another agent";
        QTest::newRow("peer without sender") << MessageRole::peer << false << "" << "Replying to Another agent";
        // A session quote is titled "You" but takes the "Replying to" wording, unlike a user
        // quote, which says "Quoting your message".
        QTest::newRow("session") << MessageRole::session << false << "" << "Replying to You";
        QTest::newRow("session excerpt") << MessageRole::session << true << "" << "Replying to part of You's message";
    }

    void quoteTitles()
    {
        QFETCH(MessageRole, role);
        QFETCH(bool, excerpt);
        QFETCH(QString, from);
        Quote quote;
        quote.role = role;
        quote.excerpt = excerpt;
        // The markup is there to be removed: the preview must read "Bold x", without asterisks or
        // backticks.
        quote.text = QStringLiteral("**Bold** `x`");
        // An empty column leaves the sender unset instead of setting it to an empty id, so the row
        // tests a quote that names nobody.
        if (!from.isEmpty())
            quote.fromAgentId = from;
        // agentOf() always returns Ada with "a1", so the second agent needs its own id and name.
        // Otherwise the lookup of "a2" would find nothing.
        Agent grace = agentOf(AgentKind::codex, false);
        grace.id = QStringLiteral("a2");
        grace.name = QStringLiteral("Grace");

        ComposerInputs inputs;
        inputs.quote = quote;
        inputs.agents = {agentOf(AgentKind::codex, false), grace};
        const ComposerLayout layout = composerLayout(agentOf(AgentKind::codex, false), inputs);
        QVERIFY(layout.hasQuote);
        QTEST(layout.quoteTitle, "title");
        QCOMPARE(layout.quotePreview, QStringLiteral("Bold x"));
    }

    void unsentRows_data()
    {
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("summary");

        QTest::newRow("bare") << std::optional<QString>() << 0 << false << "Not sent" << "";
        // The error follows the headline after a colon, with its own full stop. Without an error
        // the headline is just "Not sent".
        QTest::newRow("one file") << std::optional<QString>(QStringLiteral("Busy.")) << 1 << false << "Not sent: Busy." << "1 file";
        // The parts are joined by a middle dot, and the file count takes the plural from 2 on. A
        // missing part leaves no separator behind, as the next row shows.
        QTest::newRow("two files and a quote")
            << std::optional<QString>() << 2 << true << "Not sent" << "2 files · a quote";
        QTest::newRow("quote only") << std::optional<QString>() << 0 << true << "Not sent" << "a quote";
    }

    void unsentRows()
    {
        QFETCH(std::optional<QString>, error);
        QFETCH(int, files);
        QFETCH(bool, quoted);
        UnsentMessage message;
        message.error = error;
        for (int i = 0; i < files; ++i)
            message.files.append(file(true));
        // A default quote will do, because the summary only tells that there is one and does not
        // show its text.
        if (quoted)
            message.quote = Quote();
        QTEST(unsentHeadline(message), "headline");
        QTEST(unsentSummary(message), "summary");
    }

    // Edit on an unsent row needs an untouched box: no text, no file, no quote.
    void restoring_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<bool>("withQuote");
        QTest::addColumn<bool>("canRestore");

        QTest::newRow("empty") << "" << false << false << true;
        // White space does not count as a draft, the same rule as for sending, so restoring over
        // it is allowed.
        QTest::newRow("white space only") << "  \n" << false << false << true;
        QTest::newRow("text") << "x" << false << false << false;
        QTest::newRow("a file") << "" << true << false << false;
        QTest::newRow("a quote") << "" << false << true << false;
    }

    void restoring()
    {
        QFETCH(QString, draft);
        QFETCH(bool, withFile);
        QFETCH(bool, withQuote);
        QFETCH(bool, canRestore);
        ComposerInputs inputs;
        inputs.draft = draft;
        if (withFile)
            inputs.pending.append(file(true));
        if (withQuote)
            inputs.quote = Quote();
        const ComposerLayout layout = composerLayout(agentOf(AgentKind::codex, false), inputs);
        // The help changes together with the flag: it offers the action when restoring is possible
        // and otherwise says what has to be done first.
        QCOMPARE(layout.canRestore, canRestore);
        QCOMPARE(layout.editHelp, canRestore ? QStringLiteral("Put it back in the message box")
                                             : QStringLiteral("Send or clear the message box first"));
    }

    void returnKey_data()
    {
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("composing");
        QTest::addColumn<ReturnAction>("action");

        QTest::newRow("return sends") << false << false << ReturnAction::send;
        QTest::newRow("shift+return breaks the line") << true << false << ReturnAction::newline;
        // While an input method is composing, Return usually confirms its candidate, so the key
        // must neither send nor break the line. The next row shows that this is decided before
        // Shift is looked at.
        QTest::newRow("return while composing goes to the input method") << false << true << ReturnAction::passOn;
        QTest::newRow("shift+return while composing too") << true << true << ReturnAction::passOn;
    }

    void returnKey()
    {
        QFETCH(bool, shift);
        QFETCH(bool, composing);
        QTEST(returnAction(shift, composing), "action");
    }

    void lineCounts_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("shown");
        // The count is held between 1 and 8: an empty box is still one line high, and 9 lines show
        // 8 and scroll.
        QTest::newRow("empty") << 0 << 1;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("eight") << 8 << 8;
        QTest::newRow("nine scrolls") << 9 << 8;
    }

    void lineCounts()
    {
        QFETCH(int, lines);
        QTEST(shownLines(lines), "shown");
    }

    void sheetTexts_data()
    {
        QTest::addColumn<AgentKind>("kind");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<std::optional<ContextUse>>("context");
        QTest::addColumn<QString>("meter");
        QTest::addColumn<bool>("fullText");
        QTest::addColumn<bool>("choice");
        QTest::addColumn<QString>("footer");

        QTest::newRow("no reading") << AgentKind::codex << false << std::optional<ContextUse>() << "" << false << true
                                    << "";
        // The label rounds 79.9% up to "80% full", but the warning text stays away because the
        // rule uses the unrounded share. The next row has the same label and does get the text.
        QTest::newRow("79.9%") << AgentKind::codex << false << use(799, 1000) << "80% full" << false << true << "";
        QTest::newRow("full") << AgentKind::codex << false << use(800, 1000) << "80% full" << true << true << "";
        // 10 of 1000 gives 1%. A busy agent still shows the choice; the footer and the start help
        // explain the state.
        QTest::newRow("busy") << AgentKind::codex << true << use(10, 1000) << "1% full" << false << true
                              << "Ada is working.";
        // The window of 0 gives no meter, and the mcp kind gives no choice. The two are
        // independent: the first row has no meter either, but does have the choice.
        QTest::newRow("mcp has no new sessions") << AgentKind::mcp << false << use(10, 0) << "" << false << false
                                                 << "";
    }

    void sheetTexts()
    {
        QFETCH(AgentKind, kind);
        QFETCH(bool, busy);
        QFETCH(std::optional<ContextUse>, context);
        QFETCH(QString, footer);
        const SessionSheetTexts texts = sessionSheetTexts(agentOf(kind, busy, context));
        QCOMPARE(texts.title, QStringLiteral("Ada’s session"));
        QTEST(texts.meterLabel, "meter");
        // The column only says whether there is a text, so its wording can change without touching
        // the table.
        QTEST(!texts.fullText.isEmpty(), "fullText");
        QTEST(texts.showsChoice, "choice");
        QCOMPARE(texts.startFooter, footer);
        QCOMPARE(texts.startHelp, busy ? QStringLiteral("Ada is working") : QString());
        // This text is expected in each row, including the mcp row, where the choice itself is not
        // shown.
        QCOMPARE(texts.choiceFooter, QStringLiteral("The chat stays here. Ada remembers it only from the new session "
                                                    "on, and whatever is in the Workspace."));
        // There must be some text about use even when the agent has no reading and the meter label
        // is empty.
        QVERIFY(!texts.useText.isEmpty());
    }
};

OSTREL_TEST_APPLESS_MAIN(TestComposerLayout)
#include "tst_composerlayout.moc"
