// The agent sheet, its runtime section and the usage sheet against a store on
// a fake server: the exact requests of adding (with and without choosing a
// model), saving (look access, settings, lead, in that order), removing and
// updating a runtime; what a failure shows and that it keeps the draft; and
// the usage sheet's loads and its 30-second redraw.

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include "agents/AgentEditorState.h"
#include "agents/AgentPresets.h"
#include "agents/RuntimeSectionState.h"
#include "agents/UsageSheetState.h"
#include "platform/Scheduler.h"
#include "store/AgentListModel.h"
#include "support/ComposerKit.h"
#include "support/FakeScheduler.h"
#include "support/FakeServer.h"
#include "support/StoreKit.h"
#include "support/StoreOpsFakes.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Starts from the shared agentJson record and replaces its kind and config, since insert()
// overwrites a key that is already there. Without a config argument the agent carries an empty
// object, not a missing key.
QJsonObject editorAgent(const QString& id, const QString& name, const QString& kind, QJsonObject config = {})
{
    QJsonObject agent = agentJson(id, name);
    agent.insert(QStringLiteral("kind"), kind);
    agent.insert(QStringLiteral("config"), config);
    return agent;
}

// choosePreset() takes a position, so the tests name a preset by id and look its place up here;
// reordering the presets then breaks no test. An unknown id gives -1, which the callers pass on
// unchecked.
int presetPlace(const QString& id)
{
    const QList<Preset>& presets = agentPresets();
    for (int i = 0; i < presets.size(); ++i) {
        if (presets.at(i).id == id)
            return i;
    }
    return -1;
}

// The requests the editor sent: everything but the store's own reads.
QStringList editorLines(const FakeServer& server)
{
    QStringList out;
    // The reads are matched by prefix, so query variants such as `GET /api/state?x` are dropped
    // too. "/messages" is matched anywhere in the line, whatever the method or body, so a test
    // about sending messages cannot use this list.
    for (const QString& line : requestLines(server)) {
        if (line.startsWith(u"GET /api/state") || line.contains(u"/messages") || line.startsWith(u"GET /api/health") ||
            line.startsWith(u"GET /api/push"))
            continue;
        out.append(line);
    }
    return out;
}

// Serves both as the `check` of an add reply and as the answer to a models request. Its list is
// not empty, which is what takes the add sheet on to the model form; "big" has efforts and "small"
// has none.
const QByteArray kEditorModels = R"({"ok":true,"detail":"Signed in.","models":[)"
                           R"({"id":"big","label":"Big","efforts":["low","high"]},{"id":"small","label":"Small"}]})";

} // namespace

// Each test builds its own fake server and started store with serve(), adds the routes it needs,
// drives a sheet's state object through its setters, then compares the view and the exact request
// lines. Views are often checked right after a call, before the event loop can deliver a reply, to
// catch the busy state; everything that depends on a reply is waited for with QTRY.
class TestAgentEditor : public QObject {
    Q_OBJECT

    // A started store whose server holds these agents, `a1` the lead.
    struct Served {
        // Members are destroyed in reverse order, so the rig and its store go before the server
        // they talk to. `store` is only borrowed from the rig and must not be used after it.
        FakeServer server;
        std::unique_ptr<StoreRig> rig;
        OstrelStore* store = nullptr;
    };

    // `add` gives the store more services; it is told the server's address.
    std::unique_ptr<Served> serve(const QList<QJsonObject>& agents,
                                  const std::function<void(OstrelStore::Services&, const QUrl&)>& add = {})
    {
        // Built on the heap, so the server keeps one address while the whole set is handed back to
        // the test.
        auto served = std::make_unique<Served>();
        QJsonArray list;
        for (const QJsonObject& agent : agents)
            list.append(agent);
        // The lead is fixed to `a1` here, whatever list is passed, so each test's list needs an
        // agent with that id. The `agents` key is then replaced with the test's own records.
        QJsonObject state = stateJson({}, QStringLiteral("a1"));
        state.insert(QStringLiteral("agents"), list);
        // Both routes must stand before start(), which sets off the store's first requests. Routes
        // a test adds later are for requests that the sheets make.
        served->server.route("GET", "/api/events", FakeReply::eventStream());
        served->server.route("GET", "/api/state", FakeReply::json(200, bytes(state)));
        served->rig = std::make_unique<StoreRig>(served->server.url());
        if (add) {
            const QUrl url = served->server.url();
            served->rig->with([&](OstrelStore::Services& services) { add(services, url); });
        }
        // Read only after the hook has run, so the pointer names the store the rig holds in the
        // end, and the added services are in place before start().
        served->store = served->rig->store.get();
        served->store->start();
        // On failure the QTRY macros leave the enclosing function with a plain `return`, which a
        // function returning a pointer cannot contain; the lambda gives them a void function to
        // leave. A timeout is therefore recorded, but serve() still returns and the test goes on.
        // Only the number of agents is waited for, not their contents.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(int(served->store->agents().size()), int(agents.size()), 5000); }();
        return served;
    }

private slots:
    void addWithoutModelsClosesAndSelects()
    {
        auto s = serve({editorAgent("a1", "Ada", "codex")});
        // The check succeeds but lists no models, so there is nothing to choose and one confirm
        // finishes the whole add.
        s->server.route("POST", "/api/agents",
                        FakeReply::json(200, bytes(QJsonObject{
                                                 {"agent", editorAgent("n1", "Grace", "openai")},
                                                 {"check", QJsonObject{{"ok", true}, {"detail", ""}, {"models", QJsonArray{}}}},
                                             })));
        AgentEditorState editor;
        editor.setStore(s->store);
        QCOMPARE(editor.view().title, QString("Add an agent"));
        editor.choosePreset(presetPlace("api"));
        editor.setName("Grace");
        editor.setText("apiKey", "sk-secret");
        QCOMPARE(editor.view().title, QString("Add Grace"));
        // The spy has to exist before confirm(), or a close signal sent early would be missed and
        // the wait below would time out.
        QSignalSpy closed(&editor, &AgentEditorState::closeRequested);
        editor.confirm();
        // No event loop runs between confirm() and these two checks, so the reply cannot have been
        // handled yet and the busy state is still showing.
        QCOMPARE(editor.view().confirmText, QString("Checking…"));
        QVERIFY(!editor.view().confirmEnabled);
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 5000);
        // QJsonObject writes its keys in sorted order, which makes an exact text comparison
        // possible. The test sets neither `baseUrl` nor `tools`, yet both are sent: an empty
        // address and true. The kind is "openai" although the preset's id is "api".
        const QStringList sent{
            R"(POST /api/agents {"config":{"apiKey":"sk-secret","baseUrl":"","tools":true},"kind":"openai","name":"Grace"})"};
        QCOMPARE(editorLines(s->server), sent);
        QCOMPARE(s->store->chats()->selectedID(), std::optional<QString>("n1"));
    }

    void addWithModelsThenDone()
    {
        auto s = serve({editorAgent("a1", "Ada", "codex")});
        // The server's record says only that a key is set and does not repeat the key, so the
        // draft taken on after adding has none to send again.
        const QJsonObject created = editorAgent("n1", "Grace", "openai", QJsonObject{{"baseUrl", "https:" "//x/v1"},
                                                                                   {"tools", true},
                                                                                   {"apiKeySet", true}});
        s->server.route("POST", "/api/agents",
                        FakeReply::json(200, bytes(QJsonObject{{"agent", created},
                                                               {"check", QJsonDocument::fromJson(kEditorModels).object()}})));
        s->server.route("PATCH", "/api/agents/n1", FakeReply::json(200, bytes(created)));
        AgentEditorState editor;
        editor.setStore(s->store);
        editor.choosePreset(presetPlace("api"));
        editor.setName("Grace");
        editor.setText("baseUrl", "https:" "//x/v1");
        editor.setText("apiKey", "sk-secret");
        editor.confirm();
        // The agent exists on the server by now, but the sheet stays open and changes form instead
        // of asking to close.
        QTRY_COMPARE_WITH_TIMEOUT(editor.view().form, int(AgentEditorView::models), 5000);
        QCOMPARE(editor.view().title, QString("Choose a model for Grace"));
        QCOMPARE(editor.view().connectedDetail, QString("Signed in."));
        QCOMPARE(editor.view().pickModelText, QString("Pick the model Grace should use."));
        QVERIFY(!editor.view().confirmEnabled);
        // The new agent is selected as soon as it is added, before a model is picked.
        QCOMPARE(s->store->chats()->selectedID(), std::optional<QString>("n1"));
        // The key typed while adding is not in the draft any more.
        QVERIFY(!editor.facts().draft->config.apiKey);

        // Row 0 is "big", the first entry of kEditorModels; until a row is chosen the confirm
        // button stays off.
        editor.chooseModelRow(0);
        QVERIFY(editor.view().confirmEnabled);
        QSignalSpy closed(&editor, &AgentEditorState::closeRequested);
        editor.confirm();
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 5000);
        const QStringList lines = editorLines(s->server);
        QCOMPARE(lines.size(), 2);
        // The second confirm updates the agent made by the first one. The model's id and label go
        // together, while neither `apiKey` nor `apiKeySet` is sent, so saving the model does not
        // touch the stored key.
        const QString patch = QStringLiteral("PATCH /api/agents/n1 {\"config\":{\"baseUrl\":\"https:") +
                              QStringLiteral("//x/v1\",\"model\":\"big\",\"modelLabel\":\"Big\",\"tools\":true},") +
                              QStringLiteral("\"name\":\"Grace\"}");
        QCOMPARE(lines.at(1), patch);
    }

    void addFailureKeepsTheDraft()
    {
        auto s = serve({editorAgent("a1", "Ada", "codex")});
        s->server.route("POST", "/api/agents", failure(400, "That command was not found."));
        AgentEditorState editor;
        editor.setStore(s->store);
        editor.choosePreset(presetPlace("acp"));
        QVERIFY(!editor.view().confirmEnabled); // an empty command
        // confirm() is called although the button is off: the state object itself must refuse, not
        // just the button.
        editor.confirm();
        // A request that should not happen cannot be waited for, so the test passes the server's
        // barrier before it reads the list; an empty list read at once would prove little.
        QVERIFY(s->server.barrier());
        QCOMPARE(editorLines(s->server), QStringList{});
        editor.setText("command", "goose acp");
        editor.setName("Goose");
        editor.confirm();
        QTRY_COMPARE_WITH_TIMEOUT(editor.view().error, QString("That command was not found."), 5000);
        QVERIFY(!editor.busy());
        QCOMPARE(editor.view().name, QString("Goose"));
        QCOMPARE(editor.view().command, QString("goose acp"));
        QCOMPARE(editor.view().confirmText, QString("Add"));
        // Going back drops the failure along with the form, so an old error does not appear above
        // the presets.
        editor.back();
        QCOMPARE(editor.view().error, QString());
        QCOMPARE(editor.view().form, int(AgentEditorView::presets));
    }

    void saveSendsLookThenSettingsThenLead()
    {
        // Not this computer's own server: the look change is the server's PUT.
        auto s = serve({editorAgent("a1", "Ada", "codex"), editorAgent("a2", "Bo", "claude-code", {{"shell", true}})});
        s->server.route("GET", "/api/agents/a2/models", FakeReply::json(200, kEditorModels));
        s->server.route("PUT", "/api/agents/a2/look", FakeReply::json(200, bytes(editorAgent("a2", "Bo", "claude-code"))));
        s->server.route("PATCH", "/api/agents/a2", FakeReply::json(200, bytes(editorAgent("a2", "Bo", "claude-code"))));
        s->server.route("POST", "/api/lead", FakeReply::json(200, "{}"));
        AgentEditorState editor;
        editor.setStore(s->store);
        editor.setAgentId("a2");
        QCOMPARE(editor.view().title, QString("Bo settings"));
        // Waiting here puts the models request at the head of the recorded list, so the order
        // compared below does not depend on timing.
        QTRY_COMPARE_WITH_TIMEOUT(editor.view().modelState, int(AgentEditorView::readyModels), 5000);
        QVERIFY(editor.view().shell);
        // Two switches make one access value: with workspace and health both on, a single "health"
        // is sent.
        editor.setLookWorkspace(true);
        editor.setLookHealth(true);
        editor.setMakeLead(true);
        editor.setName("Bo 2");
        QSignalSpy closed(&editor, &AgentEditorState::closeRequested);
        editor.confirm();
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 5000);
        // The look change has a request of its own and is absent from the settings body, while the
        // untouched `shell` is sent again with the rest of the config. The lead comes last.
        const QStringList sent{
            "GET /api/agents/a2/models",
            R"(PUT /api/agents/a2/look {"access":"health"})",
            R"(PATCH /api/agents/a2 {"config":{"shell":true},"name":"Bo 2"})",
            R"(POST /api/lead {"agentId":"a2"})",
        };
        QCOMPARE(editorLines(s->server), sent);
    }

    void unchangedSaveOfTheLeadSendsOnlyTheSettings()
    {
        // The stored config has `look` set, but the settings request expected below carries only
        // `command`: look access does not travel with the settings.
        auto s = serve({editorAgent("a1", "Ada", "command", {{"command", "run"}, {"look", true}})});
        s->server.route("PATCH", "/api/agents/a1", FakeReply::json(200, bytes(editorAgent("a1", "Ada", "command"))));
        AgentEditorState editor;
        editor.setStore(s->store);
        editor.setAgentId("a1");
        // The present lead shows the switch on and locked. Setting it again in the next step must
        // not add a lead request.
        QVERIFY(editor.view().leadOn && !editor.view().leadEnabled);
        editor.setMakeLead(true);
        QSignalSpy closed(&editor, &AgentEditorState::closeRequested);
        editor.confirm();
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 5000);
        // A command agent lists no models; its look is unchanged; it is the lead already.
        const QStringList sent{R"(PATCH /api/agents/a1 {"config":{"command":"run"},"name":"Ada"})"};
        QCOMPARE(editorLines(s->server), sent);
    }

    void cancelledConfirmationSendsNothing()
    {
        // Declared before the store because the confirm callback keeps a reference to it;
        // destruction runs in reverse, so the list outlives the store.
        QStringList asked;
        // The arguments are taken by value because a coroutine copies those into its frame, where
        // a reference could outlive what it names.
        auto confirm = [&asked](QString agentId, LookAccess access) -> QCoro::Task<Result<BrokerDone, BrokerCallFailure>> {
            asked.append(agentId + u'=' + json::enumText(access));
            co_return BrokerCallFailure{"Cancelled.", false, true};
        };
        // This computer's own server: the owner is asked.
        auto s = serve({editorAgent("a1", "Ada", "mcp", {{"look", true}})},
                       [&](OstrelStore::Services& services, const QUrl& url) {
                           // Giving the fake server's address as the own server's makes the store
                           // ask through confirmLook instead of sending the PUT seen in
                           // saveSendsLookThenSettingsThenLead.
                           services.confirmLook = confirm;
                           services.ownServerURL = url;
                       });

        AgentEditorState editor;
        editor.setStore(s->store);
        editor.setAgentId("a1");
        editor.setLookWorkspace(false);
        editor.setMakeLead(true);
        editor.confirm();
        QTRY_COMPARE_WITH_TIMEOUT(editor.view().error, QString("Not confirmed, so what it can see did not change."),
                                  5000);
        // The agent starts with look on, so switching the workspace off asks for "off", and
        // exactly once.
        QCOMPARE(asked, QStringList{"a1=off"});
        QVERIFY(s->server.barrier());
        // The look step comes first, so its cancellation also holds back the settings request that
        // would have followed.
        QCOMPARE(editorLines(s->server), QStringList{});
        QVERIFY(!editor.busy());
        // The draft keeps the switch as the user left it, although the agent's access did not
        // change.
        QVERIFY(!editor.view().lookOn);
    }

    void failedLeadKeepsTheSheetOpen()
    {
        auto s = serve({editorAgent("a1", "Ada", "mcp"), editorAgent("a2", "Bo", "mcp")});
        s->server.route("PATCH", "/api/agents/a2", FakeReply::json(200, bytes(editorAgent("a2", "Bo", "mcp"))));
        s->server.route("POST", "/api/lead", failure(409, "Bo is working."));
        AgentEditorState editor;
        editor.setStore(s->store);
        editor.setAgentId("a2");
        editor.setMakeLead(true);
        QSignalSpy closed(&editor, &AgentEditorState::closeRequested);
        // The settings go out and succeed before the lead is refused. Nothing takes them back, so
        // the two lines counted below are the saved PATCH and the failed POST.
        editor.confirm();
        QTRY_COMPARE_WITH_TIMEOUT(editor.view().error, QString("Bo is working."), 5000);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(editorLines(s->server).size(), 2);
    }

    void removeAndModelFailure()
    {
        auto s = serve({editorAgent("a1", "Ada", "openai")});
        // The request itself succeeds with status 200; it is `ok` being false that makes it a
        // failure. It shows beside the models and leaves the sheet's own error empty.
        s->server.route("GET", "/api/agents/a1/models",
                        FakeReply::json(200, R"({"ok":false,"detail":"The key was refused.","models":[]})"));
        s->server.route("DELETE", "/api/agents/a1", FakeReply::json(200, "{}"));
        AgentEditorState editor;
        editor.setStore(s->store);
        editor.setAgentId("a1");
        QTRY_COMPARE_WITH_TIMEOUT(editor.view().modelFailure, QString("Could not list models: The key was refused."),
                                  5000);
        QCOMPARE(editor.view().error, QString());
        editor.setRemoving(true);
        QSignalSpy closed(&editor, &AgentEditorState::closeRequested);
        editor.remove();
        // The removing state ends as soon as remove() is called, before the server has answered;
        // only the closing waits for the reply.
        QVERIFY(!editor.removing());
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 5000);
        QCOMPARE(editorLines(s->server).last(), QString("DELETE /api/agents/a1"));
    }

    void runtimeSection()
    {
        auto s = serve({editorAgent("a1", "Ada", "codex")});
        // The GET reply wraps its record in `runtime`, while `fresh` is the bare record, because
        // it is spliced into the update reply under that same key.
        const QByteArray old = R"({"runtime":{"name":"Codex","program":"codex","installed":"1.0.0","latest":"1.1.0",)"
                               R"("available":true,"updateCommand":"npm i -g codex","checkedAt":"2025-01-01T00:00:00Z"}})";
        const QByteArray fresh = R"({"name":"Codex","program":"codex","installed":"1.1.0","latest":"1.1.0",)"
                                 R"("available":false,"checkedAt":"2025-01-01T00:00:00Z","detail":"Signed in."})";
        s->server.route("GET", "/api/agents/a1/runtime", FakeReply::json(200, old));
        s->server.route("POST", "/api/agents/a1/runtime/update",
                        FakeReply::json(200, R"({"ok":true,"output":"updated","runtime":)" + fresh + "}"));
        RuntimeSectionState section;
        section.setStore(s->store);
        section.setAgentId("a1");
        QCOMPARE(section.view().row, int(RuntimeSectionView::loadingRow));
        QTRY_COMPARE_WITH_TIMEOUT(section.view().statusText, QString("1.1.0 available"), 5000);
        QVERIFY(section.view().showsUpdate);
        section.update();
        QVERIFY(section.view().updating && !section.view().refreshEnabled);
        // The GET route still serves the old record, so "Up to date" and the new footer can come
        // only from the record inside the update reply.
        QTRY_COMPARE_WITH_TIMEOUT(section.view().resultText, QString("Update finished."), 5000);
        QCOMPARE(section.view().statusText, QString("Up to date"));
        QCOMPARE(section.view().footer, QString("Signed in."));

        // Another agent's load keeps the result; the refresh button clears it.
        s->server.route("GET", "/api/agents/a2/runtime", failure(500, "The runtime check failed."));
        section.setAgentId("a2");
        QTRY_COMPARE_WITH_TIMEOUT(section.view().failure, QString("The runtime check failed."), 5000);
        QCOMPARE(section.view().resultText, QString("Update finished."));
        // The result is cleared within the call, before any reply. The request carries
        // `refresh=1`, unlike the load that setAgentId() starts.
        section.refresh();
        QCOMPARE(section.view().result, int(RuntimeSectionView::noResult));
        QTRY_COMPARE_WITH_TIMEOUT(section.view().row, int(RuntimeSectionView::failedRow), 5000);
        QVERIFY(requestLines(s->server).contains("GET /api/agents/a2/runtime?refresh=1"));

        // A failed update keeps the version row.
        section.setAgentId("a1");
        // Loading `a1` again brings back the old record from the unchanged GET route, so an update
        // is on offer once more for the failing attempt.
        QTRY_COMPARE_WITH_TIMEOUT(section.view().row, int(RuntimeSectionView::readyRow), 5000);
        s->server.route("POST", "/api/agents/a1/runtime/update", failure(502, "No network."));
        section.update();
        QTRY_COMPARE_WITH_TIMEOUT(section.view().resultText, QString("The update did not finish: No network."), 5000);
        QCOMPARE(section.view().statusText, QString("1.1.0 available"));
    }

    void usageSheet()
    {
        FakeScheduler scheduler;
        auto s = serve({editorAgent("a1", "Ada", "codex")});
        // The reset time is counted from the real present because the sheet's clock below returns
        // real time; a fixed date would sooner or later lie in the past.
        const QString reset = QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate);
        const QJsonObject window{{"id", "w"}, {"label", "5 hours"}, {"usedPercent", 70}, {"minutes", 300},
                                 {"resetsAt", reset}};
        const QJsonObject codex{{"runtime", "codex"}, {"name", "Codex"},          {"plan", "Pro"},
                                {"freeResets", 1},    {"windows", QJsonArray{window}}, {"checkedAt", "2025-01-01T00:00:00Z"}};
        const QByteArray report = bytes(QJsonObject{{"runtimes", QJsonArray{codex}}});
        s->server.route("GET", "/api/usage", FakeReply::json(200, report));
        {
            UsageSheetState sheet(scheduler);
            int clockReads = 0;
            // Counting the clock reads makes a redraw visible even when the card texts stay the
            // same.
            sheet.setClock([&clockReads] {
                ++clockReads;
                return QDateTime::currentDateTimeUtc();
            });
            sheet.setStore(s->store);
            QVERIFY(sheet.loading() && sheet.waiting() && sheet.spinning());
            QCOMPARE(sheet.body(), int(UsageSheetState::Asking));
            QTRY_COMPARE_WITH_TIMEOUT(sheet.body(), int(UsageSheetState::Grid), 5000);
            QVERIFY(!sheet.spinning());
            QCOMPARE(sheet.cards().size(), 1);
            const RuntimeCardView card = sheet.cards().first().value<RuntimeCardView>();
            QCOMPARE(card.freeResetsText, QString("↻ 1 free reset"));
            // The report gives the share used and the card shows the share left: 100 - 70 = 30.
            QCOMPARE(card.rows.first().value<LimitRowView>().leftText, QString("30%"));

            // The cards follow the time every 30 seconds.
            const int before = clockReads;
            // Stepping 29 seconds and then 1 checks the interval from both sides: no redraw before
            // 30 seconds, and exactly one at 30.
            scheduler.advance(std::chrono::seconds(29));
            QCOMPARE(clockReads, before);
            scheduler.advance(std::chrono::seconds(1));
            QCOMPARE(clockReads, before + 1);

            // A failed refresh keeps the report under its notice.
            s->server.route("GET", "/api/usage", failure(500, "Reading the limits failed."));
            // refresh() is followed at once by a check that no error shows; the failure appears
            // only when the reply is handled, and the grid from the first load stays up.
            sheet.refresh();
            QCOMPARE(sheet.error(), QString());
            QTRY_COMPARE_WITH_TIMEOUT(sheet.error(), QString("Reading the limits failed."), 5000);
            QCOMPARE(sheet.body(), int(UsageSheetState::Grid));
            // The two loads differ only in their query: `open=1` when the sheet gets its store,
            // `refresh=1` on request. The one `/api/usage` route answers both.
            QVERIFY(requestLines(s->server).contains("GET /api/usage?refresh=1"));
            QVERIFY(requestLines(s->server).contains("GET /api/usage?open=1"));
        }
    }

    void usageSheetWithoutRuntimes()
    {
        auto s = serve({editorAgent("a1", "Ada", "codex")});
        s->server.route("GET", "/api/usage", FakeReply::json(200, R"({"runtimes":[]})"));
        // This test does not move time, so the system scheduler will do. The sheet holds it by
        // reference, so it is declared first and outlives the sheet.
        const std::unique_ptr<Scheduler> realTime = Scheduler::makeSystem();
        UsageSheetState sheet(*realTime);
        sheet.setStore(s->store);
        QCOMPARE(sheet.body(), int(UsageSheetState::Asking));
        // A report that arrives with no runtimes is a state of its own, neither an empty grid nor
        // an endless wait.
        QTRY_COMPARE_WITH_TIMEOUT(sheet.body(), int(UsageSheetState::NoneReadable), 5000);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it;
// without that include the program would not link.
OSTREL_TEST_GUILESS_MAIN(TestAgentEditor)
#include "tst_agenteditor.moc"
