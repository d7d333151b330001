/*
 * Checks the texts that describe an agent: token counts, percentages, how full its session is,
 * what it runs on, and the lines combined from these. Agents are built in memory by small helpers
 * and mostly whole strings are compared, so separators, rounding and capital letters are part of
 * what is fixed here. The combined lines reuse wording that earlier tables check on its own, so
 * one changed text can fail several tests. The last test covers the step before them, turning an
 * agent's state and the set of unread ids into the dot state that those lines take as input.
 */
#include <cmath>
#include <limits>

#include <QTest>

#include "model/AgentStatusTexts.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

using OptText = std::optional<QString>;

// The agent has no context reading, which contextUseWithoutReading relies on. Its id is fixed, and
// dotStateFromAgent puts that id in the unread set.
Agent agentNamed(const QString& name, AgentKind kind = AgentKind::claudeCode)
{
    Agent a;
    a.id = QStringLiteral("a1");
    a.name = name;
    a.kind = kind;
    return a;
}

// A reading with `window` < 0 meaning no window.
Agent withReading(qint64 used, qint64 window, AgentKind kind = AgentKind::claudeCode)
{
    Agent a = agentNamed(QStringLiteral("Ada"), kind);
    ContextUse c;
    c.used = used;
    // A window of 0 is stored as present and only a negative one is left out, so the "window 0"
    // and "no window" rows really test different input.
    if (window >= 0)
        c.window = window;
    c.at = QStringLiteral("2025-03-05T14:07:09Z");
    a.context = c;
    return a;
}

// Values go in by position, with `app` before `detail`, so a detail without an app needs an
// explicit empty value in between. An empty string is not the same as a missing one.
RunsOn runsOn(OptText harness, OptText model, OptText effort, OptText app = {}, OptText detail = {})
{
    return RunsOn{std::move(harness), std::move(model), std::move(effort), std::move(app), std::move(detail)};
}

} // namespace

// The tests are driven by tables except percentOfUnrepresentableValues, which loops over its
// values because it checks only part of each text.
class TestAgentStatusTexts : public QObject {
    Q_OBJECT
private slots:
    // Counts below 1000 are written out, then come whole thousands, then millions with one decimal
    // that is dropped when it is zero: 12345678 gives 12.3M, but 20000000 gives 20M.
    void tokenCount_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << qint64(-5) << "-5";
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1000") << qint64(1000) << "1k";
        QTest::newRow("1499") << qint64(1499) << "1k";
        // 1.5 thousand is a tie and goes up to 2k, while 1499 stays at 1k.
        QTest::newRow("1500 rounds up") << qint64(1500) << "2k";
        QTest::newRow("999499") << qint64(999499) << "999k";
        // Rounded to thousands this would read 1000k, so the switch to millions has to come at
        // 999500 and not at 1000000.
        QTest::newRow("999500") << qint64(999500) << "1M";
        QTest::newRow("1049999") << qint64(1049999) << "1M";
        // 1.05 million is a tie and rounds up to 1.1M. One token less rounds to 1.0, which is
        // written as 1M.
        QTest::newRow("1050000") << qint64(1050000) << "1.1M";
        QTest::newRow("12345678") << qint64(12345678) << "12.3M";
        QTest::newRow("20000000") << qint64(20000000) << "20M";
        // Adding half a step before dividing would overflow here. The exact quotient is
        // 9223372036854.775807, hence the .8.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "9223372036854.8M";
        // This value has no positive counterpart in qint64, so it cannot be negated first. Like
        // -5, it is written as plain digits.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-9223372036854775808";
    }
    void tokenCount()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(tokenCountText(count), text);
    }

    void percent_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "0%";
        // 12.5 is an exact tie. Rounding half to even would give 12, so this row tells the two
        // rules apart; 37.5 gives 38 under both.
        QTest::newRow("0.125 rounds up") << 0.125 << "13%";
        QTest::newRow("0.375 rounds up") << 0.375 << "38%";
        QTest::newRow("0.8") << 0.8 << "80%";
        QTest::newRow("1") << 1.0 << "100%";
        // -12.5 must become -13. Adding a half and taking the floor would give -12.
        QTest::newRow("-0.125 away from zero") << -0.125 << "-13%";
    }
    void percent()
    {
        QFETCH(double, fraction);
        QFETCH(QString, text);
        QCOMPARE(percentText(fraction), text);
    }

    // Only a wildly wrong reading gets here; any text will do, but no crash
    // and no undefined conversion (the sanitizer build checks the latter).
    void percentOfUnrepresentableValues()
    {
        // Times 100, -9.3e16 is -9.3e18, just below the smallest qint64 of about -9.22e18, so it
        // tests the edge of the range while 1e300 lies far outside it.
        for (double x : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300, -9.3e16})
            QVERIFY(percentText(x).endsWith(u'%'));
        // With a window of 1 the fraction is as large as the count itself, so the percentage
        // leaves the integer range by way of a real agent. Only the words after the number are
        // compared.
        const Agent hugeNegative = withReading(std::numeric_limits<qint64>::min(), 1);
        QVERIFY(contextUseText(hugeNegative).contains(u"’s context is in use"));
    }

    // The "full" text appears at 80 percent and is absent at 79, while the context text is given
    // in every row.
    void sessionTexts_data()
    {
        QTest::addColumn<qint64>("used");
        QTest::addColumn<qint64>("window"); // < 0: absent
        QTest::addColumn<OptText>("full");
        QTest::addColumn<QString>("contextUse");
        QTest::newRow("80 of 100") << qint64(80) << qint64(100) << OptText(u"Session 80% full"_qs)
                                   << u"80% of Ada’s context is in use (80 of 100 tokens)."_qs;
        QTest::newRow("79 of 100") << qint64(79) << qint64(100) << OptText()
                                   << u"79% of Ada’s context is in use (79 of 100 tokens)."_qs;
        // The percentage is capped at 100, although 500 of 100 would be 500%. The token counts are
        // shown uncapped.
        QTest::newRow("over the window") << qint64(500) << qint64(100) << OptText(u"Session 100% full"_qs)
                                         << u"100% of Ada’s context is in use (500 of 100 tokens)."_qs;
        // 45000 of 200000 is 22.5%, a tie that rounds up to 23%, and the counts are shortened in
        // the same way as in tokenCount.
        QTest::newRow("22.5% rounds up") << qint64(45000) << qint64(200000) << OptText()
                                         << u"23% of Ada’s context is in use (45k of 200k tokens)."_qs;
        // No share can be computed from a window of 0, so it reads like a missing window: only the
        // count is given, and the session is never called full.
        QTest::newRow("window 0") << qint64(1234567) << qint64(0) << OptText()
                                  << u"Ada’s session holds 1.2M tokens."_qs;
        QTest::newRow("no window") << qint64(1234567) << qint64(-1) << OptText()
                                   << u"Ada’s session holds 1.2M tokens."_qs;
    }
    void sessionTexts()
    {
        QFETCH(qint64, used);
        QFETCH(qint64, window);
        QFETCH(OptText, full);
        QFETCH(QString, contextUse);
        const Agent agent = withReading(used, window);
        QCOMPARE(sessionFullText(agent), full);
        QCOMPARE(contextUseText(agent), contextUse);
    }

    // Without a reading the sentence depends on the kind. The three coding kinds announce a
    // reading after the next reply, `openai` and `command` share one text, and `mcp` has its own.
    void contextUseWithoutReading_data()
    {
        QTest::addColumn<AgentKind>("kind");
        QTest::addColumn<QString>("text");
        const QString coding = u"Ostrel has no reading of Ada’s session yet. It gets one after the next reply."_qs;
        const QString handed = u"Ada is handed the recent messages of this session with every message."_qs;
        QTest::newRow("claude-code") << AgentKind::claudeCode << coding;
        QTest::newRow("codex") << AgentKind::codex << coding;
        QTest::newRow("acp") << AgentKind::acp << coding;
        QTest::newRow("openai") << AgentKind::openai << handed;
        QTest::newRow("command") << AgentKind::command << handed;
        QTest::newRow("mcp") << AgentKind::mcp << u"Ada keeps its own memory in its app."_qs;
    }
    void contextUseWithoutReading()
    {
        QFETCH(AgentKind, kind);
        QFETCH(QString, text);
        const Agent agent = agentNamed(QStringLiteral("Ada"), kind);
        QCOMPARE(contextUseText(agent), text);
        // A missing reading gives no fullness text at all, rather than one that says 0%.
        QCOMPARE(sessionFullText(agent), std::nullopt);
    }

    // Each row gives the long text, the short text and the kind line. For coding kinds the long
    // text joins harness, model and effort, and the short one drops the harness and keeps only the
    // model's last part, so "Anthropic · Opus 4" becomes "Opus 4". The kind line is the long text,
    // with a prefix for `acp`, `openai`, `command` and `mcp`.
    void runsOnTexts_data()
    {
        QTest::addColumn<AgentKind>("kind");
        QTest::addColumn<RunsOn>("on");
        QTest::addColumn<QString>("longText");
        QTest::addColumn<QString>("shortText");
        QTest::addColumn<QString>("kindText");
        const OptText none;
        QTest::newRow("coding, two-item model")
            << AgentKind::claudeCode << runsOn(u"Claude Code"_qs, u"Anthropic · Opus 4"_qs, u"high"_qs)
            << u"Claude Code · Anthropic · Opus 4 · High"_qs << u"Opus 4 · High"_qs
            << u"Claude Code · Anthropic · Opus 4 · High"_qs;
        QTest::newRow("coding, default model") << AgentKind::codex << runsOn(u"Codex"_qs, none, none)
                                               << u"Codex · Default model"_qs << u"Default model"_qs
                                               << u"Codex · Default model"_qs;
        // Missing parts leave no separator behind, so the default model stands alone.
        QTest::newRow("coding, nothing") << AgentKind::claudeCode << runsOn(none, none, none)
                                         << u"Default model"_qs << u"Default model"_qs << u"Default model"_qs;
        // This effort has wording of its own; raising the first letter would only give "Xhigh".
        QTest::newRow("xhigh") << AgentKind::codex << runsOn(none, u"gpt-5"_qs, u"xhigh"_qs)
                               << u"gpt-5 · Extra high"_qs << u"gpt-5 · Extra high"_qs
                               << u"gpt-5 · Extra high"_qs;
        // An empty effort is still present, so its separator stays and the text ends in a space.
        // Only an absent effort is left out.
        QTest::newRow("empty effort keeps its place")
            << AgentKind::acp << runsOn(none, u"m"_qs, u""_qs) << u"m · "_qs << u"m · "_qs << u"ACP · m · "_qs;
        // Only the first letter is raised and the rest is kept, and this must also work for a
        // letter outside ASCII.
        QTest::newRow("effort first letter only") << AgentKind::acp << runsOn(none, u"m"_qs, u"éxtra high"_qs)
                                                  << u"m · Éxtra high"_qs << u"m · Éxtra high"_qs
                                                  << u"ACP · m · Éxtra high"_qs;
        QTest::newRow("three-item model short")
            << AgentKind::claudeCode << runsOn(none, u"a · b · c"_qs, none) << u"a · b · c"_qs << u"c"_qs
            << u"a · b · c"_qs;
        QTest::newRow("openai without model") << AgentKind::openai << runsOn(none, none, none)
                                              << u"No model chosen"_qs << u"No model chosen"_qs
                                              << u"API · No model chosen"_qs;
        // For this kind harness and effort are ignored and the detail is appended. The short text
        // keeps the whole model instead of its last part.
        QTest::newRow("openai with detail")
            << AgentKind::openai << runsOn(u"ignored"_qs, u"a · b"_qs, u"high"_qs, none, u"local"_qs)
            << u"a · b · local"_qs << u"a · b · local"_qs << u"API · a · b · local"_qs;
        // The model is ignored and the fallback equals the prefix, so the kind line shows the same
        // words twice.
        QTest::newRow("command without detail") << AgentKind::command << runsOn(none, u"m"_qs, none)
                                                << u"Command line"_qs << u"Command line"_qs
                                                << u"Command line · Command line"_qs;
        QTest::newRow("command with detail") << AgentKind::command << runsOn(none, none, none, none, u"npm run"_qs)
                                             << u"npm run"_qs << u"npm run"_qs << u"Command line · npm run"_qs;
        QTest::newRow("mcp without app") << AgentKind::mcp << runsOn(none, none, none)
                                         << u"External app"_qs << u"External app"_qs
                                         << u"External app · External app"_qs;
        // Only the app counts for this kind; the model and the detail given here must not show.
        QTest::newRow("mcp with app") << AgentKind::mcp << runsOn(none, u"m"_qs, none, u"Notes"_qs, u"d"_qs)
                                      << u"Notes"_qs << u"Notes"_qs << u"External app · Notes"_qs;
    }
    void runsOnTexts()
    {
        QFETCH(AgentKind, kind);
        QFETCH(RunsOn, on);
        QFETCH(QString, longText);
        QFETCH(QString, shortText);
        QFETCH(QString, kindText);
        Agent agent = agentNamed(QStringLiteral("Ada"), kind);
        agent.runsOn = on;
        QCOMPARE(runsOnText(agent, false), longText);
        QCOMPARE(runsOnText(agent, true), shortText);
        QCOMPARE(kindLine(agent), kindText);
    }

    // The first match wins: a working, asking, waiting or error dot, then a session at least 80%
    // full, then the runs-on text if the flag asks for it, and otherwise no line.
    void statusLine_data()
    {
        QTest::addColumn<DotState>("dot");
        QTest::addColumn<qint64>("used"); // of a window of 100; < 0: no reading
        QTest::addColumn<bool>("runsOnFlag");
        QTest::addColumn<OptText>("line");
        // Fullness and the runs-on flag both apply here, so the row shows that the dot's text
        // comes before either.
        QTest::newRow("working beats a full session") << DotState::working << qint64(90) << true
                                                      << OptText(u"Working…"_qs);
        QTest::newRow("asking") << DotState::asking << qint64(-1) << false << OptText(u"Waiting for decision"_qs);
        QTest::newRow("waiting") << DotState::waiting << qint64(-1) << false << OptText(u"Message waiting"_qs);
        QTest::newRow("error") << DotState::error << qint64(-1) << false << OptText(u"Last reply failed"_qs);
        QTest::newRow("idle, full") << DotState::idle << qint64(80) << false << OptText(u"Session 80% full"_qs);
        QTest::newRow("unread, full") << DotState::unread << qint64(95) << true
                                      << OptText(u"Session 95% full"_qs);
        // One percent below the limit the runs-on text takes over, in its short form without
        // harness or provider.
        QTest::newRow("idle, not full, runs-on") << DotState::idle << qint64(79) << true
                                                 << OptText(u"Opus · High"_qs);
        QTest::newRow("unread, no reading, runs-on") << DotState::unread << qint64(-1) << true
                                                     << OptText(u"Opus · High"_qs);
        // The result is an absent value, not an empty string.
        QTest::newRow("idle, not full, no runs-on") << DotState::idle << qint64(79) << false << OptText();
    }
    void statusLine()
    {
        QFETCH(DotState, dot);
        QFETCH(qint64, used);
        QFETCH(bool, runsOnFlag);
        QFETCH(OptText, line);
        Agent agent = used < 0 ? agentNamed(QStringLiteral("Ada")) : withReading(used, 100);
        // Set in every row, so a line without the runs-on text comes from the flag or the order of
        // choice, not from missing data.
        agent.runsOn = runsOn(u"Claude Code"_qs, u"Anthropic · Opus"_qs, u"high"_qs);
        // Qualified because the slot's own name hides the free function here.
        QCOMPARE(ostrel::statusLine(agent, dot, runsOnFlag), line);
    }

    // The lead mark comes first, followed by the dot's text or, failing that, the runs-on text.
    // The long form is used here, unlike in statusLine, and an idle agent with neither mark nor
    // flag gives an empty string.
    void paletteStatus_data()
    {
        QTest::addColumn<DotState>("dot");
        QTest::addColumn<bool>("lead");
        QTest::addColumn<bool>("runsOnFlag");
        QTest::addColumn<QString>("text");
        QTest::newRow("idle lead") << DotState::idle << true << false << u"Lead"_qs;
        QTest::newRow("idle") << DotState::idle << false << false << QString();
        QTest::newRow("asking lead") << DotState::asking << true << false << u"Lead · Waiting for decision"_qs;
        // The flag is on, yet the asking text takes the place of the runs-on text instead of being
        // joined to it.
        QTest::newRow("asking lead, runs-on") << DotState::asking << true << true
                                              << u"Lead · Waiting for decision"_qs;
        QTest::newRow("unread, runs-on") << DotState::unread << false << true
                                         << u"Claude Code · Anthropic · Opus · High"_qs;
        QTest::newRow("idle lead, runs-on") << DotState::idle << true << true
                                            << u"Lead · Claude Code · Anthropic · Opus · High"_qs;
    }
    void paletteStatus()
    {
        QFETCH(DotState, dot);
        QFETCH(bool, lead);
        QFETCH(bool, runsOnFlag);
        QFETCH(QString, text);
        // A full session does not show in the palette's line.
        Agent agent = withReading(99, 100);
        agent.runsOn = runsOn(u"Claude Code"_qs, u"Anthropic · Opus"_qs, u"high"_qs);
        QCOMPARE(paletteStatusText(agent, dot, lead, runsOnFlag), text);
    }

    // An unread message changes only the idle state; the working, waiting and error rows keep
    // their own dot despite it.
    void dotStateFromAgent_data()
    {
        QTest::addColumn<AgentState>("state");
        QTest::addColumn<bool>("hasUnread");
        QTest::addColumn<DotState>("dot");
        QTest::newRow("idle") << AgentState::idle << false << DotState::idle;
        QTest::newRow("idle with unread") << AgentState::idle << true << DotState::unread;
        QTest::newRow("working with unread") << AgentState::working << true << DotState::working;
        QTest::newRow("asking") << AgentState::asking << false << DotState::asking;
        QTest::newRow("waiting") << AgentState::waiting << true << DotState::waiting;
        QTest::newRow("error") << AgentState::error << true << DotState::error;
    }
    void dotStateFromAgent()
    {
        QFETCH(AgentState, state);
        QFETCH(bool, hasUnread);
        QFETCH(DotState, dot);
        Agent agent = agentNamed(QStringLiteral("Ada"));
        agent.state = state;
        // When the agent has nothing unread the set still holds another id, so merely testing
        // whether the set is empty would fail the "idle" row.
        const QSet<QString> unread = hasUnread ? QSet<QString>{agent.id} : QSet<QString>{u"other"_qs};
        QCOMPARE(dotState(agent, unread), dot);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestAgentStatusTexts)
#include "tst_agent_status_texts.moc"
