// The agent sheet's rules: its title, when a draft cannot be finished, the
// effort choices and what choosing a model does to a draft, the model rows,
// and which buttons and sections the sheet shows in each of its states.

#include <QTest>

#include "agents/AgentEditorRules.h"
#include "support/TestMain.h"

using namespace ostrel;

// Makes the facts known to Qt's meta-type system, so that titles_data and forms_data can keep a
// whole value in a table column and QFETCH can take it out again by type. The macro specializes a
// Qt template, so it stands outside the namespaces and names the type in full.
Q_DECLARE_METATYPE(ostrel::AgentEditorFacts)

namespace {

// Sets kind and name and leaves the rest as a new draft has it; a test then assigns just the
// config fields its case is about.
AgentDraft draftOfKind(AgentKind kind, QString name = {})
{
    AgentDraft draft;
    draft.kind = kind;
    draft.name = std::move(name);
    return draft;
}

// Stands for a saved agent. Put in facts.agent, it turns the sheet into an editing one; put in
// facts.connected, it makes the sheet ask for a model. The default name turns up in expected texts
// such as "Remove Ada?".
Agent editedAgent(AgentKind kind, QString name = QStringLiteral("Ada"))
{
    Agent agent;
    agent.id = QStringLiteral("a1");
    agent.kind = kind;
    agent.name = std::move(name);
    return agent;
}

// Left out, the efforts are absent, which differs from an empty list. efforts_data has a row for
// each of the two, and both must end in no picker.
ModelOption modelOption(QString id, QString label, std::optional<QList<QString>> efforts = std::nullopt)
{
    ModelOption out;
    out.id = std::move(id);
    out.label = std::move(label);
    out.efforts = std::move(efforts);
    return out;
}

// The ready state has to be given here, because a default ModelList counts as still loading, as
// modelStates checks.
ModelList readyModels(QList<ModelOption> options)
{
    return ModelList{ModelList::State::ready, std::move(options), {}};
}

// The sections of the draft form that show, as one text.
QString shownSections(const AgentEditorView& v)
{
    // The order of these checks is the order of the names in the expected texts of forms_data.
    // Moving one here, without the same move there, fails the rows that name both sections.
    QStringList out;
    if (v.showsApi)
        out << "api";
    if (v.showsCommandLine)
        out << "command";
    if (v.showsAcpCommand)
        out << "acp";
    // This section has no switch of its own in the view: a non-empty agent id is what shows it.
    if (!v.runtimeAgentId.isEmpty())
        out << "runtime";
    if (v.showsModels)
        out << "models";
    if (v.showsEfforts)
        out << "efforts";
    if (v.showsFullAccess)
        out << "full";
    if (v.showsTools)
        out << "tools";
    if (v.showsLook)
        out << "look";
    if (v.showsLead)
        out << "lead";
    if (v.showsWebhook)
        out << "webhook";
    if (v.showsWebhookKey)
        out << "key";
    if (v.showsRemove)
        out << "remove";
    return out.join(u',');
}

} // namespace

// Qt Test calls each slot once for each row of the slot with the same name and "_data". The facts
// are built by hand and handed to plain functions, so no server or sheet takes part and a row
// depends on nothing but its own values.
class TestAgentEditorRules : public QObject {
    Q_OBJECT

private slots:
    // The rows settle which name wins. A connected agent's name goes before the draft's, a saved
    // agent's name goes before the draft's too, and a draft without a name falls back to the label
    // of its kind.
    void titles_data()
    {
        QTest::addColumn<AgentEditorFacts>("facts");
        QTest::addColumn<QString>("title");

        QTest::newRow("adding, no preset yet") << AgentEditorFacts{} << "Add an agent";
        AgentEditorFacts named;
        named.draft = draftOfKind(AgentKind::acp, "Goose");
        QTest::newRow("adding, named") << named << "Add Goose";
        // The name is not trimmed before it is tested for being empty. Two spaces therefore count
        // as a name and the title ends in three: the one after "Add" and the two of the name.
        AgentEditorFacts spaces;
        spaces.draft = draftOfKind(AgentKind::acp, "  ");
        QTest::newRow("a name of spaces is a name") << spaces << "Add   ";
        const QList<std::pair<AgentKind, QString>> kinds{
            {AgentKind::claudeCode, "Add Claude Code"}, {AgentKind::codex, "Add Codex"},
            {AgentKind::openai, "Add API"},             {AgentKind::command, "Add Command line"},
            {AgentKind::acp, "Add ACP"},                {AgentKind::mcp, "Add External app"}};
        for (const auto& [kind, title] : kinds) {
            AgentEditorFacts unnamed;
            unnamed.draft = draftOfKind(kind);
            QTest::newRow(qPrintable(title)) << unnamed << title;
        }
        // The draft's name changes while the user types, so the two names differ here to prove
        // that the title takes the saved one.
        AgentEditorFacts editing;
        editing.agent = editedAgent(AgentKind::codex, "Ada");
        editing.draft = draftOfKind(AgentKind::codex, "Renamed");
        QTest::newRow("editing keeps the agent's name") << editing << "Ada settings";
        // The copy still holds the draft named "Goose", so the title can say "Grace" only if the
        // connected agent is looked at before the draft.
        AgentEditorFacts connected = named;
        connected.connected = ConnectedAgent{editedAgent(AgentKind::openai, "Grace"), "Connected."};
        QTest::newRow("choosing a model") << connected << "Choose a model for Grace";
    }

    // The title is read both from its own function and from the whole view, so the two cannot
    // drift apart.
    void titles()
    {
        QFETCH(AgentEditorFacts, facts);
        QFETCH(QString, title);
        QCOMPARE(agentEditorTitle(facts), title);
        QCOMPARE(agentEditorView(facts).title, title);
    }

    void needs_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<std::optional<QString>>("command");
        QTest::addColumn<std::optional<QString>>("model");
        QTest::addColumn<bool>("needsCommand");
        QTest::addColumn<bool>("needsModel");
        const std::optional<QString> none;
        // The result holds a value even for "", which keeps "present but empty" apart from none in
        // the rows below.
        auto text = [](const char* s) { return std::optional<QString>(QString::fromUtf8(s)); };

        // Only spaces and tabs are ignored when an ACP command is tested for being blank: " \t "
        // still needs a command, while " \n" passes because the line break counts as content.
        QTest::newRow("acp, absent command") << int(AgentKind::acp) << none << none << true << false;
        QTest::newRow("acp, spaces and tabs") << int(AgentKind::acp) << text(" \t ") << none << true << false;
        QTest::newRow("acp, a line break counts") << int(AgentKind::acp) << text(" \n") << none << false << false;
        QTest::newRow("acp, a command") << int(AgentKind::acp) << text("agy acp") << none << false << false;
        // The command rule belongs to ACP agents; an empty text that would hold back an ACP draft
        // does not hold back this kind.
        QTest::newRow("command, empty passes") << int(AgentKind::command) << text("") << none << false << false;
        // An absent and an empty model are the same to an API agent: both still need a choice.
        QTest::newRow("openai, no model") << int(AgentKind::openai) << none << none << false << true;
        QTest::newRow("openai, empty model") << int(AgentKind::openai) << none << text("") << false << true;
        QTest::newRow("openai, a model") << int(AgentKind::openai) << none << text("gpt") << false << false;
        QTest::newRow("codex never needs a model") << int(AgentKind::codex) << none << none << false << false;
    }

    void needs()
    {
        QFETCH(int, kind);
        QFETCH(std::optional<QString>, command);
        QFETCH(std::optional<QString>, model);
        QFETCH(bool, needsCommand);
        QFETCH(bool, needsModel);
        AgentDraft draft = draftOfKind(AgentKind(kind));
        draft.config.command = command;
        draft.config.model = model;
        QCOMPARE(draftNeedsCommand(draft), needsCommand);
        QCOMPARE(draftNeedsModel(draft), needsModel);
        // Without a draft neither rule asks for anything. On the presets form the button is off
        // for another reason, its empty text, as forms checks.
        QVERIFY(!draftNeedsCommand(std::nullopt));
        QVERIFY(!draftNeedsModel(std::nullopt));

        // Add and Save are held back by the command; Done by the model.
        AgentEditorFacts adding;
        adding.draft = draft;
        QCOMPARE(agentEditorView(adding).confirmEnabled, !needsCommand);
        // The same draft is judged by the other rule once an agent is connected. An API draft
        // without a model can be added but not finished with Done; an ACP draft without a command
        // cannot be added, yet would not hold back Done.
        AgentEditorFacts choosing = adding;
        choosing.connected = ConnectedAgent{editedAgent(AgentKind(kind)), {}};
        QCOMPARE(agentEditorView(choosing).confirmEnabled, !needsModel);
    }

    // A picker needs three things together: a list that is ready, a coding agent, and a model in
    // the list with at least one effort. Each row with no choices takes away one of them.
    void efforts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<std::optional<QString>>("model");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QStringList>("choices"); // empty: no picker
        auto text = [](const char* s) { return std::optional<QString>(QString::fromUtf8(s)); };

        QTest::newRow("the model's efforts") << int(AgentKind::codex) << text("big") << true
                                             << QStringList{"low", "high", "xhigh"};
        QTest::newRow("a model without efforts") << int(AgentKind::codex) << text("small") << true << QStringList{};
        QTest::newRow("a model with an empty list") << int(AgentKind::codex) << text("empty") << true << QStringList{};
        // An absent model is looked up as the empty id. The list in efforts() has an option with
        // that id, so its single effort, "medium", is what is offered.
        QTest::newRow("no model matches the empty id") << int(AgentKind::acp) << std::optional<QString>() << true
                                                       << QStringList{"medium"};
        QTest::newRow("unknown model") << int(AgentKind::claudeCode) << text("gone") << true << QStringList{};
        // The model "big" is in the list and has three efforts, so it is the kind alone that rules
        // the picker out.
        QTest::newRow("not a coding agent") << int(AgentKind::openai) << text("big") << true << QStringList{};
        QTest::newRow("models still loading") << int(AgentKind::codex) << text("big") << false << QStringList{};
    }

    void efforts()
    {
        QFETCH(int, kind);
        QFETCH(std::optional<QString>, model);
        QFETCH(bool, ready);
        QFETCH(QStringList, choices);
        AgentDraft draft = draftOfKind(AgentKind(kind));
        draft.config.model = model;
        // One list serves all the ready rows: a model with efforts, one with no list, one with an
        // empty list, and one with the empty id.
        const ModelList list = ready ? readyModels({modelOption("big", "Big", QList<QString>{"low", "high", "xhigh"}),
                                                modelOption("small", "Small"), modelOption("empty", "Empty", QList<QString>{}),
                                                modelOption("", "Default", QList<QString>{"medium"})})
                                     : ModelList{};
        const std::optional<QList<QString>> got = effortChoices(draft, list);
        QCOMPARE(got.value_or(QList<QString>{}), choices);
        // The comparison above cannot tell an absent result from an empty list, since value_or
        // turns both into the same thing. This one can: for the model "empty" the function must
        // return nothing, not a list without entries.
        QCOMPARE(got.has_value(), !choices.isEmpty());
    }

    void effortEntries()
    {
        // "xhigh" has a label of its own. Any other effort tried here just has its first letter
        // raised and the rest left alone, which is why "mEdium" becomes "MEdium" and not "Medium".
        QCOMPARE(effortLabel("xhigh"), QString("Extra high"));
        QCOMPARE(effortLabel("low"), QString("Low"));
        QCOMPARE(effortLabel("mEdium"), QString("MEdium"));

        // Three efforts are in play and must not be mixed up: the one the agent runs on (xhigh),
        // the one saved in its config (absent), and the one in the draft (high).
        AgentEditorFacts facts;
        facts.agent = editedAgent(AgentKind::codex);
        facts.agent->runsOn.effort = QStringLiteral("xhigh");
        facts.draft = draftOfKind(AgentKind::codex);
        facts.draft->config.model = QStringLiteral("big");
        facts.draft->config.effort = QStringLiteral("high");
        facts.models = readyModels({modelOption("big", "Big", QList<QString>{"low", "high"})});
        AgentEditorView view = agentEditorView(facts);
        QVERIFY(view.showsEfforts);
        // The default entry comes first and the model's efforts follow in their order, so "low"
        // and "high" give three entries.
        QCOMPARE(view.effortEntries.size(), 3);
        // The agent's own setting is absent: the default names what it runs on.
        QCOMPARE(view.effortEntries.at(0).toMap().value("label").toString(), QString("Default · Extra high"));
        QCOMPARE(view.effortEntries.at(2).toMap().value("label").toString(), QString("High"));
        // The index counts the default entry: "high" is at 1 in the model's list and so at 2 here.
        QCOMPARE(view.effortIndex, 2);

        // With an effort saved in the agent's config the default entry loses its suffix, though
        // runsOn still says xhigh. The saved config decides this, not the draft: above, the draft
        // had an effort and the suffix was there.
        facts.agent->config.effort = QStringLiteral("low");
        // A draft without an effort selects the default entry, at index 0.
        facts.draft->config.effort.reset();
        view = agentEditorView(facts);
        QCOMPARE(view.effortEntries.at(0).toMap().value("label").toString(), QString("Default"));
        QCOMPARE(view.effortIndex, 0);
    }

    // Choosing a model keeps the draft's effort if the new model offers it and drops it otherwise.
    // For example "xhigh" goes because "big" offers only "low" and "high", and "low" goes because
    // "small" has no efforts.
    void choosingAModel_data()
    {
        QTest::addColumn<std::optional<QString>>("effortBefore");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<std::optional<QString>>("effortAfter");
        const std::optional<QString> none;
        auto text = [](const char* s) { return std::optional<QString>(QString::fromUtf8(s)); };

        QTest::newRow("offered effort stays") << text("high") << "big" << "Big" << text("high");
        QTest::newRow("effort not offered goes") << text("xhigh") << "big" << "Big" << none;
        QTest::newRow("no efforts at all") << text("low") << "small" << "Small" << none;
        QTest::newRow("no effort stays none") << none << "big" << "Big" << none;
        // The option with the empty id has a label in the list, "Whatever the server picks", but
        // the draft must store an empty label in its place.
        QTest::newRow("empty id stores empty label") << none << "" << "" << none;
    }

    void choosingAModel()
    {
        QFETCH(std::optional<QString>, effortBefore);
        QFETCH(QString, id);
        QFETCH(QString, label);
        QFETCH(std::optional<QString>, effortAfter);
        const QList<ModelOption> options{modelOption("big", "Big", QList<QString>{"low", "high"}), modelOption("small", "Small"),
                                         modelOption("", "Whatever the server picks")};
        AgentDraft draft = draftOfKind(AgentKind::codex);
        draft.config.effort = effortBefore;
        // The option is found by id, so a row whose id is not in the list would leave the draft
        // without a model and fail at the first comparison below.
        for (const ModelOption& o : options) {
            if (o.id == id)
                chooseModel(draft, o);
        }
        // For the empty id this asks for a model that is present and empty. A draft whose model
        // stayed absent would not compare equal.
        QCOMPARE(draft.config.model, std::optional<QString>(id));
        QCOMPARE(draft.config.modelLabel, std::optional<QString>(label));
        QCOMPARE(draft.config.effort, effortAfter);
    }

    // A current model that the list lacks gets a row of its own at the end, so the choice in force
    // stays visible. An absent and an empty model both check the row with the empty id and add no
    // row.
    void modelRows_data()
    {
        QTest::addColumn<std::optional<QString>>("current");
        QTest::addColumn<QStringList>("rows");  // ids
        QTest::addColumn<QString>("chosen");    // the id with the checkmark, "-" for none
        auto text = [](const char* s) { return std::optional<QString>(QString::fromUtf8(s)); };

        QTest::newRow("current in the list") << text("b") << QStringList{"", "a", "b"} << "b";
        QTest::newRow("current kept last") << text("old") << QStringList{"", "a", "b", "old"} << "old";
        QTest::newRow("absent model: the empty id") << std::optional<QString>() << QStringList{"", "a", "b"} << "";
        QTest::newRow("empty model: the empty id") << text("") << QStringList{"", "a", "b"} << "";
    }

    void modelRows()
    {
        QFETCH(std::optional<QString>, current);
        QFETCH(QStringList, rows);
        QFETCH(QString, chosen);
        AgentEditorFacts facts;
        facts.agent = editedAgent(AgentKind::codex);
        facts.draft = draftOfKind(AgentKind::codex);
        facts.draft->config.model = current;
        facts.models = readyModels({modelOption("", "Default"), modelOption("a", "A"), modelOption("b", "B")});
        const AgentEditorView view = agentEditorView(facts);
        QCOMPARE(view.modelState, int(AgentEditorView::readyModels));
        QStringList ids;
        // The empty id belongs to a real row, "Default", so it cannot also mean that no row was
        // checked. The dash does that.
        QString checked = QStringLiteral("-");
        for (const QVariant& row : view.modelRowList) {
            const QVariantMap map = row.toMap();
            ids << map.value("id").toString();
            if (map.value("chosen").toBool())
                checked = map.value("id").toString();
        }
        QCOMPARE(ids, rows);
        QCOMPARE(checked, chosen);
        // Just one data row ends in "old", the one where the current model is missing from the
        // list. The description tells the user why the extra row is there.
        if (ids.last() == u"old")
            QCOMPARE(view.modelRowList.last().toMap().value("description").toString(),
                     QString("Not in the current list"));
    }

    void modelStates()
    {
        AgentEditorFacts facts;
        facts.agent = editedAgent(AgentKind::openai);
        facts.draft = draftOfKind(AgentKind::openai);
        // Absent models hide the section. A ModelList that is present shows it, and its state then
        // picks what stands inside; a default one means loading.
        QVERIFY(!agentEditorView(facts).showsModels);
        facts.models = ModelList{};
        QCOMPARE(agentEditorView(facts).modelState, int(AgentEditorView::loadingModels));
        // The failed list carries the bare reason, and the view puts the words before it.
        facts.models = ModelList{ModelList::State::failed, {}, "No key."};
        QCOMPARE(agentEditorView(facts).modelFailure, QString("Could not list models: No key."));
    }

    // The facts pick the form: no draft gives the presets, a draft gives the draft form, and a
    // connected agent on top of a draft gives the model form.
    void forms_data()
    {
        QTest::addColumn<AgentEditorFacts>("facts");
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("leading");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("shown");

        AgentEditorFacts presets;
        QTest::newRow("presets") << presets << int(AgentEditorView::presets) << "Cancel" << "" << "";
        // Each entry holds a kind, then the sections while adding, then the sections while
        // editing. Look, lead and remove appear only in the editing texts, and the webhook section
        // is in both for an external app.
        const QList<std::tuple<AgentKind, QString, QString>> kinds{
            {AgentKind::claudeCode, "full", "runtime,models,full,look,lead,remove"},
            {AgentKind::codex, "full", "runtime,models,full,look,lead,remove"},
            {AgentKind::openai, "api,tools", "api,models,tools,look,lead,remove"},
            {AgentKind::command, "command", "command,runtime,look,lead,remove"},
            {AgentKind::acp, "acp,full", "acp,runtime,models,full,look,lead,remove"},
            {AgentKind::mcp, "webhook", "look,lead,webhook,remove"},
        };
        // Every draft gets a command, so that Add is not held back for the ACP kind. The other
        // kinds do not mind it.
        for (const auto& [kind, adding, editing] : kinds) {
            AgentEditorFacts add;
            add.draft = draftOfKind(kind);
            add.draft->config.command = QStringLiteral("run");
            QTest::newRow(qPrintable("adding " + agentKindLabel(kind)))
                << add << int(AgentEditorView::draft) << "Back" << "Add" << adding;
            // The editing facts start as a copy of the adding ones; the saved agent is what
            // changes the buttons to "Cancel" and "Save" and brings in the further sections.
            AgentEditorFacts edit = add;
            edit.agent = editedAgent(kind);
            if (listsModels(kind))
                edit.models = ModelList{};
            QTest::newRow(qPrintable("editing " + agentKindLabel(kind)))
                << edit << int(AgentEditorView::draft) << "Cancel" << "Save" << editing;
        }
        // Being busy swaps the text of the confirm button and turns it off, but leaves the other
        // button and the sections as they were.
        AgentEditorFacts busyAdd;
        busyAdd.draft = draftOfKind(AgentKind::mcp);
        busyAdd.busy = true;
        QTest::newRow("adding, busy") << busyAdd << int(AgentEditorView::draft) << "Back" << "Checking…" << "webhook";
        AgentEditorFacts busySave;
        busySave.agent = editedAgent(AgentKind::mcp);
        busySave.draft = draftOfKind(AgentKind::mcp);
        // The key row depends on this address being set: the plain editing row for the same kind
        // has none, and its sections lack "key".
        busySave.draft->config.webhookUrl = QStringLiteral("h");
        busySave.busy = true;
        QTest::newRow("saving, webhook key row") << busySave << int(AgentEditorView::draft) << "Cancel" << "Saving…"
                                                 << "look,lead,webhook,key,remove";
        // The model form has no leading button and drops look, lead and remove. Efforts show
        // because the draft's model, "big", is in the ready list with one effort.
        AgentEditorFacts choosing;
        choosing.draft = draftOfKind(AgentKind::codex);
        choosing.connected = ConnectedAgent{editedAgent(AgentKind::codex), "Signed in."};
        choosing.models = readyModels({modelOption("big", "Big", QList<QString>{"low"})});
        choosing.draft->config.model = QStringLiteral("big");
        QTest::newRow("choosing a model") << choosing << int(AgentEditorView::models) << "" << "Done"
                                          << "runtime,models,efforts";
        AgentEditorFacts choosingApi;
        choosingApi.draft = draftOfKind(AgentKind::openai);
        choosingApi.connected = ConnectedAgent{editedAgent(AgentKind::openai), "Connected."};
        // The list is ready but empty, and the draft has no model, so the section shows while Done
        // stays off.
        choosingApi.models = readyModels({});
        QTest::newRow("choosing an API model") << choosingApi << int(AgentEditorView::models) << "" << "Done"
                                               << "models";
    }

    void forms()
    {
        QFETCH(AgentEditorFacts, facts);
        QFETCH(int, form);
        QFETCH(QString, leading);
        QFETCH(QString, confirm);
        QFETCH(QString, shown);
        const AgentEditorView view = agentEditorView(facts);
        QCOMPARE(view.form, form);
        QCOMPARE(view.leadingText, leading);
        QCOMPARE(view.confirmText, confirm);
        QCOMPARE(shownSections(view), shown);
        // The expected state is worked out from the facts rather than kept in a column: a
        // connected agent is held back by its model, any other draft by its command. The next line
        // adds the other two conditions, a button that has a text and a sheet that is not busy.
        const bool held = facts.connected ? draftNeedsModel(facts.draft) : draftNeedsCommand(facts.draft);
        QCOMPARE(view.confirmEnabled, !confirm.isEmpty() && !facts.busy && !held);
    }

    void switchesAndPrompts()
    {
        AgentEditorFacts facts;
        facts.agent = editedAgent(AgentKind::openai);
        // The saved agent only tells that a key is set, and that is enough to change the prompt.
        // The adding facts at the end of this test have no saved agent and get the other prompt.
        facts.agent->config.apiKeySet = true;
        facts.draft = draftOfKind(AgentKind::openai);
        AgentEditorView view = agentEditorView(facts);
        QCOMPARE(view.apiKeyPrompt, QString("Saved. Type to replace it."));
        // Absent switches show their defaults.
        QVERIFY(view.tools);
        QVERIFY(!view.health);
        QVERIFY(!view.shell);
        // Two footer lines while the Workspace switch is off, three while on.
        QCOMPARE(view.lookFooter.size(), 2);
        // The health row belongs to the Workspace switch and is hidden while that is off.
        QVERIFY(!view.lookHealthShown);
        QCOMPARE(view.lookFooter.last(), QString("Only you can change this. You confirm it with your password on "
                                                 "the computer Ostrel runs on, or change it on a paired device."));
        // Health access includes the look itself, so this one value turns both switches on, shows
        // the health row and adds a line to the footer.
        facts.look = LookAccess::health;
        view = agentEditorView(facts);
        QCOMPARE(view.lookFooter.size(), 3);
        QVERIFY(view.lookOn && view.lookHealthShown && view.lookHealthOn);
        // The lead's own switch is on and cannot be turned off.
        QVERIFY(!view.leadOn && view.leadEnabled);
        // Nothing else in the facts changes, so the switch being on and locked comes from the
        // agent being the lead.
        facts.isLead = true;
        view = agentEditorView(facts);
        QVERIFY(view.leadOn && !view.leadEnabled);
        QVERIFY(view.leadFooter.startsWith("It can read every other agent's chat"));
        // Both removal texts are built from the saved agent's name.
        QCOMPARE(view.removeTitle, QString("Remove Ada?"));
        QCOMPARE(view.removeAction, QString("Remove Ada and its chat"));

        AgentEditorFacts adding;
        adding.draft = draftOfKind(AgentKind::openai);
        QCOMPARE(agentEditorView(adding).apiKeyPrompt, QString("Leave empty if the API needs none"));
    }
};

// The rules work on plain values and need no application object. The include that follows is
// required because a class with Q_OBJECT is defined in this .cpp file.
OSTREL_TEST_APPLESS_MAIN(TestAgentEditorRules)
#include "tst_agenteditorrules.moc"
