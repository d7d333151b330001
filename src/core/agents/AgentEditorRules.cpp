/*
 * Turns one snapshot of the editor's facts into a complete description of the sheet, computed
 * afresh on each call with nothing remembered between calls. agentEditorView settles the title and
 * buttons first, then branches: no draft gives the presets form, a connected agent gives the
 * models form, and anything else gives the draft form. The first two return early, so sections
 * they don't fill keep the view's defaults. The helpers for models and efforts write straight into
 * the view, while the small predicates and list functions also decide whether the confirm button
 * is enabled and which efforts a model choice keeps.
 */
#include "agents/AgentEditorRules.h"

#include <QVariantMap>

#include "model/AgentStatusTexts.h"

namespace ostrel {

namespace {

const QString kSavedKeyPrompt = QStringLiteral("Saved. Type to replace it.");

// Empty text counts as blank because the loop finds nothing to reject; "\t " is blank too, while
// "\n" is not.
bool isBlankCommand(const QString& command)
{
    // Spaces and tabs only; a line break counts as content.
    for (const QChar c : command) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

QString fullAccessFooter(AgentKind kind)
{
    // Kinds without a full access choice get empty text. The caller stores the footer for whatever
    // kind the draft has and hides the section separately through isCodingAgent.
    switch (kind) {
    case AgentKind::claudeCode:
        return QStringLiteral("Off: it can read and edit workspace files and search the web. On: it can also run "
                              "shell commands and reach files outside the workspace.");
    case AgentKind::codex:
        return QStringLiteral("Off: its commands can only write inside the workspace. On: no sandbox, so it can "
                              "change anything you can.");
    case AgentKind::acp:
        return QStringLiteral("Off: edits inside the workspace go ahead and anything riskier is asked in the chat. "
                              "On: the agent's least-asking mode.");
    default:
        return {};
    }
}

QStringList lookFooter(LookAccess look)
{
    QStringList lines{QStringLiteral(
        "Can look at a picture of the Workspace as you see it, to check its own changes. It cannot click or type in "
        "it. Each look shows in its chat, and the picture goes to its model's provider. Needs the desktop app open.")};
    // The Health line goes between the two fixed ones, so the list has two entries when looking is
    // off and three otherwise.
    if (look != LookAccess::off)
        lines.append(QStringLiteral("Including Health off: Health is hidden in what it sees. On: it sees your Health "
                                    "space too."));
    lines.append(QStringLiteral("Only you can change this. You confirm it with your password on the computer Ostrel "
                                "runs on, or change it on a paired device."));
    return lines;
}

void fillModels(AgentEditorView& view, const AgentEditorFacts& facts)
{
    // Without a model list the view keeps showsModels false and modelState at noModels, so no
    // section appears. Loading and failed states show the section but leave the rows empty.
    if (!facts.models)
        return;
    view.showsModels = true;
    switch (facts.models->state) {
    case ModelList::State::loading:
        view.modelState = AgentEditorView::loadingModels;
        return;
    case ModelList::State::failed:
        view.modelState = AgentEditorView::failedModels;
        view.modelFailure = QStringLiteral("Could not list models: ") + facts.models->failure;
        return;
    case ModelList::State::ready:
        break;
    }
    view.modelState = AgentEditorView::readyModels;
    // An unset model and an empty one are treated alike: both make `current` empty, so an option
    // with an empty id, if listed, is the one marked chosen.
    const std::optional<QString> model = facts.draft ? facts.draft->config.model : std::nullopt;
    const QString current = model.value_or(QString());
    view.modelRowOptions = modelRows(facts.models->options, model);
    // Iterating through as_const keeps the shared Qt list from detaching, which would copy it.
    for (const ModelOption& option : std::as_const(view.modelRowOptions)) {
        view.modelRowList.append(QVariantMap{
            {QStringLiteral("id"), option.id},
            {QStringLiteral("label"), option.label},
            {QStringLiteral("description"), option.description.value_or(QString())},
            {QStringLiteral("chosen"), option.id == current},
        });
    }
}

void fillEfforts(AgentEditorView& view, const AgentEditorFacts& facts)
{
    // A result here implies that the draft exists, which the unchecked `facts.draft->` further
    // down relies on. Keep that guarantee if effortChoices changes.
    const std::optional<QList<QString>> choices = effortChoices(facts.draft, facts.models);
    if (!choices)
        return;
    view.showsEfforts = true;
    QString first = QStringLiteral("Default");
    // The hint comes from the saved agent, not the draft: when no effort is configured but the
    // runtime reports "high", the first entry reads "Default · High". While adding, it stays plain
    // "Default".
    if (facts.agent && !facts.agent->config.effort && facts.agent->runsOn.effort)
        first += QStringLiteral(" · ") + effortLabel(*facts.agent->runsOn.effort);
    // The empty value stands for no chosen effort. This entry must stay first, since the index
    // below counts from it.
    view.effortEntries.append(QVariantMap{{QStringLiteral("value"), QString()}, {QStringLiteral("label"), first}});
    for (const QString& effort : *choices)
        view.effortEntries.append(
            QVariantMap{{QStringLiteral("value"), effort}, {QStringLiteral("label"), effortLabel(effort)}});
    const std::optional<QString>& effort = facts.draft->config.effort;
    // Positions shift by one to make room for the default entry. With choices "low" and "high", an
    // effort of "high" gives 2, no effort gives 0, and "xhigh" gives -1 because it is not offered.
    view.effortIndex = effort ? (choices->contains(*effort) ? int(choices->indexOf(*effort)) + 1 : -1) : 0;
}

} // namespace

QString agentKindLabel(AgentKind kind)
{
    switch (kind) {
    case AgentKind::claudeCode:
        return QStringLiteral("Claude Code");
    case AgentKind::codex:
        return QStringLiteral("Codex");
    default:
        return kindLabel(kind);
    }
}

QString agentEditorTitle(const AgentEditorFacts& facts)
{
    // Order matters: a connected agent wins over an edited one, and an edited one over a draft. A
    // new draft without a name falls back to its kind, as in "Add Codex".
    if (facts.connected)
        return QStringLiteral("Choose a model for ") + facts.connected->agent.name;
    if (facts.agent)
        return facts.agent->name + QStringLiteral(" settings");
    if (!facts.draft)
        return QStringLiteral("Add an agent");
    return QStringLiteral("Add ") + (facts.draft->name.isEmpty() ? agentKindLabel(facts.draft->kind) : facts.draft->name);
}

bool draftNeedsModel(const std::optional<AgentDraft>& draft)
{
    // Unset and empty models both count as missing. Other kinds may go without one.
    return draft && draft->kind == AgentKind::openai && draft->config.model.value_or(QString()).isEmpty();
}

bool draftNeedsCommand(const std::optional<AgentDraft>& draft)
{
    return draft && draft->kind == AgentKind::acp && isBlankCommand(draft->config.command.value_or(QString()));
}

std::optional<QList<QString>> effortChoices(const std::optional<AgentDraft>& draft,
                                            const std::optional<ModelList>& models)
{
    // Efforts are offered just for coding agents whose list has finished loading; a loading or
    // failed list gives none.
    if (!draft || !isCodingAgent(draft->kind) || !models || models->state != ModelList::State::ready)
        return std::nullopt;
    // With no model set, this looks for an option whose id is empty, so a list containing one can
    // still supply efforts.
    const QString model = draft->config.model.value_or(QString());
    for (const ModelOption& option : models->options) {
        if (option.id != model)
            continue;
        // The first option with a matching id settles the answer. An empty effort list is reported
        // as none, which hides the picker instead of showing it with the default entry alone.
        if (option.efforts && !option.efforts->isEmpty())
            return option.efforts;
        return std::nullopt;
    }
    return std::nullopt;
}

QString effortLabel(const QString& effort)
{
    if (effort == u"xhigh")
        return QStringLiteral("Extra high");
    if (effort.isEmpty())
        return effort;
    return effort.left(1).toUpper() + effort.mid(1);
}

void chooseModel(AgentDraft& draft, const ModelOption& option)
{
    draft.config.model = option.id;
    // Choosing an option with an empty id also blanks the stored label, so the option's own label
    // isn't saved as if it named a model.
    draft.config.modelLabel = option.id.isEmpty() ? QString() : option.label;
    // The effort survives if the new option lists it. An option with no effort list drops it as
    // well: moving from a model offering "xhigh" to one offering "low" and "high" resets "xhigh".
    if (draft.config.effort && !(option.efforts && option.efforts->contains(*draft.config.effort)))
        draft.config.effort.reset();
}

QList<ModelOption> modelRows(const QList<ModelOption>& options, const std::optional<QString>& current)
{
    QList<ModelOption> rows = options;
    const QString model = current.value_or(QString());
    if (model.isEmpty())
        return rows;
    for (const ModelOption& option : options) {
        if (option.id == model)
            return rows;
    }
    // With options "a" and "b" and a current model "c", the rows become a, b, c, so the selection
    // stays visible. The id doubles as the label. effortChoices searches the original options, not
    // these rows, so a kept model has no effort picker.
    ModelOption kept;
    kept.id = model;
    kept.label = model;
    kept.description = QStringLiteral("Not in the current list");
    rows.append(kept);
    return rows;
}

AgentEditorView agentEditorView(const AgentEditorFacts& facts)
{
    AgentEditorView view;
    view.title = agentEditorTitle(facts);
    view.editing = facts.agent.has_value();
    view.error = facts.error.value_or(QString());

    // A draft being added can go back to the presets; the presets and an edited agent get Cancel.
    // Once connected, the text stays empty and there is no leading button, as the agent has
    // already been created.
    const bool adding = !facts.agent;
    if (adding && facts.draft && !facts.connected)
        view.leadingText = QStringLiteral("Back");
    else if (!facts.connected)
        view.leadingText = QStringLiteral("Cancel");

    // Connected comes first here too. A missing model blocks Done but not Add or Save, which check
    // for a missing command instead. Being busy disables all three.
    if (facts.connected) {
        view.confirmText = facts.busy ? QStringLiteral("Saving…") : QStringLiteral("Done");
        view.confirmEnabled = !facts.busy && !draftNeedsModel(facts.draft);
    } else if (facts.agent) {
        view.confirmText = facts.busy ? QStringLiteral("Saving…") : QStringLiteral("Save");
        view.confirmEnabled = !facts.busy && !draftNeedsCommand(facts.draft);
    } else if (facts.draft) {
        view.confirmText = facts.busy ? QStringLiteral("Checking…") : QStringLiteral("Add");
        view.confirmEnabled = !facts.busy && !draftNeedsCommand(facts.draft);
    }
    // Add, Save and Done need a draft.
    if (!facts.draft)
        view.confirmEnabled = false;

    // This return also protects the dereference of the draft below.
    if (!facts.draft) {
        view.form = AgentEditorView::presets;
        return view;
    }

    const AgentDraft& draft = *facts.draft;
    const AgentDraftConfig& config = draft.config;
    view.kind = draft.kind;
    view.name = draft.name;
    view.baseUrl = config.baseUrl.value_or(QString());
    view.command = config.command.value_or(QString());
    view.webhookUrl = config.webhookUrl.value_or(QString());
    // Unset flags show as shell off, tools on and health off.
    view.shell = config.shell.value_or(false);
    view.tools = config.tools.value_or(true);
    view.health = config.health.value_or(false);

    // The runtime section takes its id and kind from the created agent, since the draft carries no
    // id here.
    if (facts.connected) {
        view.form = AgentEditorView::models;
        view.connectedDetail = facts.connected->detail;
        if (hasRuntime(facts.connected->agent.kind))
            view.runtimeAgentId = facts.connected->agent.id;
        fillModels(view, facts);
        fillEfforts(view, facts);
        if (draftNeedsModel(facts.draft))
            view.pickModelText = QStringLiteral("Pick the model ") + facts.connected->agent.name +
                                 QStringLiteral(" should use.");
        return view;
    }

    view.form = AgentEditorView::draft;
    const bool editing = facts.agent.has_value();
    view.showsApi = draft.kind == AgentKind::openai;
    // Comparing the flag with true makes an unset one count as no saved key, so the prompt claims
    // a saved key only while editing an agent that reports one.
    view.apiKeyPrompt = editing && facts.agent->config.apiKeySet == true
                            ? kSavedKeyPrompt
                            : QStringLiteral("Leave empty if the API needs none");
    view.showsCommandLine = draft.kind == AgentKind::command;
    view.showsAcpCommand = draft.kind == AgentKind::acp;
    if (editing && hasRuntime(draft.kind))
        view.runtimeAgentId = facts.agent->id;
    // While adding, models and efforts wait for the connected form, so a list present in the facts
    // is not shown yet.
    if (editing) {
        fillModels(view, facts);
        fillEfforts(view, facts);
    }
    view.showsFullAccess = isCodingAgent(draft.kind);
    view.fullAccessFooter = fullAccessFooter(draft.kind);
    view.showsTools = draft.kind == AgentKind::openai;

    view.showsLook = editing;
    // Both non-off levels turn looking on, and the Health switch appears only then.
    // LookAccess::health sets both switches.
    view.lookOn = facts.look != LookAccess::off;
    view.lookHealthShown = view.lookOn;
    view.lookHealthOn = facts.look == LookAccess::health;
    view.lookFooter = lookFooter(facts.look);

    view.showsLead = editing;
    // A pending makeLead shows the switch on but still changeable. For the current lead it is on
    // and locked, and the footer says to appoint another agent instead.
    view.leadOn = facts.isLead || facts.makeLead;
    view.leadEnabled = !facts.isLead;
    view.leadFooter = facts.isLead ? QStringLiteral("It can read every other agent's chat and send them messages. To "
                                                    "change this, make another agent the lead.")
                                   : QStringLiteral("The lead can read every other agent's chat and send them "
                                                    "messages. There is one lead at a time.");

    view.showsWebhook = draft.kind == AgentKind::mcp;
    // Reads the URL copied from the draft above, so that copy must come first. The key field
    // appears as soon as the URL is not empty.
    view.showsWebhookKey = view.showsWebhook && !view.webhookUrl.isEmpty();
    view.webhookKeyPrompt = editing && facts.agent->config.webhookKeySet == true
                                ? kSavedKeyPrompt
                                : QStringLiteral("The key the app shows with the webhook");
    view.webhookFooter =
        editing ? QStringLiteral("If the app gives you a webhook, Ostrel calls it whenever a message is waiting, so "
                                 "the app checks its inbox right away. The key is sent as “Authorization: Bearer …”.")
                : QStringLiteral("After you add it, Ostrel shows an address to paste into the app as a custom MCP "
                                 "connector. If the app gives you a webhook, Ostrel calls it whenever a message is "
                                 "waiting.");

    view.showsRemove = editing;
    // The texts use the saved agent's name, so an unsaved rename in the draft does not change what
    // the removal question names.
    if (editing) {
        view.removeTitle = QStringLiteral("Remove ") + facts.agent->name + u'?';
        view.removeAction = QStringLiteral("Remove ") + facts.agent->name + QStringLiteral(" and its chat");
    }
    return view;
}

} // namespace ostrel
