// What every endpoint function of OstrelClient puts on the wire: method,
// target (path and query) and body, read back from the fake server's log.

#include <functional>

#include <QTest>

#include "api/OstrelClient.h"
#include "support/Await.h"
#include "support/FakeServer.h"
#include "support/TestHelpers.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

using Call = std::function<QCoro::Task<bool>(const OstrelClient&)>;
using IdCall = std::function<QCoro::Task<bool>(const OstrelClient&, QString)>;

template <class T>
QCoro::Task<bool> finished(ApiTask<T> task)
{
    auto result = co_await std::move(task);
    co_return result.ok();
}

struct Expected {
    const char* name;
    Call call;
    QByteArray method;
    QByteArray target;
    QByteArray body;                             // empty: no body at all
    QByteArray contentType = "application/json"; // with a body
};

AgentDraft draft(AgentKind kind)
{
    AgentDraft d;
    d.name = QStringLiteral("Ada");
    d.kind = kind;
    d.config.model = QStringLiteral("gpt-5");
    d.config.tools = true;
    return d;
}

Quote quoteOf(bool excerpt)
{
    Quote q;
    q.id = QStringLiteral("m0");
    q.role = MessageRole::agent;
    q.text = QStringLiteral("the part");
    q.excerpt = excerpt;
    return q;
}

PromptAnswers someAnswers()
{
    PromptAnswer answer;
    answer.options = {QStringLiteral("o1")};
    answer.text = QStringLiteral("because");
    return {{QStringLiteral("q1"), answer}};
}

const QList<Expected>& expectations()
{
    using C = const OstrelClient&;
    static const QList<Expected> rows = {
        // Chats and messages
        {"fetchState", [](C c) { return finished(c.fetchState()); }, "GET", "/api/state", ""},
        {"fetchMessages newest", [](C c) { return finished(c.fetchMessages("a1", {}, {})); }, "GET",
         "/api/agents/a1/messages", ""},
        {"fetchMessages since wins over before", [](C c) { return finished(c.fetchMessages("a1", 10, 40)); }, "GET",
         "/api/agents/a1/messages?since=40", ""},
        {"fetchMessages before", [](C c) { return finished(c.fetchMessages("a1", 10, {})); }, "GET",
         "/api/agents/a1/messages?before=10", ""},
        {"fetchMessages since 0", [](C c) { return finished(c.fetchMessages("a1", {}, 0)); }, "GET",
         "/api/agents/a1/messages?since=0", ""},
        {"searchMessages plus and space", [](C c) { return finished(c.searchMessages("a1", "a+b c")); }, "GET",
         "/api/agents/a1/search?q=a%2Bb%20c", ""},
        {"searchMessages separators", [](C c) { return finished(c.searchMessages("a1", "x&y=z#w%")); }, "GET",
         "/api/agents/a1/search?q=x%26y%3Dz%23w%25", ""},
        {"searchMessages query characters kept", [](C c) { return finished(c.searchMessages("a1", "!$'()*,;:@/?")); },
         "GET", "/api/agents/a1/search?q=!$'()*,;:@/?", ""},
        {"searchMessages empty", [](C c) { return finished(c.searchMessages("a1", "")); }, "GET",
         "/api/agents/a1/search?q=", ""},
        {"startNewSession", [](C c) { return finished(c.startNewSession("a1", true)); }, "POST",
         "/api/agents/a1/session", R"({"notes":true})"},
        {"cancelMessage", [](C c) { return finished(c.cancelMessage("m1", true)); }, "POST",
         "/api/messages/m1/cancel", R"({"edit":true})"},
        {"sendMessageNow", [](C c) { return finished(c.sendMessageNow("m1")); }, "POST", "/api/messages/m1/send-now",
         "{}"},
        {"resendMessage", [](C c) { return finished(c.resendMessage("m1")); }, "POST", "/api/messages/m1/resend",
         "{}"},
        {"retryMessage", [](C c) { return finished(c.retryMessage("m1")); }, "POST", "/api/messages/m1/retry", "{}"},
        {"answerPrompt", [](C c) { return finished(c.answerPrompt("m1", "p1", someAnswers())); }, "POST",
         "/api/messages/m1/prompts/p1", R"({"answers":{"q1":{"options":["o1"],"text":"because"}}})"},
        {"answerPrompt with no answers still answers",
         [](C c) { return finished(c.answerPrompt("m1", "p1", PromptAnswers{})); }, "POST",
         "/api/messages/m1/prompts/p1", R"({"answers":{}})"},
        {"answerPrompt dismiss", [](C c) { return finished(c.answerPrompt("m1", "p1", std::nullopt)); }, "POST",
         "/api/messages/m1/prompts/p1", R"({"dismiss":true})"},
        {"clearChat", [](C c) { return finished(c.clearChat("a1")); }, "POST", "/api/agents/a1/clear", "{}"},
        {"deleteAttachment", [](C c) { return finished(c.deleteAttachment("f1")); }, "DELETE", "/api/attachments/f1",
         ""},
        {"sendMessage plain", [](C c) { return finished(c.sendMessage("a1", "hi", {}, false, std::nullopt)); },
         "POST", "/api/agents/a1/messages", R"({"text":"hi","attachments":[],"queue":false})"},
        {"sendMessage bullets, attachments, excerpt",
         [](C c) {
             return finished(c.sendMessage("a1", "• one\n \t• two\nthree • four\r• five", {"f2", "f3"}, true,
                                           quoteOf(true)));
         },
         "POST", "/api/agents/a1/messages",
         R"({"text":"- one\n \t- two\nthree • four\r- five","attachments":["f2","f3"],"queue":true,)"
         R"("quote":{"id":"m0","text":"the part"}})"},
        {"sendMessage whole-message quote",
         [](C c) { return finished(c.sendMessage("a1", "ok", {}, false, quoteOf(false))); }, "POST", "/api/agents/a1/messages", R"({"text":"ok","attachments":[],"queue":false,"quote":{"id":"m0"}})"},
        {"stopAgent", [](C c) { return finished(c.stopAgent("a1")); }, "POST", "/api/agents/a1/stop", "{}"},

        // Agents
        {"createAgent", [](C c) { return finished(c.createAgent(draft(AgentKind::codex))); }, "POST", "/api/agents",
         R"({"name":"Ada","kind":"codex","config":{"model":"gpt-5","tools":true}})"},
        {"updateAgent sends no kind", [](C c) { return finished(c.updateAgent("a1", draft(AgentKind::openai))); },
         "PATCH", "/api/agents/a1", R"({"name":"Ada","config":{"model":"gpt-5","tools":true}})"},
        {"setLookAccess", [](C c) { return finished(c.setLookAccess("a1", LookAccess::health)); }, "PUT",
         "/api/agents/a1/look", R"({"access":"health"})"},
        {"deleteAgent", [](C c) { return finished(c.deleteAgent("a1")); }, "DELETE", "/api/agents/a1", ""},
        {"fetchModels", [](C c) { return finished(c.fetchModels("a1")); }, "GET", "/api/agents/a1/models", ""},
        {"fetchRuntime", [](C c) { return finished(c.fetchRuntime("a1", false)); }, "GET", "/api/agents/a1/runtime",
         ""},
        {"fetchRuntime refresh", [](C c) { return finished(c.fetchRuntime("a1", true)); }, "GET",
         "/api/agents/a1/runtime?refresh=1", ""},
        {"updateRuntime", [](C c) { return finished(c.updateRuntime("a1")); }, "POST",
         "/api/agents/a1/runtime/update", "{}"},
        {"orderAgents", [](C c) { return finished(c.orderAgents({"b", "a"})); }, "POST", "/api/agents/order",
         R"({"ids":["b","a"]})"},
        {"orderAgents empty", [](C c) { return finished(c.orderAgents({})); }, "POST", "/api/agents/order",
         R"({"ids":[]})"},
        {"setLeadAgent", [](C c) { return finished(c.setLeadAgent("a/1")); }, "POST", "/api/lead",
         R"({"agentId":"a/1"})"},

        // Server settings
        {"setTheme custom", [](C c) { return finished(c.setTheme(ThemeName::custom)); }, "PATCH", "/api/settings",
         R"({"theme":"custom"})"},
        {"setTheme mono", [](C c) { return finished(c.setTheme(ThemeName::mono)); }, "PATCH", "/api/settings",
         R"({"theme":"mono"})"},
        {"setAppearance", [](C c) { return finished(c.setAppearance(Appearance::dark)); }, "PATCH", "/api/settings",
         R"({"appearance":"dark"})"},
        {"setUIFont", [](C c) { return finished(c.setUIFont(UIFontChoice::monospaced)); }, "PATCH", "/api/settings",
         R"({"uiFont":"monospaced"})"},
        {"setWrapCode", [](C c) { return finished(c.setWrapCode(false)); }, "PATCH", "/api/settings",
         R"({"wrapCode":false})"},
        {"setShowRunsOn", [](C c) { return finished(c.setShowRunsOn(true)); }, "PATCH", "/api/settings",
         R"({"showRunsOn":true})"},
        {"setCursorUsage", [](C c) { return finished(c.setCursorUsage(true)); }, "PATCH", "/api/settings",
         R"({"cursorUsage":true})"},
        {"setWorkspaceUpdates", [](C c) { return finished(c.setWorkspaceUpdates(WorkspaceUpdates::automatic)); },
         "PATCH", "/api/settings", R"({"workspaceUpdates":"auto"})"},
        {"setFontSizes", [](C c) { return finished(c.setFontSizes(FontSizes{110, 90})); }, "PATCH", "/api/settings",
         R"({"fontSizes":{"agents":110,"chat":90}})"},
        {"setUpdateChannel", [](C c) { return finished(c.setUpdateChannel(UpdateChannel::beta)); }, "PATCH",
         "/api/settings", R"({"updateChannel":"beta"})"},
        {"setCustomTheme without tint",
         [](C c) { return finished(c.setCustomTheme(CustomTheme{ThemeName::ocean, QStringLiteral("#112233"), {}})); },
         "PATCH", "/api/settings", R"({"customTheme":{"base":"ocean","accent":"#112233","tint":null}})"},
        {"setPaneEffects one pane",
         [](C c) { return finished(c.setPaneEffects(BackgroundPane::workspace, PaneEffects{82, 12, false, {}})); },
         "PATCH", "/api/settings", R"({"panes":{"workspace":{"opacity":82,"blur":12,"glass":false,"tint":null}}})"},
        {"setBackground none", [](C c) { return finished(c.setBackground(std::nullopt)); }, "DELETE",
         "/api/settings/background", ""},
        {"setBackground image", [](C c) { return finished(c.setBackground(QByteArray("\x89PNG\r\n", 6))); }, "PUT",
         "/api/settings/background", QByteArray("\x89PNG\r\n", 6), "image/*"},
        {"setShortcuts",
         [](C c) {
             return finished(c.setShortcuts({{QStringLiteral("palette"), QStringLiteral("⌘K")},
                                             {QStringLiteral("find"), std::nullopt}}));
         },
         "PATCH", "/api/settings", R"({"shortcuts":{"palette":"⌘K","find":null}})"},

        // Storage, secrets, usage, Health, push, network, presence, updates
        {"fetchStorage", [](C c) { return finished(c.fetchStorage(30)); }, "GET", "/api/storage?days=30", ""},
        {"pruneStorage", [](C c) { return finished(c.pruneStorage(7)); }, "POST", "/api/storage/prune",
         R"({"days":7})"},
        {"fetchSecrets", [](C c) { return finished(c.fetchSecrets()); }, "GET", "/api/secrets", ""},
        {"saveSecret without description",
         [](C c) { return finished(c.saveSecret("API key/2", "s3cret", std::nullopt)); }, "PUT",
         "/api/secrets/API%20key%2F2", R"({"value":"s3cret"})"},
        {"saveSecret with description", [](C c) { return finished(c.saveSecret("k", "v", QStringLiteral("d"))); },
         "PUT", "/api/secrets/k", R"({"value":"v","description":"d"})"},
        {"deleteSecret", [](C c) { return finished(c.deleteSecret("k")); }, "DELETE", "/api/secrets/k", ""},
        {"fetchUsage", [](C c) { return finished(c.fetchUsage(false)); }, "GET", "/api/usage?open=1", ""},
        {"fetchUsage refresh", [](C c) { return finished(c.fetchUsage(true)); }, "GET", "/api/usage?refresh=1", ""},
        {"fetchHealth", [](C c) { return finished(c.fetchHealth()); }, "GET", "/api/health", ""},
        {"deleteHealthData", [](C c) { return finished(c.deleteHealthData()); }, "DELETE", "/api/health", ""},
        {"fetchPush", [](C c) { return finished(c.fetchPush()); }, "GET", "/api/push", ""},
        {"setPushPreviews", [](C c) { return finished(c.setPushPreviews(false)); }, "PATCH", "/api/push",
         R"({"previews":false})"},
        {"setPushKey", [](C c) { return finished(c.setPushKey("K1", "T1", "-----BEGIN PRIVATE KEY-----")); }, "PUT",
         "/api/push/key", R"({"keyId":"K1","teamId":"T1","key":"-----BEGIN PRIVATE KEY-----"})"},
        {"removePushKey", [](C c) { return finished(c.removePushKey()); }, "DELETE", "/api/push/key", ""},
        {"removePushDevice", [](C c) { return finished(c.removePushDevice("mac 1")); }, "DELETE",
         "/api/push/devices/mac%201", ""},
        {"sendTestPush", [](C c) { return finished(c.sendTestPush()); }, "POST", "/api/push/test", "{}"},
        {"fetchNetwork", [](C c) { return finished(c.fetchNetwork()); }, "GET", "/api/network", ""},
        {"setNetwork none", [](C c) { return finished(c.setNetwork(std::nullopt, std::nullopt)); }, "PUT",
         "/api/network", R"({"publicUrl":null,"workspacePublicUrl":null})"},
        {"setNetwork public only",
         [](C c) { return finished(c.setNetwork(QStringLiteral("https://mac.example"), std::nullopt)); }, "PUT",
         "/api/network", R"({"publicUrl":"https://mac.example","workspacePublicUrl":null})"},
        {"reportPresence", [](C c) { return finished(c.reportPresence()); }, "POST", "/api/presence", "{}"},
        {"checkServerUpdate", [](C c) { return finished(c.checkServerUpdate()); }, "POST", "/api/updates/check",
         "{}"},

        // Workspace and files
        {"fetchWorkspaceHistory", [](C c) { return finished(c.fetchWorkspaceHistory()); }, "GET",
         "/api/workspace/history", ""},
        {"fetchWorkspaceVersion", [](C c) { return finished(c.fetchWorkspaceVersion("abc123")); }, "GET",
         "/api/workspace/versions/abc123", ""},
        {"restoreWorkspace", [](C c) { return finished(c.restoreWorkspace("abc123")); }, "POST",
         "/api/workspace/restore", R"({"hash":"abc123"})"},
        {"fetchWorkspaceLogs", [](C c) { return finished(c.fetchWorkspaceLogs()); }, "GET", "/api/workspace/logs",
         ""},
        {"checkFiles", [](C c) { return finished(c.checkFiles({"docs/a.md", "../src"})); }, "POST",
         "/api/files/check", R"({"paths":["docs/a.md","../src"]})"},
        {"checkFiles empty", [](C c) { return finished(c.checkFiles({})); }, "POST", "/api/files/check",
         R"({"paths":[]})"},
        {"fetchPreviewableFiles", [](C c) { return finished(c.fetchPreviewableFiles("m1", {"a.png"})); }, "POST",
         "/api/files/previewable", R"({"message":"m1","paths":["a.png"]})"},
        {"openFile open", [](C c) { return finished(c.openFile(RelativeFilesAction::open, "docs/a.md")); }, "POST",
         "/api/files/open", R"({"path":"docs/a.md"})"},
        {"openFile reveal", [](C c) { return finished(c.openFile(RelativeFilesAction::reveal, "docs/a.md")); },
         "POST", "/api/files/reveal", R"({"path":"docs/a.md"})"},
        {"sendLookPicture",
         [](C c) { return finished(c.sendLookPicture("l1", "PNGDATA", LookAppearance::light)); }, "POST",
         "/api/workspace/looks/l1", R"({"png":"UE5HREFUQQ==","appearance":"light"})"},
        {"sendLookFailure", [](C c) { return finished(c.sendLookFailure("l1", "It timed out.")); }, "POST",
         "/api/workspace/looks/l1", R"({"error":"It timed out."})"},
    };
    return rows;
}

// Every endpoint that puts an id into its path, and where the id lands.
struct IdPlace {
    const char* name;
    IdCall call;
    QString target; // "%1" stands for the encoded id
};

const QList<IdPlace>& idPlaces()
{
    using C = const OstrelClient&;
    static const QList<IdPlace> rows = {
        {"fetchMessages", [](C c, QString id) { return finished(c.fetchMessages(id, {}, 5)); },
         "/api/agents/%1/messages?since=5"},
        {"searchMessages", [](C c, QString id) { return finished(c.searchMessages(id, "x")); },
         "/api/agents/%1/search?q=x"},
        {"startNewSession", [](C c, QString id) { return finished(c.startNewSession(id, false)); },
         "/api/agents/%1/session"},
        {"cancelMessage", [](C c, QString id) { return finished(c.cancelMessage(id, false)); },
         "/api/messages/%1/cancel"},
        {"sendMessageNow", [](C c, QString id) { return finished(c.sendMessageNow(id)); },
         "/api/messages/%1/send-now"},
        {"resendMessage", [](C c, QString id) { return finished(c.resendMessage(id)); }, "/api/messages/%1/resend"},
        {"retryMessage", [](C c, QString id) { return finished(c.retryMessage(id)); }, "/api/messages/%1/retry"},
        {"answerPrompt message", [](C c, QString id) { return finished(c.answerPrompt(id, "p1", std::nullopt)); },
         "/api/messages/%1/prompts/p1"},
        {"answerPrompt prompt", [](C c, QString id) { return finished(c.answerPrompt("m1", id, std::nullopt)); },
         "/api/messages/m1/prompts/%1"},
        {"clearChat", [](C c, QString id) { return finished(c.clearChat(id)); }, "/api/agents/%1/clear"},
        {"deleteAttachment", [](C c, QString id) { return finished(c.deleteAttachment(id)); }, "/api/attachments/%1"},
        {"sendMessage", [](C c, QString id) { return finished(c.sendMessage(id, "hi", {}, false, std::nullopt)); },
         "/api/agents/%1/messages"},
        {"stopAgent", [](C c, QString id) { return finished(c.stopAgent(id)); }, "/api/agents/%1/stop"},
        {"updateAgent", [](C c, QString id) { return finished(c.updateAgent(id, draft(AgentKind::codex))); },
         "/api/agents/%1"},
        {"setLookAccess", [](C c, QString id) { return finished(c.setLookAccess(id, LookAccess::off)); },
         "/api/agents/%1/look"},
        {"deleteAgent", [](C c, QString id) { return finished(c.deleteAgent(id)); }, "/api/agents/%1"},
        {"fetchModels", [](C c, QString id) { return finished(c.fetchModels(id)); }, "/api/agents/%1/models"},
        {"fetchRuntime", [](C c, QString id) { return finished(c.fetchRuntime(id, true)); },
         "/api/agents/%1/runtime?refresh=1"},
        {"updateRuntime", [](C c, QString id) { return finished(c.updateRuntime(id)); },
         "/api/agents/%1/runtime/update"},
        {"saveSecret", [](C c, QString id) { return finished(c.saveSecret(id, "v", std::nullopt)); },
         "/api/secrets/%1"},
        {"deleteSecret", [](C c, QString id) { return finished(c.deleteSecret(id)); }, "/api/secrets/%1"},
        {"removePushDevice", [](C c, QString id) { return finished(c.removePushDevice(id)); },
         "/api/push/devices/%1"},
        {"fetchWorkspaceVersion", [](C c, QString id) { return finished(c.fetchWorkspaceVersion(id)); },
         "/api/workspace/versions/%1"},
        {"sendLookPicture",
         [](C c, QString id) { return finished(c.sendLookPicture(id, "x", LookAppearance::dark)); },
         "/api/workspace/looks/%1"},
        {"sendLookFailure", [](C c, QString id) { return finished(c.sendLookFailure(id, "no")); },
         "/api/workspace/looks/%1"},
    };
    return rows;
}

} // namespace

class TestEndpoints : public QObject {
    Q_OBJECT
private slots:
    void requests_data()
    {
        QTest::addColumn<int>("row");
        for (qsizetype i = 0; i < expectations().size(); ++i)
            QTest::newRow(expectations().at(i).name) << int(i);
    }

    void requests()
    {
        QFETCH(int, row);
        const Expected& expected = expectations().at(row);
        FakeServer server; // nothing routed: every request is logged and answered with a 404
        OstrelClient client(server.url());

        QVERIFY(awaitTask(expected.call(client)).has_value());

        QCOMPARE(server.requests().size(), 1);
        const RecordedRequest sent = server.requests().first();
        QCOMPARE(sent.method, expected.method);
        QCOMPARE(sent.target, expected.target);
        if (expected.body.isEmpty()) {
            QCOMPARE(sent.body, QByteArray());
            QVERIFY(!sent.hasHeader("Content-Type"));
            return;
        }
        QCOMPARE(sent.header("Content-Type"), expected.contentType);
        if (expected.contentType == "application/json")
            QCOMPARE(jsonValue(sent.body), jsonValue(expected.body));
        else
            QCOMPARE(sent.body, expected.body);
    }

    // An id becomes exactly one path segment, whatever it holds.
    void idsAreOneSegment_data()
    {
        QTest::addColumn<int>("row");
        for (qsizetype i = 0; i < idPlaces().size(); ++i)
            QTest::newRow(idPlaces().at(i).name) << int(i);
    }

    void idsAreOneSegment()
    {
        QFETCH(int, row);
        const IdPlace& place = idPlaces().at(row);
        FakeServer server;
        OstrelClient client(server.url());

        QVERIFY(awaitTask(place.call(client, QStringLiteral("../a b/é?x=1#%"))).has_value());

        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(QString::fromLatin1(server.requests().first().target),
                 place.target.arg(QStringLiteral("..%2Fa%20b%2F%C3%A9%3Fx%3D1%23%25")));
    }

    // "", "." and ".." would name another resource: refused before anything is sent.
    void refusedIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
    }

    void refusedIds()
    {
        QFETCH(QString, id);
        FakeServer server;
        OstrelClient client(server.url());
        for (const IdPlace& place : idPlaces()) {
            auto refused = awaitTask(place.call(client, id));
            QVERIFY2(refused.has_value() && !*refused, place.name);
        }
        QCOMPARE(server.connectionCount(), 0);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestEndpoints)
#include "tst_endpoints.moc"
