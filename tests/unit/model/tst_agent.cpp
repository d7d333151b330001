/*
 * Checks how agents, drafts, check results and runtime updates are read from and written to JSON,
 * and the small rules computed from an agent or its settings. Many of the reading tests start from
 * one valid agent object, change a key, and compare the decoded value or the key path named by the
 * error. Most tests are tables: a slot ending in `_data` fills the rows, and the slot without that
 * ending runs once per row. The tests share only the constant JSON text, so they do not depend on
 * the order in which they run.
 */
#include <QTest>

#include "model/Agent.h"
#include "model/AgentDraft.h"
#include "model/AgentRuntime.h"
#include "model/Message.h"
#include "support/JsonPatch.h"
#include "support/TestHelpers.h"
#include "support/TestMain.h"

using namespace ostrel;
using ostrel::test::jsonValue;
using ostrel::test::patched;

namespace {

// The valid baseline that the agent tests patch, so that a failure can be traced to the one
// changed key. It leaves out `config.tools` and `runsOn.app`, which decodesEveryField expects to
// be absent, and its `unknownKey` means each successful read also shows that extra keys are
// ignored. The name and kind are also expected by draftFromAgentCarriesNoKeys.
const QByteArray fullAgent = R"({
  "id": "a1", "name": "Ada", "kind": "claude-code",
  "config": {"model": "opus", "effort": "xhigh", "shell": true, "look": true, "apiKeySet": true},
  "color": "#ff8800", "busy": false, "steers": true, "sendNow": "text", "state": "working",
  "mcpUrl": "x.example/mcp",
  "runsOn": {"harness": "Claude Code", "model": "Anthropic · Opus", "effort": "xhigh"},
  "context": {"used": 800, "window": 1000, "at": "2025-03-05T14:07:09Z"},
  "createdAt": "2025-03-01T10:00:00Z",
  "unknownKey": [1, 2]
})";

// Fields other than the id and the setting keep their defaults, so in canSendNow nothing but
// `sendNow` differs between agents.
Agent agentWith(std::optional<SendNow> sendNow)
{
    Agent a;
    a.id = QStringLiteral("a1");
    a.sendNow = sendNow;
    return a;
}

// The status is the caller's choice, so the message need not be queued: one row of canSendNow
// passes `waiting`.
Message queuedMessage(MessageRole role, MessageStatus status, int attachmentCount)
{
    Message m;
    m.role = role;
    m.status = status;
    // A count of 2 gives the ids f0 and f1; a count of 0 leaves the list empty, which is the "no
    // files" case.
    for (int i = 0; i < attachmentCount; ++i)
        m.attachments << FileAttachment{QStringLiteral("f%1").arg(i), QStringLiteral("f.png"),
                                        QStringLiteral("image/png"), 3, std::nullopt};
    return m;
}

} // namespace

// Qt Test finds the private slots by name. Renaming a test means renaming its `_data` partner too,
// or the rows no longer reach it.
class TestAgent : public QObject {
    Q_OBJECT
private slots:
    // Compares a selection of fields by value and leaves the rest to the round trip at the end,
    // which can only notice what the agent's equality compares.
    void decodesEveryField()
    {
        auto r = json::read<Agent>(jsonValue(fullAgent));
        // The message may be built even when the check passes, so the error is asked for only when
        // there is one.
        QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().describe()));
        QCOMPARE(r->kind, AgentKind::claudeCode);
        QCOMPARE(r->state, AgentState::working);
        QCOMPARE(r->sendNow, SendNow::text);
        QCOMPARE(r->steers, true);
        QCOMPARE(r->config.model, QStringLiteral("opus"));
        QCOMPARE(r->config.apiKeySet, true);
        // A flag missing from the JSON must stay absent rather than become false, so that "not
        // given" and "switched off" remain distinct.
        QCOMPARE(r->config.tools, std::nullopt);
        QCOMPARE(r->runsOn.model, QStringLiteral("Anthropic · Opus"));
        QCOMPARE(r->runsOn.app, std::nullopt);
        // QVERIFY returns from the slot on failure, so the dereference below is never reached
        // without a context.
        QVERIFY(r->context);
        QCOMPARE(r->context->window, qint64(1000));
        // Written back, it reads as the same agent.
        QCOMPARE(*json::read<Agent>(r->toJson()), *r);
    }

    // Each row replaces or removes one key of the baseline. A dotted key such as `context.at`
    // reaches into a nested object, and the error is expected to name the same dotted path.
    void decoding_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value"); // empty: key removed
        QTest::addColumn<QString>("failedKey"); // empty: decodes

        // Only the unknown key changes, from an array to a number, so its type must not matter
        // either.
        QTest::newRow("as sent") << "unknownKey" << QByteArray("7") << QString();
        QTest::newRow("kind codex") << "kind" << QByteArray(R"("codex")") << QString();
        // Kinds are matched by their JSON spelling, `claude-code`. Neither the C++ enumerator's
        // name nor the shorter `claude` is accepted.
        QTest::newRow("kind by case name") << "kind" << QByteArray(R"("claudeCode")") << "kind";
        QTest::newRow("kind claude") << "kind" << QByteArray(R"("claude")") << "kind";
        // An unknown state fails the whole agent, unlike an unknown `sendNow` word, which is read
        // as `none`.
        QTest::newRow("unknown state") << "state" << QByteArray(R"("sleeping")") << "state";
        // The object itself is required but nothing inside it is: a missing config fails, while
        // `{}` decodes. The same holds for `runsOn` below.
        QTest::newRow("no config") << "config" << QByteArray() << "config";
        QTest::newRow("empty config") << "config" << QByteArray("{}") << QString();
        QTest::newRow("config not an object") << "config" << QByteArray("[]") << "config";
        QTest::newRow("config flag as text") << "config.tools" << QByteArray(R"("yes")") << "config.tools";
        QTest::newRow("no runsOn") << "runsOn" << QByteArray() << "runsOn";
        QTest::newRow("empty runsOn") << "runsOn" << QByteArray("{}") << QString();
        QTest::newRow("no busy") << "busy" << QByteArray() << "busy";
        // Numbers are not converted to booleans, so 1 is refused rather than read as true.
        QTest::newRow("busy as number") << "busy" << QByteArray("1") << "busy";
        // `steers` may be missing, although `busy` may not.
        QTest::newRow("no steers") << "steers" << QByteArray() << QString();
        QTest::newRow("no mcpUrl") << "mcpUrl" << QByteArray() << QString();
        QTest::newRow("no color") << "color" << QByteArray() << "color";
        QTest::newRow("no createdAt") << "createdAt" << QByteArray() << "createdAt";
        // The tolerance for `sendNow` covers unknown words only; a value that is neither text nor
        // null is still an error.
        QTest::newRow("sendNow number") << "sendNow" << QByteArray("1") << "sendNow";
        QTest::newRow("sendNow object") << "sendNow" << QByteArray("{}") << "sendNow";
        QTest::newRow("no context") << "context" << QByteArray() << QString();
        // A null context counts as no context, the same as a removed key.
        QTest::newRow("context null") << "context" << QByteArray("null") << QString();
        // Within a context the window is optional but `at` is required, so a reading can exist
        // without a known limit.
        QTest::newRow("context without window") << "context.window" << QByteArray() << QString();
        QTest::newRow("context without at") << "context.at" << QByteArray() << "context.at";
        // Token counts must be whole: 3.5 is refused, not cut down to 3.
        QTest::newRow("context used fraction") << "context.used" << QByteArray("3.5") << "context.used";
    }
    void decoding()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QFETCH(QString, failedKey);
        auto r = json::read<Agent>(patched(jsonValue(fullAgent).toObject(), key, value));
        if (failedKey.isEmpty()) {
            QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().describe()));
        } else {
            // Success has to be ruled out before the error is read. Only the key is compared, so
            // the wording of error messages can change freely.
            QVERIFY(!r.ok());
            QCOMPARE(r.error().key, failedKey);
        }
    }

    // The decoding rows show only that `{}` is accepted. This adds that the result equals a
    // default-constructed value, so reading fills in no defaults of its own.
    void emptyConfigAndRunsOnLeaveEverythingAbsent()
    {
        auto object = patched(jsonValue(fullAgent).toObject(), "config", "{}");
        // Patches the result of the first patch, so both objects are empty in the JSON that is
        // read.
        object = patched(object, "runsOn", "{}");
        auto r = json::read<Agent>(object);
        QVERIFY(r.ok());
        QCOMPARE(r->config, AgentConfig{});
        QCOMPARE(r->runsOn, RunsOn{});
    }

    // There are three outcomes: a known word gives its value, any other text tried here gives
    // `none`, and null or a missing key gives no value at all. So "later" reads as `none`, while
    // null leaves the optional empty.
    void sendNowIsReadTolerantly_data()
    {
        QTest::addColumn<QByteArray>("value"); // empty: key removed
        QTest::addColumn<std::optional<SendNow>>("expected");
        QTest::newRow("all") << QByteArray(R"("all")") << std::optional(SendNow::all);
        QTest::newRow("text") << QByteArray(R"("text")") << std::optional(SendNow::text);
        QTest::newRow("none") << QByteArray(R"("none")") << std::optional(SendNow::none);
        QTest::newRow("later") << QByteArray(R"("later")") << std::optional(SendNow::none);
        // Matching is case-sensitive, so "All" falls back to `none` and does not become `all`.
        QTest::newRow("capitalised") << QByteArray(R"("All")") << std::optional(SendNow::none);
        QTest::newRow("empty text") << QByteArray(R"("")") << std::optional(SendNow::none);
        QTest::newRow("null") << QByteArray("null") << std::optional<SendNow>();
        QTest::newRow("missing") << QByteArray() << std::optional<SendNow>();
    }
    void sendNowIsReadTolerantly()
    {
        QFETCH(QByteArray, value);
        QFETCH(std::optional<SendNow>, expected);
        auto r = json::read<Agent>(patched(jsonValue(fullAgent).toObject(), "sendNow", value));
        QVERIFY(r.ok());
        QCOMPARE(r->sendNow, expected);
    }

    // The three answers are separate: `openai` lists models without having a runtime, and
    // `command` has a runtime without listing models. A new kind is not covered until it gets a
    // row here.
    void capabilities_data()
    {
        QTest::addColumn<AgentKind>("kind");
        QTest::addColumn<bool>("models");
        QTest::addColumn<bool>("runtime");
        QTest::addColumn<bool>("coding");
        QTest::newRow("claude-code") << AgentKind::claudeCode << true << true << true;
        QTest::newRow("codex") << AgentKind::codex << true << true << true;
        QTest::newRow("openai") << AgentKind::openai << true << false << false;
        QTest::newRow("command") << AgentKind::command << false << true << false;
        QTest::newRow("acp") << AgentKind::acp << true << true << true;
        QTest::newRow("mcp") << AgentKind::mcp << false << false << false;
    }
    void capabilities()
    {
        QFETCH(AgentKind, kind);
        QFETCH(bool, models);
        QFETCH(bool, runtime);
        QFETCH(bool, coding);
        QCOMPARE(listsModels(kind), models);
        QCOMPARE(hasRuntime(kind), runtime);
        QCOMPARE(isCodingAgent(kind), coding);
    }

    // `look` is the gate and `lookHealth` only widens it. Health alone gives `off`, and with
    // `look` true an absent `lookHealth` counts the same as false, giving `workspace`.
    void lookAccessFromConfig_data()
    {
        QTest::addColumn<std::optional<bool>>("look");
        QTest::addColumn<std::optional<bool>>("lookHealth");
        QTest::addColumn<LookAccess>("expected");
        const std::optional<bool> absent;
        QTest::newRow("look and health") << std::optional(true) << std::optional(true) << LookAccess::health;
        QTest::newRow("look only") << std::optional(true) << absent << LookAccess::workspace;
        QTest::newRow("look, health false") << std::optional(true) << std::optional(false) << LookAccess::workspace;
        QTest::newRow("health only") << absent << std::optional(true) << LookAccess::off;
        QTest::newRow("look false") << std::optional(false) << std::optional(true) << LookAccess::off;
        QTest::newRow("nothing") << absent << absent << LookAccess::off;
    }
    void lookAccessFromConfig()
    {
        QFETCH(std::optional<bool>, look);
        QFETCH(std::optional<bool>, lookHealth);
        QFETCH(LookAccess, expected);
        AgentConfig c;
        c.look = look;
        c.lookHealth = lookHealth;
        QCOMPARE(c.lookAccess(), expected);
        // The rows cover health, workspace and off, so each of these is also checked to be written
        // as its enum text.
        QCOMPARE(json::write(expected).toString(), json::enumText(expected));
    }

    // Sending now needs a user message, the queued status and a setting that allows the
    // attachments. The waiting and agent rows use `all` with no files, so their refusal can only
    // come from the status or the role.
    void canSendNow_data()
    {
        QTest::addColumn<std::optional<SendNow>>("setting");
        QTest::addColumn<MessageRole>("role");
        QTest::addColumn<MessageStatus>("status");
        QTest::addColumn<int>("attachments");
        QTest::addColumn<bool>("expected");
        const auto text = std::optional(SendNow::text);
        const auto all = std::optional(SendNow::all);
        QTest::newRow("text, no files") << text << MessageRole::user << MessageStatus::queued << 0 << true;
        QTest::newRow("text, one file") << text << MessageRole::user << MessageStatus::queued << 1 << false;
        QTest::newRow("all, one file") << all << MessageRole::user << MessageStatus::queued << 1 << true;
        QTest::newRow("none") << std::optional(SendNow::none) << MessageRole::user << MessageStatus::queued << 0
                              << false;
        // An absent setting refuses just as `none` does, although reading keeps the two apart.
        QTest::newRow("no setting") << std::optional<SendNow>() << MessageRole::user << MessageStatus::queued << 0
                                    << false;
        QTest::newRow("waiting message") << all << MessageRole::user << MessageStatus::waiting << 0 << false;
        QTest::newRow("agent message") << all << MessageRole::agent << MessageStatus::queued << 0 << false;
    }
    void canSendNow()
    {
        QFETCH(std::optional<SendNow>, setting);
        QFETCH(MessageRole, role);
        QFETCH(MessageStatus, status);
        QFETCH(int, attachments);
        QFETCH(bool, expected);
        // The qualifier is needed because the slot of the same name hides the free function inside
        // the class.
        QCOMPARE(ostrel::canSendNow(queuedMessage(role, status, attachments), agentWith(setting)), expected);
    }

    void draftConfigWritesOnlyPresentKeys()
    {
        AgentDraft::Config c;
        c.model = QStringLiteral("gpt");
        // False is still a present value and must be written; only an unset optional is left out.
        c.tools = false;
        // The extra parentheses keep the preprocessor from splitting the braced list at its
        // commas.
        QCOMPARE(c.toJson(), (QJsonObject{{"model", "gpt"}, {"tools", false}}));

        AgentDraft::Config withEmptyKey;
        // Presence is decided by the optional, not by the string: a null QString inside it is
        // written as an empty text.
        withEmptyKey.apiKey = QString();
        QCOMPARE(withEmptyKey.toJson(), (QJsonObject{{"apiKey", ""}}));

        AgentDraft draft{QStringLiteral("Ada"), AgentKind::claudeCode, c};
        QCOMPARE(draft.toJson(),
                 (QJsonObject{{"name", "Ada"}, {"kind", "claude-code"}, {"config", c.toJson()}}));
    }

    // The patched config fills the settings, yet only nine reach the draft: `look`, `lookHealth`
    // and the two key flags are dropped. The flags say merely that a key is set, so both key
    // fields must be absent.
    void draftFromAgentCarriesNoKeys()
    {
        auto agent = *json::read<Agent>(patched(jsonValue(fullAgent).toObject(), "config",
                                                R"({"model":"m","modelLabel":"M","effort":"low",
                                                    "baseUrl":"b.example","tools":true,"command":"run",
                                                    "shell":false,"webhookUrl":"w.example","health":true,
                                                    "look":true,"lookHealth":true,
                                                    "apiKeySet":true,"webhookKeySet":true})"));
        const AgentDraft draft = AgentDraft::Config::makeFromConfig(agent);
        QCOMPARE(draft.name, QStringLiteral("Ada"));
        QCOMPARE(draft.kind, AgentKind::claudeCode);
        QCOMPARE(draft.config.apiKey, std::nullopt);
        QCOMPARE(draft.config.webhookKey, std::nullopt);
        QCOMPARE(draft.config.toJson(), (QJsonObject{{"model", "m"}, {"modelLabel", "M"}, {"effort", "low"},
                                                     {"baseUrl", "b.example"}, {"tools", true},
                                                     {"command", "run"}, {"shell", false},
                                                     {"webhookUrl", "w.example"}, {"health", true}}));
        // Two drafts of the same agent must be equal, so that a difference points to an edit.
        QCOMPARE(AgentDraft::Config::makeFromConfig(agent), draft);

        AgentDraft edited = draft;
        // Entering a key has to count as a change even though the other fields still match.
        edited.config.apiKey = QStringLiteral("sk-1");
        QVERIFY(edited != draft);
    }

    // Errors inside a list carry a zero-based index: when the second model lacks its label, the
    // path is `models[1].label`.
    void checkResult_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("failedKey"); // empty: decodes
        QTest::newRow("empty models") << QByteArray(R"({"ok":true,"detail":"fine","models":[]})") << QString();
        // The `ok` in the text is plain data. It is false here, yet reading must succeed. Absent
        // efforts and a null description are accepted too.
        QTest::newRow("models") << QByteArray(R"({"ok":false,"detail":"d","models":[
            {"id":"a","label":"A","efforts":["low","high"]},{"id":"b","label":"B","description":null}]})")
                                << QString();
        QTest::newRow("model without label")
            << QByteArray(R"({"ok":true,"detail":"d","models":[{"id":"a","label":"A"},{"id":"b"}]})")
            << "models[1].label";
        QTest::newRow("effort not text")
            << QByteArray(R"({"ok":true,"detail":"d","models":[{"id":"a","label":"A","efforts":[1]}]})")
            << "models[0].efforts[0]";
        // An empty list of models decodes, but leaving the list out does not.
        QTest::newRow("no models") << QByteArray(R"({"ok":true,"detail":"d"})") << "models";
        QTest::newRow("no detail") << QByteArray(R"({"ok":true,"models":[]})") << "detail";
    }
    void checkResult()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, failedKey);
        auto r = json::read<CheckResult>(jsonValue(text));
        if (failedKey.isEmpty()) {
            QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().describe()));
        } else {
            QVERIFY(!r.ok());
            QCOMPARE(r.error().key, failedKey);
        }
    }

    // The runtime may be missing as a whole, but once it is there `available` and `checkedAt` are
    // required. Likewise an empty `output` is fine and a missing one is not.
    void runtimeUpdate_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("failedKey"); // empty: decodes
        QTest::newRow("no runtime") << QByteArray(R"({"ok":true,"output":"done"})") << QString();
        QTest::newRow("runtime") << QByteArray(R"({"ok":true,"output":"","runtime":{"name":"Codex",
            "program":"codex","installed":"1.2","available":false,"checkedAt":"2025-03-05T14:07:09Z"}})")
                                 << QString();
        QTest::newRow("runtime without available") << QByteArray(R"({"ok":true,"output":"","runtime":{
            "name":"Codex","program":"codex","checkedAt":"2025-03-05T14:07:09Z"}})")
                                                   << "runtime.available";
        QTest::newRow("runtime without checkedAt") << QByteArray(R"({"ok":true,"output":"","runtime":{
            "name":"Codex","program":"codex","available":true}})")
                                                   << "runtime.checkedAt";
        QTest::newRow("no output") << QByteArray(R"({"ok":true})") << "output";
    }
    void runtimeUpdate()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, failedKey);
        auto r = json::read<RuntimeUpdate>(jsonValue(text));
        if (failedKey.isEmpty()) {
            QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().describe()));
        } else {
            QVERIFY(!r.ok());
            QCOMPARE(r.error().key, failedKey);
        }
    }
};

// The moc include below must stay after the class, because the generated code needs its full
// definition.
OSTREL_TEST_GUILESS_MAIN(TestAgent)
#include "tst_agent.moc"
