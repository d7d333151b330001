/*
 * Checks the decisions behind a message row without drawing one: which pieces a layout shows, what
 * its texts say and where a clicked link goes. Tables build a Message and its RowActions, pass
 * them to a make function or a rule, and compare the returned plain values, often joined into
 * short names by replyPieces or metaLine. The small builders at the top supply agents, messages
 * and steps with fixed values, so expected names, colors and times can be written out. The last
 * tests use LinkRouter objects and signal spies, first one router alone and then a row's router
 * that passes its clicks to the window's.
 */
#include <QSignalSpy>
#include <QTest>

#include "message/ActivityLayout.h"
#include "message/InternalLinks.h"
#include "message/LinkRouter.h"
#include "message/MessageRowLayout.h"
#include "message/MessageRules.h"
#include "message/MessageTexts.h"
#include "message/PartRules.h"
#include "message/SessionMarkLayout.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// The default color is the same for everyone but Bo, who is given red so that a sender's color can
// be told from the others.
Agent agentNamed(const QString& id, const QString& name, const QString& color = QStringLiteral("#112233"))
{
    Agent a;
    a.id = id;
    a.name = name;
    a.color = color;
    return a;
}

// Must stay above the list, which copies it: within one source file such constants are initialized
// in the order they are written.
const Agent ada = agentNamed(QStringLiteral("a1"), QStringLiteral("Ada"));
const QList<Agent> agents{ada, agentNamed(QStringLiteral("a2"), QStringLiteral("Lead")),
                          agentNamed(QStringLiteral("a3"), QStringLiteral("Bo"), QStringLiteral("#ff0000"))};

// Id and time are the same for every message made here. The session mark test counts on this time,
// setting its clock two minutes later to get "2 min ago".
Message message(MessageRole role, MessageStatus status, const QString& text = {})
{
    Message m;
    m.id = QStringLiteral("m1");
    m.role = role;
    m.status = status;
    m.text = text;
    m.createdAt = QStringLiteral("2026-01-02T10:00:00Z");
    return m;
}

// A missing detail stays nullopt, which is not the same input as an empty string; stepLines tries
// the empty one.
Activity step(const QString& label, std::optional<QString> detail = std::nullopt)
{
    return Activity{label, std::move(detail)};
}

// The reply layout's pieces, top to bottom, as short names.
QStringList replyPieces(const MessageRowLayout& l)
{
    QStringList out;
    if (l.quote)
        out << "quote";
    // Activity above and activity below print the same word, so a row tells them apart by the
    // place of the word relative to the body.
    if (l.activityAbove)
        out << "activity";
    // A growing text gets its own name, since a layout that shows the right text but takes it for
    // finished would otherwise pass.
    if (l.body == MessageRowLayout::Body::markdown)
        out << (l.growing ? "growing markdown" : "markdown");
    if (l.body == MessageRowLayout::Body::parts)
        out << "parts";
    if (l.activityBelow)
        out << "activity";
    if (l.thinking)
        out << "dots";
    if (!l.errorNotice.isEmpty())
        out << "notice:" + l.errorNotice;
    if (l.retry)
        out << "retry";
    if (l.stopped)
        out << "Stopped";
    // The footer is one entry and its contents are joined with "+", so a row shows that these
    // belong to the footer and that none of them appears without it.
    if (l.footer) {
        QString footer = "footer";
        if (l.workspaceVersion)
            footer += "+version";
        if (l.copy)
            footer += "+" + l.copyLabel;
        if (l.replyButton)
            footer += "+" + l.replyLabel;
        out << footer;
    }
    return out;
}

// The sent layout's meta line, left to right.
QStringList metaLine(const MessageRowLayout& l)
{
    QStringList out;
    // The question takes the place of the whole line, so other flags that may still be set are not
    // listed.
    if (l.confirmLine)
        return {"confirm"};
    if (l.unread)
        out << "unread";
    if (l.replyButton)
        out << "quote";
    if (l.copy)
        out << "copy";
    if (l.sendNow)
        out << "Send now";
    if (l.queuedMark)
        out << "Queued";
    if (l.edit)
        out << "edit";
    if (l.cancel)
        out << "cancel";
    return out;
}

} // namespace

class TestMessageRules : public QObject {
    Q_OBJECT
private slots:
    void replyLayout_data()
    {
        QTest::addColumn<Message>("message");
        QTest::addColumn<RowActions>("actions");
        QTest::addColumn<QStringList>("pieces");

        // A default RowActions offers nothing, so what a row shows with it comes from the message
        // alone.
        RowActions none;
        RowActions retryAndReply;
        retryAndReply.retry = true;
        retryAndReply.reply = true;

        Message empty = message(MessageRole::agent, MessageStatus::streaming);
        // With no text, parts or activity the dots are the sole sign of life; the quote in the
        // next case does not replace them.
        QTest::newRow("streaming, nothing yet") << empty << none << QStringList{"dots"};
        Message quoted = empty;
        quoted.quote = Quote{QStringLiteral("q"), MessageRole::user, {}, QStringLiteral("hi"), false};
        QTest::newRow("streaming with a quote") << quoted << none << QStringList{"quote", "dots"};

        Message streaming = message(MessageRole::agent, MessageStatus::streaming, "text");
        streaming.activity = {step("Read")};
        // Retry and reply are both offered here, yet neither shows: a streaming reply has no
        // footer, and retry waits for an error.
        QTest::newRow("streaming: activity under the text") << streaming << retryAndReply << QStringList{"growing markdown", "activity"};
        Message done = streaming;
        done.status = MessageStatus::done;
        // Once done, the activity moves from below the text to above it. The offered retry still
        // stays away, because the status is no error.
        QTest::newRow("done: activity above, footer")
            << done << retryAndReply << QStringList{"activity", "markdown", "footer+Copy reply+Reply to this"};

        Message parts = message(MessageRole::agent, MessageStatus::done);
        parts.parts = {PlacedPart{CodePart{QStringLiteral("c"), QStringLiteral("x")}, 0}};
        // Without text there is nothing to copy, and the reply button is missing too although
        // reply is offered.
        QTest::newRow("parts without text: body, no copy") << parts << retryAndReply << QStringList{"parts", "footer"};
        Message streamingParts = parts;
        streamingParts.status = MessageStatus::streaming;
        streamingParts.text = QStringLiteral("text");
        // Parts win over the text when both are present, so the body is "parts" and the growing
        // flag has no say.
        QTest::newRow("streaming parts: not a growing text") << streamingParts << none << QStringList{"parts"};
        QTest::newRow("no text, no parts: no body") << message(MessageRole::agent, MessageStatus::done) << retryAndReply
                                                    << QStringList{"footer"};
        // Stopped adds its own mark between body and footer. The footer has copy but no reply
        // button, since the actions do not offer one.
        QTest::newRow("stopped") << message(MessageRole::agent, MessageStatus::stopped, "t") << none
                                 << QStringList{"markdown", "Stopped", "footer+Copy reply"};

        Message failed = message(MessageRole::agent, MessageStatus::error, "t");
        // The message has no error text of its own, so the notice falls back to a general sentence
        // rather than staying empty.
        QTest::newRow("error without text, no retry")
            << failed << none << QStringList{"markdown", "notice:Something went wrong.", "footer+Copy reply"};
        failed.error = QStringLiteral("Timed out.");
        // The commit is what puts the version into the footer of the next case.
        failed.commit = QStringLiteral("abc");
        QTest::newRow("error with retry and version")
            << failed << retryAndReply
            << QStringList{"markdown", "notice:Timed out.", "retry", "footer+version+Copy reply+Reply to this"};
    }

    void replyLayout()
    {
        QFETCH(Message, message);
        QFETCH(RowActions, actions);
        QFETCH(QStringList, pieces);
        const auto l = MessageRowLayout::make(message, ada, actions, agents, QString(), false);
        // Confirms which of the two layouts was chosen before its pieces are read; replyPieces on
        // a sent layout would give a list that means nothing.
        QVERIFY(l.reply);
        QCOMPARE(replyPieces(l), pieces);
        QCOMPARE(l.attachments, false);
    }

    void sentLayout_data()
    {
        QTest::addColumn<Message>("message");
        QTest::addColumn<RowActions>("actions");
        QTest::addColumn<bool>("confirming");
        QTest::addColumn<QStringList>("meta");
        QTest::addColumn<int>("bubble");
        QTest::addColumn<double>("dimming");

        // Starts from one set of actions and copies it twice, so the three differ in a single
        // field and a changed result points to that field.
        RowActions queuedActions;
        queuedActions.cancel = queuedActions.edit = queuedActions.reply = true;
        RowActions sendable = queuedActions;
        sendable.sendNow = true;
        RowActions asking = queuedActions;
        asking.cancelQuestion = QStringLiteral("Remove this message?");

        const Message queued = message(MessageRole::user, MessageStatus::queued, "later");
        QTest::newRow("queued: Queued mark") << queued << queuedActions << false
                                             << QStringList{"quote", "copy", "Queued", "edit", "cancel"}
                                             << int(MessageRowLayout::Bubble::queued) << 0.6;
        // Send now takes the place of the Queued mark, so the line keeps its length and the two
        // never show together.
        QTest::newRow("queued: Send now instead") << queued << sendable << false
                                                  << QStringList{"quote", "copy", "Send now", "edit", "cancel"}
                                                  << int(MessageRowLayout::Bubble::queued) << 0.6;
        // The confirm line needs both the confirming flag and a question to ask. The case after it
        // has the flag without a question and keeps the usual buttons.
        QTest::newRow("confirming with a question") << queued << asking << true << QStringList{"confirm"}
                                                    << int(MessageRowLayout::Bubble::queued) << 0.6;
        QTest::newRow("confirming without a question") << queued << queuedActions << true
                                                       << QStringList{"quote", "copy", "Queued", "edit", "cancel"}
                                                       << int(MessageRowLayout::Bubble::queued) << 0.6;
        // No text means no bubble and nothing to copy; the unread mark still shows because it
        // depends on the status.
        QTest::newRow("unread, no text") << message(MessageRole::user, MessageStatus::unread) << RowActions{} << false
                                         << QStringList{"unread"} << int(MessageRowLayout::Bubble::none) << 1.0;
        QTest::newRow("own message") << message(MessageRole::user, MessageStatus::done, "hi") << RowActions{} << false
                                     << QStringList{"copy"} << int(MessageRowLayout::Bubble::own) << 1.0;
        Message peer = message(MessageRole::peer, MessageStatus::done, "hi");
        QTest::newRow("peer message") << peer << RowActions{} << false << QStringList{"copy"}
                                      << int(MessageRowLayout::Bubble::peer) << 1.0;
    }

    void sentLayout()
    {
        QFETCH(Message, message);
        QFETCH(RowActions, actions);
        QFETCH(bool, confirming);
        QFETCH(QStringList, meta);
        QFETCH(int, bubble);
        QFETCH(double, dimming);
        const auto l = MessageRowLayout::make(message, ada, actions, agents, QString(), confirming);
        QVERIFY(!l.reply);
        QCOMPARE(metaLine(l), meta);
        // Bubble kinds travel through the table as int, so the enum needs no registration as a
        // meta type.
        QCOMPARE(int(l.bubble), bubble);
        QCOMPARE(l.dimming, dimming);
    }

    void sentTexts()
    {
        Message m = message(MessageRole::user, MessageStatus::waiting, "hi");
        m.error = QStringLiteral("Not delivered.");
        m.activity = {step("Read", QStringLiteral("a.txt")), step("Plan")};
        // Waiting text, error and activity lines come from one message, which shows that they do
        // not exclude one another.
        auto l = MessageRowLayout::make(m, ada, {}, agents, QString(), false);
        QCOMPARE(l.waitingText, QStringLiteral("Waiting for Ada to check in"));
        QCOMPARE(l.errorText, QStringLiteral("Not delivered."));
        // A detail goes into brackets after the label. The second step has none and must not end
        // in an empty pair.
        QCOMPARE(l.activityLines, (QStringList{"Read (a.txt)", "Plan"}));
        // The three help texts are filled although this message is neither queued nor unread: make
        // writes them for every sent message tried here, shown or not.
        QCOMPARE(l.sendNowHelp, QStringLiteral("Queued until Ada is free. Send it into what Ada is doing now"));
        QCOMPARE(l.queuedHelp, QStringLiteral("Waiting until Ada is free"));
        QCOMPARE(l.unreadHelp, QStringLiteral("Ada will read this at its next step"));

        m.status = MessageStatus::done; // an error shows whatever the status
        QCOMPARE(MessageRowLayout::make(m, ada, {}, agents, QString(), false).errorText, QStringLiteral("Not delivered."));
    }

    // A row makes the views of its seldom shown pieces in groups, each group
    // only while one of its pieces shows: a piece left out of its group
    // would never show.
    void seldomShownGroups_data()
    {
        QTest::addColumn<Message>("message");
        QTest::addColumn<RowActions>("actions");
        QTest::addColumn<bool>("confirming");
        QTest::addColumn<QStringList>("groups");

        // Reply is offered in the first cases to prove that an ordinary button opens no group.
        RowActions reply;
        reply.reply = true;
        const Message own = message(MessageRole::user, MessageStatus::done, "hi");
        QTest::newRow("own message: none") << own << reply << false << QStringList{};
        QTest::newRow("reply: none") << message(MessageRole::agent, MessageStatus::done, "hi") << reply << false
                                     << QStringList{};
        QTest::newRow("streaming reply: none") << message(MessageRole::agent, MessageStatus::streaming, "hi") << reply
                                               << false << QStringList{};

        // The header naming the sender is reason enough for the upper group; the message has no
        // quote and no attachment.
        QTest::newRow("peer: above") << message(MessageRole::peer, MessageStatus::done, "hi") << reply << false
                                     << QStringList{"above"};
        Message quoted = own;
        quoted.quote = Quote{QStringLiteral("q"), MessageRole::agent, {}, QStringLiteral("earlier"), false};
        QTest::newRow("quote: above") << quoted << reply << false << QStringList{"above"};
        Message attached = own;
        attached.attachments = {FileAttachment{QStringLiteral("f"), QStringLiteral("a.png"), QStringLiteral("image/png"), 3, {}}};
        QTest::newRow("attachments: above") << attached << reply << false << QStringList{"above"};

        QTest::newRow("waiting: notes") << message(MessageRole::user, MessageStatus::waiting, "hi") << RowActions{}
                                        << false << QStringList{"notes"};
        Message stepped = own;
        stepped.activity = {step("Read")};
        QTest::newRow("activity lines: notes") << stepped << RowActions{} << false << QStringList{"notes"};
        Message failed = message(MessageRole::user, MessageStatus::error, "hi");
        failed.error = QStringLiteral("Not delivered.");
        QTest::newRow("error: notes") << failed << RowActions{} << false << QStringList{"notes"};
        RowActions retry;
        retry.retry = true;
        // Retry alone opens the notes of a sent message, even one that is done. A finished reply
        // given the same action opens nothing, as a later case shows.
        QTest::newRow("retry alone: notes") << own << retry << false << QStringList{"notes"};
        RowActions resend;
        resend.resend = true;
        QTest::newRow("resend alone: notes") << own << resend << false << QStringList{"notes"};

        const Message queued = message(MessageRole::user, MessageStatus::queued, "later");
        RowActions held;
        held.cancel = held.edit = true;
        QTest::newRow("queued: held") << queued << held << false << QStringList{"held"};
        RowActions sendNow;
        sendNow.sendNow = true;
        // Send now is enough on a message that is not queued, so the held group follows the
        // offered actions and not the status alone.
        QTest::newRow("send now alone: held") << own << sendNow << false << QStringList{"held"};
        RowActions cancel;
        cancel.cancel = true;
        // Two groups at once: the waiting text belongs to the notes and the cancel button to the
        // held controls.
        QTest::newRow("waiting, cancel offered: notes, held") << message(MessageRole::user, MessageStatus::waiting, "hi") << cancel
                                            << false << QStringList{"notes", "held"};
        RowActions edit;
        edit.edit = true;
        QTest::newRow("edit alone: held") << own << edit << false << QStringList{"held"};

        Message replyFailed = message(MessageRole::agent, MessageStatus::error, "t");
        QTest::newRow("reply error: reply notes") << replyFailed << RowActions{} << false << QStringList{"reply notes"};
        // For a reply the status decides. Retry would be drawn only beside an error, so making the
        // group here would give views with nothing to show.
        QTest::newRow("finished reply, retry offered: none") << message(MessageRole::agent, MessageStatus::done, "t") << retry
                                                  << false << QStringList{};
        QTest::newRow("reply error with retry") << replyFailed << retry << false << QStringList{"reply notes"};
        QTest::newRow("stopped: reply notes") << message(MessageRole::agent, MessageStatus::stopped, "t") << reply
                                              << false << QStringList{"reply notes"};
    }

    void seldomShownGroups()
    {
        QFETCH(Message, message);
        QFETCH(RowActions, actions);
        QFETCH(bool, confirming);
        QFETCH(QStringList, groups);
        const auto l = MessageRowLayout::make(message, ada, actions, agents, QString(), confirming);
        QStringList got;
        // The group questions are asked only of the matching kind of layout; reply notes belong to
        // replies and the other three to sent messages.
        if (l.reply && l.replyNotes())
            got << "reply notes";
        if (!l.reply && l.sentAbove())
            got << "above";
        if (!l.reply && l.sentNotes())
            got << "notes";
        if (!l.reply && l.heldControls())
            got << "held";
        QCOMPARE(got, groups);
    }

    void peerHeader_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("lead");
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("crown");
        QTest::addColumn<bool>("colored");

        // When the sender is the lead the verb becomes "asked" and the crown shows; for another
        // known agent it is "wrote to" without a crown.
        QTest::newRow("lead asks") << "a2" << "a2" << "Lead asked Ada" << true << true;
        QTest::newRow("another agent writes") << "a3" << "a2" << "Bo wrote to Ada" << false << true;
        // Sender and lead ids are equal here too, but no agent in the list has that id, so there
        // is no crown, no color and a general name.
        QTest::newRow("unknown sender") << "gone" << "gone" << "Another agent wrote to Ada" << false << false;
        QTest::newRow("no sender") << "" << "" << "Another agent wrote to Ada" << false << false;
    }

    void peerHeader()
    {
        QFETCH(QString, from);
        QFETCH(QString, lead);
        QFETCH(QString, header);
        QFETCH(bool, crown);
        QFETCH(bool, colored);
        Message m = message(MessageRole::peer, MessageStatus::done, "hi");
        // An empty column means the sender id is left unset, so the last case tries a missing id
        // and not an empty one.
        if (!from.isEmpty())
            m.fromAgentId = from;
        const auto l = MessageRowLayout::make(m, ada, {}, agents, lead, false);
        QCOMPARE(l.peerHeaderText, header);
        QCOMPARE(l.crown, crown);
        QCOMPARE(l.senderColored, colored);
        if (from == u"a3")
            QCOMPARE(l.senderColor, QColor(0xff, 0, 0));
    }

    void quoteAuthors_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("author");
        QTest::newRow("agent") << int(MessageRole::agent) << "" << "Ada";
        QTest::newRow("peer found") << int(MessageRole::peer) << "a3" << "Bo";
        // The id is set but matches no agent, as after a removal. It gives the same general name
        // as having no id at all.
        QTest::newRow("peer removed") << int(MessageRole::peer) << "zz" << "Another agent";
        QTest::newRow("peer without id") << int(MessageRole::peer) << "" << "Another agent";
        QTest::newRow("user") << int(MessageRole::user) << "" << "You";
        // A session message has no author name of its own and falls in with the user's.
        QTest::newRow("session") << int(MessageRole::session) << "" << "You";
    }

    void quoteAuthors()
    {
        QFETCH(int, role);
        QFETCH(QString, from);
        QFETCH(QString, author);
        Quote q{QStringLiteral("q"), MessageRole(role), from.isEmpty() ? std::nullopt : std::optional(from), {}, false};
        QCOMPARE(messagetexts::quoteAuthor(q, ada.name, agents), author);
    }

    void previewText()
    {
        // Marks are taken away and their text kept: the heading loses its hash, the link its
        // address and the quote its arrow. The fenced block shrinks to "[code]", and line ends
        // turn into single spaces so that the preview is one line.
        QCOMPARE(messagetexts::plainPreviewText(QStringLiteral("# Title\n**bold** [link](https://x) `c`\n```\ncode\n```\n> q")),
                 QStringLiteral("Title bold link c [code] q"));
    }

    void activity_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("texts");

        // Statuses and forms are ints in this table and are cast back or compared as int in the
        // test below.
        const int streaming = int(MessageStatus::streaming);
        const int done = int(MessageStatus::done);
        QTest::newRow("none") << done << 0 << false << int(ActivityLayout::Form::none) << "";
        QTest::newRow("live, one step") << streaming << 1 << false << int(ActivityLayout::Form::live) << "s1";
        // The live form names the newest step and its number, which is the count of steps so far;
        // with a single step the number would add nothing and is left out.
        QTest::newRow("live, three steps") << streaming << 3 << false << int(ActivityLayout::Form::live) << "s3|· step 3";
        QTest::newRow("done, one step") << done << 1 << false << int(ActivityLayout::Form::single) << "s1";
        // Folding starts at two steps. The title is the last step's label, and the hint says what
        // a click will do, so it changes with the open flag.
        QTest::newRow("done, five folded") << done << 5 << false << int(ActivityLayout::Form::folded)
                                           << "s5|5 steps|Shows the steps";
        QTest::newRow("done, five open") << done << 5 << true << int(ActivityLayout::Form::folded)
                                         << "s5|5 steps|Hides the steps";
        // Any status but streaming should fold like done; two steps are the least that can show
        // it.
        QTest::newRow("stopped behaves as done") << int(MessageStatus::stopped) << 2 << false
                                                 << int(ActivityLayout::Form::folded) << "s2|2 steps|Shows the steps";
    }

    void activity()
    {
        QFETCH(int, status);
        QFETCH(int, steps);
        QFETCH(bool, open);
        QFETCH(int, form);
        QFETCH(QString, texts);
        Message m = message(MessageRole::agent, MessageStatus(status));
        for (int i = 1; i <= steps; ++i)
            m.activity.append(step(QStringLiteral("s%1").arg(i)));
        const auto l = ActivityLayout::make(m, open);
        QCOMPARE(int(l.form), form);
        QStringList shown;
        if (l.form != ActivityLayout::Form::none)
            shown << l.last.label;
        // Empty texts are skipped, so an expected string also states which of the three are
        // absent.
        for (const QString& s : {l.stepNumber, l.foldTitle, l.foldHint})
            if (!s.isEmpty())
                shown << s;
        QCOMPARE(shown.join(u'|'), texts);
        // Folding hides steps from view only; the layout still carries them all.
        QCOMPARE(l.steps.size(), steps);
    }

    void stepLines()
    {
        // An empty detail that is present must read like a missing one, with an empty second half.
        QCOMPARE(ActivityLayout::stepLine(step("Read", QString())), (StepLine{"Read", ""}));
        QCOMPARE(ActivityLayout::stepLine(step("Read", QStringLiteral("a.md"))), (StepLine{"Read", "a.md"}));
    }

    void spinnerFrame_data()
    {
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<QString>("glyph");
        // A frame lasts 0.08 s and there are ten glyphs, so the pattern repeats after 0.8 s.
        QTest::newRow("start") << 0.0 << false << "⠋";
        QTest::newRow("negative") << -1.0 << false << "⠋";
        // Infinity and NaN have no frame number; they must give the first glyph before anything is
        // turned into an index.
        QTest::newRow("not finite") << qInf() << false << "⠋";
        QTest::newRow("nan") << qQNaN() << false << "⠋";
        QTest::newRow("just under half a frame") << 0.039 << false << "⠋";
        // Elapsed time is rounded to the nearest frame, not cut off: 0.039 / 0.08 is just under
        // 0.5 and stays at frame 0, while 0.04 / 0.08 is 0.5 and goes to frame 1.
        QTest::newRow("half a frame rounds up") << 0.04 << false << "⠙";
        QTest::newRow("one frame") << 0.08 << false << "⠙";
        QTest::newRow("last frame") << 0.72 << false << "⠏";
        QTest::newRow("full cycle") << 0.8 << false << "⠋";
        // 3600.16 / 0.08 is 45002, which leaves 2 when divided by ten and so the third glyph. Long
        // running times must not drift or run out of range.
        QTest::newRow("after a long pause") << 3600.16 << false << "⠹";
        // Without reduced motion 0.5 s would be frame 6; with it the first glyph stands still.
        QTest::newRow("reduced motion") << 0.5 << true << "⠋";
    }

    void spinnerFrame()
    {
        QFETCH(double, elapsed);
        QFETCH(bool, reduceMotion);
        QFETCH(QString, glyph);
        QCOMPARE(braillespinner::frame(elapsed, reduceMotion), glyph);
    }

    void spinnerRuns()
    {
        // This is the one combination that runs. The lines below change one argument of it at a
        // time, so each of the five is shown to be able to stop the spinner by itself.
        QVERIFY(braillespinner::running(false, true, true, false, false));
        QVERIFY(!braillespinner::running(true, true, true, false, false));
        QVERIFY(!braillespinner::running(false, false, true, false, false));
        QVERIFY(!braillespinner::running(false, true, false, false, false));
        QVERIFY(!braillespinner::running(false, true, true, true, false));
        QVERIFY(!braillespinner::running(false, true, true, false, true));
    }

    void sessionMark_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("matched");
        QTest::addColumn<QString>("shown");

        const int done = int(MessageStatus::done);
        QTest::newRow("blank start") << done << "" << "" << false << false
                                     << "New session · 2 min ago|Ada started blank and remembers nothing from before this point.";
        // While the notes are being written the label says so and carries no time; the relative
        // time comes back once the status changes.
        QTest::newRow("writing, no notes yet") << int(MessageStatus::streaming) << "" << "" << false << false
                                               << "Ada is writing handoff notes…";
        // Notes under way are visible without a toggle, so the reader cannot fold them before they
        // are finished.
        QTest::newRow("writing notes") << int(MessageStatus::streaming) << "notes" << "" << false << false
                                       << "Ada is writing handoff notes…|box|notes";
        QTest::newRow("done, folded") << done << "notes" << "" << false << false
                                      << "New session · 2 min ago|box|toggle:Shows the notes";
        QTest::newRow("done, open") << done << "notes" << "" << true << false
                                    << "New session · 2 min ago|box|toggle:Hides the notes|notes";
        // A search match opens the notes though the open flag is false. The toggle is disabled,
        // because folding would hide the very text that was found.
        QTest::newRow("search match opens, disables") << done << "notes" << "" << false << true
                                                      << "New session · 2 min ago|box|toggle(off):Hides the notes|notes";
        // The error text is set but left out: for a stopped mark the sentence about stopping is
        // used instead.
        QTest::newRow("stopped wins over error") << int(MessageStatus::stopped) << "" << "boom" << false << false
                                                 << "New session · 2 min ago|The handoff notes were stopped. Ada was given "
                                                    "the last messages of this chat instead.";
        QTest::newRow("error with reason") << int(MessageStatus::error) << "" << "disk full" << false << false
                                           << "New session · 2 min ago|The handoff notes could not be written: disk full "
                                              "Ada was given the last messages of this chat instead.";
        // Notes and an error can come together, the notes folded in their box and the sentence
        // after them. With no reason given the colon is gone and the sentence ends in a full stop.
        QTest::newRow("error with notes") << int(MessageStatus::error) << "notes" << "" << false << false
                                          << "New session · 2 min ago|box|toggle:Shows the notes|The handoff notes could "
                                             "not be written. Ada was given the last messages of this chat instead.";
        // A status with no meaning for a session mark is read as done, so the blank start text
        // appears.
        QTest::newRow("queued behaves as done") << int(MessageStatus::queued) << "" << "" << false << false
                                                << "New session · 2 min ago|Ada started blank and remembers nothing from "
                                                   "before this point.";
    }

    void sessionMark()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(QString, error);
        QFETCH(bool, open);
        QFETCH(bool, matched);
        QFETCH(QString, shown);
        Message m = message(MessageRole::session, MessageStatus(status), text);
        if (!error.isEmpty())
            m.error = error;
        // The clock is passed in and fixed at two minutes after the message, so the label does not
        // depend on when the test runs.
        const QDateTime now = QDateTime::fromString(QStringLiteral("2026-01-02T10:02:00Z"), Qt::ISODate);
        const auto l = SessionMarkLayout::make(m, ada.name, open, matched, now, CalendarSettings{});
        QStringList out{l.label};
        if (l.box)
            out << "box";
        if (l.toggle)
            out << (l.toggleEnabled ? "toggle:" : "toggle(off):") + l.toggleHint;
        // The notes count as visible only inside a box, so notesShown without a box adds nothing
        // to the list.
        if (l.box && l.notesShown)
            out << "notes";
        if (!l.sentence.isEmpty())
            out << l.sentence;
        QCOMPARE(out.join(u'|'), shown);
    }

    void sessionMarkUnparsableTime()
    {
        Message m = message(MessageRole::session, MessageStatus::done);
        // A time that cannot be read leaves its place after the dot empty and gives no help text;
        // the mark itself still shows.
        m.createdAt = QStringLiteral("yesterday");
        const auto l = SessionMarkLayout::make(m, ada.name, false, false, QDateTime::currentDateTimeUtc(), {});
        QCOMPARE(l.label, QStringLiteral("New session · "));
        QCOMPARE(l.help, QString());
    }

    void lineEstimate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("letter and LF") << "a\n" << 2;
        // A line is taken to hold 60 characters: 60 fit on one and the 61st starts a second. Empty
        // text still counts as one line.
        QTest::newRow("60 characters") << QString(60, u'x') << 1;
        QTest::newRow("61 characters") << QString(61, u'x') << 2;
        QTest::newRow("two LFs") << "\n\n" << 3;
        // CR LF is a single grapheme, and that is not equal to a line feed, so the estimate stays
        // at 1 although the text would show as two lines.
        QTest::newRow("CR LF is no line feed") << "a\r\nb" << 1;
        // 120 code units make 60 visible characters; counting code units would give two lines.
        QTest::newRow("graphemes count once") << QString::fromUtf16(u"e\u0301").repeated(60) << 1;
    }

    void lineEstimate()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QCOMPARE(partrules::estimatedLineCount(text), lines);
    }

    void peerFold_data()
    {
        QTest::addColumn<bool>("collapsible");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("shown");

        // The fold begins above ten lines, so 11 and 10 are the two sides of the limit.
        QTest::newRow("11 lines fold") << true << 11 << false << false << "folded|Show all";
        QTest::newRow("10 lines do not") << true << 10 << false << false << "whole";
        QTest::newRow("not collapsible") << false << 30 << false << false << "whole";
        QTest::newRow("opened") << true << 11 << false << true << "whole|Show less";
        // A search match shows the whole text and takes the button away, unlike opening by hand,
        // which keeps one that says "Show less".
        QTest::newRow("search opens, no button") << true << 11 << true << false << "whole";
    }

    void peerFold()
    {
        QFETCH(bool, collapsible);
        QFETCH(int, lines);
        QFETCH(bool, matches);
        QFETCH(bool, open);
        QFETCH(QString, shown);
        // One line plus lines - 1 more, each with its line feed in front, so the text has exactly
        // the wanted count and no line feed at the end.
        const QString text = QStringLiteral("line").repeated(1) + QStringLiteral("\nline").repeated(lines - 1);
        const PeerFold f = partrules::peerFold(collapsible, text, matches, open);
        QStringList out{f.whole ? "whole" : "folded"};
        if (f.toggle)
            out << f.toggleText;
        QCOMPARE(out.join(u'|'), shown);
    }

    void cardLink_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("label");
        QTest::newRow("https") << "https://example.com/a?b=c" << "example.com";
        // The label is the host in lower case even when the link was typed in capitals.
        QTest::newRow("capital scheme") << "HTTPS://Example.com/x" << "example.com";
        // Only http and https make a card link; an ftp address has a good host and is still left
        // out.
        QTest::newRow("ftp") << "ftp://example.com/f" << "";
        QTest::newRow("mailto") << "mailto:a@example.com" << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << "";
        QTest::newRow("not a url") << "http://exa mple.com" << "";
        QTest::newRow("no scheme") << "example.com" << "";
        // With no host to name, the whole link serves as the label, so a shown link never has an
        // empty one.
        QTest::newRow("http without host") << "http:/path" << "http:/path";
    }

    void cardLink()
    {
        QFETCH(QString, url);
        QFETCH(QString, label);
        const CardLink link = partrules::cardLink(url);
        // An empty expected label stands for a link that is not shown, which saves the table a
        // column.
        QCOMPARE(link.shown, !label.isEmpty());
        QCOMPARE(link.label, label);
        QCOMPARE(partrules::cardLink(std::nullopt).shown, false);
    }

    void cardParts()
    {
        // No tone gives the color name of a plain line, and the values are names to look up and
        // not colors.
        QCOMPARE(partrules::toneColor(std::nullopt), QStringLiteral("line"));
        QCOMPARE(partrules::toneColor(CardPart::Tone::warning), QStringLiteral("warn"));
        CardPart card;
        // An SVG is an image by its type but is not drawn as the card's picture; the same file as
        // PNG is.
        card.image = FileAttachment{QStringLiteral("f"), QStringLiteral("p.svg"), QStringLiteral("image/svg+xml"), 10, {}};
        QVERIFY(!partrules::cardShowsPicture(card, true));
        card.image->type = QStringLiteral("image/png");
        QVERIFY(partrules::cardShowsPicture(card, true));
        QVERIFY(!partrules::cardShowsPicture(card, false));
        // Removal wins over a type that could be drawn, and the layout then reports it so that the
        // card can say the picture is gone.
        card.image->removed = true;
        QVERIFY(!partrules::cardShowsPicture(card, true));
        QVERIFY(partrules::cardLayout(card, false).pictureRemoved);
    }

    void fileEntries_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("client");
        QTest::addColumn<int>("attachment");
        QTest::addColumn<int>("media");

        using A = partrules::AttachmentEntry;
        using M = partrules::MediaEntry;
        // Removal is looked at before the client, so a removed file says so even when there is no
        // client to load anything with.
        QTest::newRow("removed, no client") << "image/png" << true << false << int(A::removed) << int(M::removed);
        QTest::newRow("no client") << "image/png" << false << false << int(A::nothing) << int(M::nothing);
        QTest::newRow("png") << "image/png" << false << true << int(A::picture) << int(M::attachment);
        // The two rules answer different questions: a BMP is a plain file among attachments, and
        // for media it goes to the attachment list.
        QTest::newRow("bmp is a file") << "image/bmp" << false << true << int(A::file) << int(M::attachment);
        QTest::newRow("mp4") << "video/mp4" << false << true << int(A::file) << int(M::video);
        // Being a video type is not enough for the player; this one goes to the list where MP4
        // does not.
        QTest::newRow("avi goes to the list") << "video/x-msvideo" << false << true << int(A::file) << int(M::attachment);
        QTest::newRow("flac") << "audio/flac" << false << true << int(A::file) << int(M::audio);
    }

    void fileEntries()
    {
        QFETCH(QString, type);
        QFETCH(bool, removed);
        QFETCH(bool, client);
        QFETCH(int, attachment);
        QFETCH(int, media);
        FileAttachment file{QStringLiteral("f"), QStringLiteral("n"), type, 1, {}};
        if (removed)
            file.removed = true;
        QCOMPARE(int(partrules::attachmentEntry(file, client)), attachment);
        QCOMPARE(int(partrules::mediaEntry(file, client)), media);
    }

    void codeLabels()
    {
        QCOMPARE(partrules::codeLabel(QStringLiteral("T"), QStringLiteral("py")), QStringLiteral("T"));
        // A title that is present but empty still counts as the title, so the label is empty and
        // the language is not used. Only a missing title falls through to the language, then to
        // "Code".
        QCOMPARE(partrules::codeLabel(QString(), QStringLiteral("py")), QString());
        QCOMPARE(partrules::codeLabel(std::nullopt, QStringLiteral("py")), QStringLiteral("py"));
        QCOMPARE(partrules::codeLabel(std::nullopt, std::nullopt), QStringLiteral("Code"));
    }

    void headingStyles_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<PaneFont::Style>("style");
        QTest::newRow("level 1") << 1 << PaneFont::Style::Title2;
        QTest::newRow("level 2") << 2 << PaneFont::Style::Title3;
        // From level 3 down the style stays the same, so levels 4 to 6 do not shrink any further.
        QTest::newRow("level 3") << 3 << PaneFont::Style::Headline;
        QTest::newRow("level 6") << 6 << PaneFont::Style::Headline;
    }

    void headingStyles()
    {
        QFETCH(int, level);
        QFETCH(PaneFont::Style, style);
        QCOMPARE(MessageRules().headingStyle(level), style);
    }

    void routes_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("madeByApp");
        QTest::addColumn<int>("route");

        using R = LinkRouter::Route;
        // The two links are used twice below, once as made by the app and once as written in a
        // text. The URL is the same both times, so only the flag can explain the different routes.
        const QUrl file = internallinks::makeFileURL(QStringLiteral("/tmp/a b"));
        const QUrl picture = internallinks::makePictureURL(QStringLiteral("a.png"), QStringLiteral("A"));
        QTest::newRow("app file link") << file << true << int(R::file);
        QTest::newRow("forged file link") << file << false << int(R::refused);
        QTest::newRow("app picture link") << picture << true << int(R::picture);
        QTest::newRow("forged picture link") << picture << false << int(R::refused);
        QTest::newRow("http") << QUrl("http://e.com/x") << false << int(R::desktop);
        QTest::newRow("https") << QUrl("HTTPS://e.com") << false << int(R::desktop);
        QTest::newRow("mailto") << QUrl("mailto:a@e.com") << false << int(R::desktop);
        QTest::newRow("javascript") << QUrl("javascript:alert(1)") << false << int(R::refused);
        QTest::newRow("data") << QUrl("data:text/html,<b>x</b>") << false << int(R::refused);
        // A local file URL is routed as a file even when the text wrote it, unlike the app's own
        // scheme; with a host in it, as in the next case, it is refused.
        QTest::newRow("local file url") << QUrl("file:///etc/hosts") << false << int(R::file);
        QTest::newRow("file of another host") << QUrl("file://server/share/x") << false << int(R::refused);
        QTest::newRow("custom scheme") << QUrl("vscode://open?x") << false << int(R::refused);
        QTest::newRow("empty") << QUrl() << false << int(R::refused);
        // A relative path has no scheme, so no route fits and it is refused rather than guessed
        // at.
        QTest::newRow("relative") << QUrl("docs/a.md") << false << int(R::refused);
    }

    void routes()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, madeByApp);
        QFETCH(int, route);
        QCOMPARE(int(LinkRouter::routeOf(url, madeByApp)), route);
    }

    void routerSignals()
    {
        LinkRouter router;
        router.setOpensDesktop(false);
        // The spies have to exist before the first open, since they record nothing that was
        // emitted earlier.
        QSignalSpy files(&router, &LinkRouter::fileLinkRequested);
        QSignalSpy pictures(&router, &LinkRouter::pictureLinkRequested);
        QSignalSpy desktop(&router, &LinkRouter::desktopLinkRequested);
        QSignalSpy refused(&router, &LinkRouter::linkRefused);
        router.open(internallinks::makeFileURL(QStringLiteral("/tmp/a&b")), true);
        router.open(internallinks::makePictureURL(QStringLiteral("p.png"), QStringLiteral("P")), true);
        router.open(QUrl(QStringLiteral("https://e.com")), false);
        router.open(QUrl(QStringLiteral("javascript:x")), false);
        // Here value(0) gives an empty entry if no signal came, so a missing signal fails the
        // comparison instead of reading past the end.
        QCOMPARE(files.value(0).value(0).toString(), QStringLiteral("/tmp/a&b"));
        QCOMPARE(pictures.value(0), (QList<QVariant>{"p.png", "P"}));
        QCOMPARE(desktop.size(), 1);
        QCOMPARE(refused.size(), 1);
    }

    // A row's router hands clicks upstream with its message and keeps the
    // upstream's routing: a link the text wrote is still refused.
    void rowRouterForwards()
    {
        // The row only has to pass on a pointer to these rules, so they may answer nothing. They
        // are declared before both routers and so outlive them.
        struct NoRules : InlineFileRules {
            std::optional<QString> pathOfLink(const QString&) const override { return std::nullopt; }
            std::optional<QString> pathOfCode(const QString&) const override { return std::nullopt; }
            std::optional<QString> placeOfPicture(const QString&) const override { return std::nullopt; }
        } rules;
        LinkRouter window;
        window.setOpensDesktop(false);
        LinkRouter row;
        Message message;
        message.id = QStringLiteral("m7");
        row.setMessage(message);
        // Watching starts before the row gets its upstream, because both setUpstream and the later
        // change of rules on the window must make the row redraw.
        QSignalSpy redraw(&row, &LinkRouter::fileRulesChanged);
        row.setUpstream(&window);
        window.setFileRules(&rules);
        // The row was given no rules of its own; it answers with those of its upstream.
        QCOMPARE(row.fileRules(), &rules);
        QVERIFY(redraw.count() >= 2);

        // The spies sit on the window and not on the row, since that is where a forwarded click
        // has to come out.
        QSignalSpy pictures(&window, &LinkRouter::pictureLinkRequested);
        QSignalSpy rowPictures(&window, &LinkRouter::messagePictureRequested);
        QSignalSpy files(&window, &LinkRouter::fileLinkRequested);
        QSignalSpy rowFiles(&window, &LinkRouter::messageFileRequested);
        QSignalSpy refused(&window, &LinkRouter::linkRefused);
        row.open(internallinks::makePictureURL(QStringLiteral("p.png"), QStringLiteral("P")), true);
        row.open(internallinks::makeFileURL(QStringLiteral("/tmp/a")), true);
        row.open(internallinks::makeFileURL(QStringLiteral("/etc/passwd")), false);
        // The message signal replaces the plain one. If both came, a listener to the two would
        // handle one click twice.
        QCOMPARE(pictures.size(), 0);
        QCOMPARE(rowPictures.size(), 1);
        QCOMPARE(rowPictures.value(0).value(0).toString(), QStringLiteral("p.png"));
        // The arguments are target, alt and message; for a file they are path and message, so the
        // message is at index 1 there.
        QCOMPARE(rowPictures.value(0).value(2).value<Message>().id, QStringLiteral("m7"));
        // A file link of the row comes with its message too (a picture it names opens among the message's).
        QCOMPARE(files.size(), 0);
        QCOMPARE(rowFiles.size(), 1);
        QCOMPARE(rowFiles.value(0).value(0).toString(), QStringLiteral("/tmp/a"));
        QCOMPARE(rowFiles.value(0).value(1).value<Message>().id, QStringLiteral("m7"));
        // The forged link went through the row and was still refused by the window, so forwarding
        // must carry the madeByApp flag along.
        QCOMPARE(refused.size(), 1);
        // While a reply streams, the row's text is newer than its record's:
        // a click comes with the text as it is now.
        RowText streamed;
        streamed.setText(QStringLiteral("![P](p.png) and more"));
        row.setRowText(&streamed);
        row.open(internallinks::makePictureURL(QStringLiteral("p.png"), QStringLiteral("P")), true);
        QCOMPARE(rowPictures.size(), 2);
        // The text comes from the RowText, while the id and the rest still come from the message
        // set earlier.
        QCOMPARE(rowPictures.value(1).value(2).value<Message>().text, streamed.text());
        // This object is destroyed before the row, being declared after it, so the row is made to
        // let go of it here.
        row.setRowText(nullptr);

        // A picture's menu: only for the app's own picture links.
        std::optional<Message> menuMessage;
        QStringList menuTargets;
        // A lambda keeps the last message as an optional, so that a request without a message can
        // be told from one with an empty message.
        connect(&window, &LinkRouter::pictureMenuRequested, this,
                [&](const QString& target, const QString& alt, const std::optional<Message>& m) {
                    menuTargets.append(target + u'|' + alt);
                    menuMessage = m;
                });
        // A web address as the target is fine here, because the link around it is the app's own.
        // The forged picture link and the file link after it open no menu.
        row.openMenu(internallinks::makePictureURL(QStringLiteral("https://h.example/p.png"), QStringLiteral("P")), true);
        row.openMenu(internallinks::makePictureURL(QStringLiteral("p.png"), QStringLiteral("P")), false);
        row.openMenu(internallinks::makeFileURL(QStringLiteral("/tmp/a.png")), true);
        QCOMPARE(menuTargets, QStringList{QStringLiteral("https://h.example/p.png|P")});
        QCOMPARE(menuMessage.value_or(Message{}).id, QStringLiteral("m7"));
        // One refusal came from the forged file link earlier; the two links that may not open a
        // menu add the others.
        QCOMPARE(refused.size(), 3);
        // Asked directly, the window has no row message to add, so the menu request comes with
        // none and menuMessage is emptied again.
        window.openMenu(internallinks::makePictureURL(QStringLiteral("q.png"), QString()), true);
        QCOMPARE(menuTargets.size(), 2);
        QVERIFY(!menuMessage);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestMessageRules)
#include "tst_messagerules.moc"
