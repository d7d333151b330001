/*
 * Builds the entries of the palette and of the environment switcher as plain values, each with its
 * texts, search keywords and a closure to run. Labels and the choice of entries are a snapshot of
 * the store, the environments and the window, so the caller has to build again when these change.
 * The closures made here run later, perhaps after a window or store is gone, so they capture
 * QPointers and copied ids and do nothing when what they need is missing. Entries made with the
 * command helper go through runCommand(); the others act on the window, the agents or the
 * environments directly.
 */
#include "PaletteCommands.h"

#include <QPointer>

#include "commands/CommandDispatch.h"
#include "environments/Environments.h"
#include "model/AgentStatusTexts.h"
#include "store/AgentOperations.h"
#include "store/OstrelStore.h"
#include "store/StoreChats.h"
#include "store/StoreServer.h"
#include "window/AppUI.h"

namespace ostrel {

namespace {

const QString kPaletteAgents = QStringLiteral("Agents");
const QString kPaletteCommands = QStringLiteral("Commands");
const QString kPaletteEnvironments = QStringLiteral("Environments");
const QString kPaletteWorkspace = QStringLiteral("Workspace");

// A missing binding is returned as no value, so an entry without a shortcut differs from one with
// an empty text.
std::optional<QString> paletteBinding(const Shortcuts::Bindings& map, const QString& id)
{
    if (auto found = map.constFind(id); found != map.constEnd())
        return *found;
    return std::nullopt;
}

// Gives the host alone in its encoded ASCII form, without scheme, port or path. A URL without a
// host gives no value, and the row then has no detail.
std::optional<QString> environmentHost(const QUrl& url)
{
    const QString host = url.host(QUrl::FullyEncoded);
    if (host.isEmpty())
        return std::nullopt;
    return host;
}

// Runs `id` through the dispatcher while the window is there.
std::function<void()> dispatchFromPalette(const QString& id, OstrelStore* store, std::function<void()> openSettings, AppUI* ui)
{
    // runCommand() takes references, so both objects have to be alive at the moment of the call;
    // having been alive when the list was built is not enough.
    QPointer<AppUI> window(ui);
    QPointer<OstrelStore> target(store);
    return [id, target, openSettings = std::move(openSettings), window] {
        if (window && target)
            runCommand(id, *target, openSettings, *window);
    };
}

// Opens the settings sheet on a tab.
std::function<void()> settingsOn(SettingsTab tab, std::function<void()> openSettings, AppUI* ui)
{
    QPointer<AppUI> window(ui);
    return [tab, openSettings = std::move(openSettings), window] {
        if (!window)
            return;
        // The tab is set before the sheet is opened, so that the sheet comes up on it.
        window->sheets()->setSettingsTab(tab);
        if (openSettings)
            openSettings();
    };
}

// position counts from zero while the binding ids count from one: position 0 looks up agent1 and
// position 9 agent10. From position 10 on there is no lookup and no shortcut. The lead carries an
// extra keyword, so typing that word can find it.
PaletteCommand agentPaletteCommand(OstrelStore& store, const Agent& agent, qsizetype position,
                                   const Shortcuts::Bindings& shortcuts, AppUI* ui)
{
    // leadAgentID() may hold no value, which compares unequal to every id, so without a lead no
    // agent counts as one.
    const bool lead = store.leadAgentID() == agent.id;
    const bool runsOn = store.server()->settings().showRunsOn.value_or(true);
    const QString detail = paletteStatusText(agent, dotState(agent, store.chats()->unread()), lead, runsOn);
    std::optional<QString> shortcut;
    if (position < 10)
        shortcut = paletteBinding(shortcuts, QStringLiteral("agent%1").arg(position + 1));
    QPointer<AppUI> window(ui);
    QPointer<OstrelStore> target(&store);
    const QString agentId = agent.id;
    return PaletteCommand{
        QStringLiteral("go:") + agent.id,
        agent.name,
        kPaletteAgents,
        detail,
        shortcut,
        QStringLiteral("agent chat ") + (lead ? QStringLiteral("lead") : QString()),
        [window, target, agentId] {
            if (!window || !target)
                return;
            target->chats()->selectAgent(agentId);
            window->layout()->showPane(WindowLayout::NarrowView::Chat);
            window->requestMessageFocus();
        },
    };
}

PaletteCommand environmentSwitcherCommand(Environments& environments, const SavedEnvironment& environment,
                                          bool onScreen, const Shortcuts::Bindings& bindings)
{
    // One detail only, by priority: being on screen hides a call for attention, which in turn
    // hides the host. An environment for which no store is found falls through to its host.
    std::optional<QString> detail;
    if (onScreen)
        detail = QStringLiteral("On screen");
    else if (OstrelStore* store = environments.findStore(environment.id); store && store->needsAttention())
        detail = QStringLiteral("An agent needs you");
    else
        detail = environmentHost(environment.url);
    const QString id = Shortcuts::environmentActionId(environment.id);
    QPointer<Environments> target(&environments);
    const QUuid uuid = environment.id;
    // The whole URL goes into the keywords, so an environment can be found by its address even
    // when the detail shows something else.
    return PaletteCommand{
        id,
        environment.name,
        kPaletteEnvironments,
        detail,
        paletteBinding(bindings, id),
        QStringLiteral("environment server mac remote switch ") + environment.url.toString(),
        [target, uuid] {
            if (target)
                target->select(uuid);
        },
    };
}

Shortcuts::Bindings environmentBindingsOf(const Environments& environments, const Shortcuts::Bindings& app)
{
    return Shortcuts::environmentBindings(environments.shortcuts(), environments.list(), Shortcuts::texts(app));
}

} // namespace

// Starts from the app bindings in this store's server settings and merges in those of the
// environments; a null environments gives the app bindings alone.
Shortcuts::Bindings paletteShortcuts(const OstrelStore& store, const Environments* environments)
{
    const Shortcuts::Bindings app = Shortcuts::appBindings(store.server()->settings().shortcuts);
    if (!environments)
        return app;
    return Shortcuts::allBindings(app, environmentBindingsOf(*environments, app));
}

// Entries are appended in a fixed order: agents, commands for the selected agent, general
// commands, environments, window layout and last what the Workspace page registered. Ranking
// receives them in this order. Without a store the list is empty, while missing environments or a
// missing window leave out their own sections.
QList<PaletteCommand> paletteCommands(const PaletteInputs& in)
{
    QList<PaletteCommand> out;
    if (!in.store)
        return out;
    OstrelStore& store = *in.store;
    AppUI* ui = in.ui;
    const Shortcuts::Bindings shortcuts = paletteShortcuts(store, in.environments);
    auto binding = [&shortcuts](const QString& id) { return paletteBinding(shortcuts, id); };
    // The id does three jobs: it names the row, finds the binding and is what runCommand()
    // receives when the row is chosen. An id used here therefore has to be one that runCommand()
    // acts on, or choosing the row has no effect.
    auto command = [&](const QString& id, const QString& label, const QString& group, const QString& keywords = {},
                       std::optional<QString> detail = std::nullopt) {
        out.append({id, label, group, std::move(detail), binding(id), keywords,
                    dispatchFromPalette(id, in.store, in.openSettings, ui)});
    };

    const QList<Agent>& agents = store.agents();
    for (qsizetype n = 0; n < agents.size(); ++n)
        out.append(agentPaletteCommand(store, agents[n], n, shortcuts, ui));

    // Points into the store's list and is used only while this function builds; the closures take
    // a copy of the id. A selected id that matches no agent leaves it null, and the commands about
    // one agent are then left out.
    const Agent* selected = nullptr;
    if (const auto& id = store.chats()->selectedID()) {
        for (const Agent& agent : agents) {
            if (agent.id == *id) {
                selected = &agent;
                break;
            }
        }
    }
    if (selected) {
        const QString name = selected->name;
        command(QStringLiteral("focusMessage"), QStringLiteral("Message ") + name, kPaletteCommands);

        // The search shortcut is a fixed text, not looked up in the bindings. If some binding
        // already uses that text, the entry stays but shows no shortcut, so the list does not
        // promise one text for two commands.
        bool fTaken = false;
        for (const QString& text : shortcuts) {
            if (text == QLatin1String(Shortcuts::searchChatShortcut))
                fTaken = true;
        }
        QPointer<AppUI> window(ui);
        QPointer<OstrelStore> target(in.store);
        const QString agentId = selected->id;
        out.append({QString::fromLatin1(Shortcuts::searchChatId),
                    QStringLiteral("Search in ") + name + QStringLiteral("\u2019s chat"), kPaletteCommands, std::nullopt,
                    fTaken ? std::nullopt : std::optional(QString::fromLatin1(Shortcuts::searchChatShortcut)),
                    QStringLiteral("find look history"), [window, target, agentId] {
                        if (!window || !target)
                            return;
                        // The store is checked again inside the callback, because the check above
                        // only holds for the moment of this call.
                        window->searchChat(agentId, [target](const QString& id) {
                            if (target)
                                target->chats()->selectAgent(id);
                        });
                    }});
        if (selected->busy)
            command(QStringLiteral("stop"), QStringLiteral("Stop ") + name + QStringLiteral("\u2019s reply"), kPaletteCommands);
        command(QStringLiteral("agentSettings"), name + QStringLiteral(" settings"), kPaletteCommands,
                QStringLiteral("agent model edit remove"));
        command(QStringLiteral("newSession"), name + QStringLiteral("\u2019s session"), kPaletteCommands,
                QStringLiteral("new session context memory handoff notes clear chat reset compact full"),
                sessionFullText(*selected));
        // Offered when no lead is set or another agent is the lead; for the present lead it would
        // change nothing. The action needs the store but no window.
        if (!store.leadAgentID() || *store.leadAgentID() != selected->id) {
            out.append({QStringLiteral("lead"), QStringLiteral("Make ") + name + QStringLiteral(" the lead"), kPaletteCommands,
                        std::nullopt, std::nullopt, QString(), [target, agentId] {
                            if (target)
                                target->agentOps()->makeLead(agentId);
                        }});
        }
    }

    if (agents.size() > 1) {
        command(QStringLiteral("nextAgent"), Shortcuts::label(QStringLiteral("nextAgent")), kPaletteCommands);
        command(QStringLiteral("previousAgent"), Shortcuts::label(QStringLiteral("previousAgent")), kPaletteCommands);
    }

    command(QStringLiteral("connect"), Shortcuts::label(QStringLiteral("connect")), kPaletteCommands,
            QStringLiteral("add new connect"));
    command(QStringLiteral("settings"), Shortcuts::label(QStringLiteral("settings")), kPaletteCommands,
            QStringLiteral("preferences theme appearance secrets"));
    command(QStringLiteral("usage"), Shortcuts::label(QStringLiteral("usage")), kPaletteCommands,
            QStringLiteral("limits quota plan subscription rate claude codex cursor antigravity"));
    // runCommand() gets only an id and has no argument for a tab, so this entry and the storage
    // one use settingsOn() instead.
    out.append({QStringLiteral("keyboard"), QStringLiteral("Keyboard shortcuts"), kPaletteCommands, std::nullopt,
                std::nullopt, QStringLiteral("keys hotkeys bindings customize"),
                settingsOn(SettingsTab::shortcuts, in.openSettings, ui)});
    out.append({QStringLiteral("storage"), QStringLiteral("Storage"), kPaletteCommands, std::nullopt, std::nullopt,
                QStringLiteral("disk space files attachments size free remove old"),
                settingsOn(SettingsTab::storage, in.openSettings, ui)});

    // An empty callback means that no check is offered. With updateVersion 1.4 the detail reads
    // "v1.4 available"; with none set there is no detail.
    if (in.checkForUpdates) {
        std::optional<QString> detail;
        if (in.updateVersion)
            detail = QStringLiteral("v") + *in.updateVersion + QStringLiteral(" available");
        out.append({QStringLiteral("checkUpdates"), QStringLiteral("Check for updates"), kPaletteCommands, detail,
                    std::nullopt, QStringLiteral("update upgrade version release"), in.checkForUpdates});
    }

    if (Environments* environments = in.environments) {
        QPointer<Environments> target(environments);
        QPointer<AppUI> window(ui);
        const QList<SavedEnvironment>& list = environments->list();
        auto entry = [&](const QString& id, const QString& label, const QString& keywords,
                         std::function<void()> run, std::optional<QString> detail = std::nullopt) {
            out.append({id, label, kPaletteEnvironments, std::move(detail), binding(id), keywords, std::move(run)});
        };
        if (!list.isEmpty()) {
            entry(QStringLiteral("switchEnvironment"), QStringLiteral("Switch environment"),
                  QStringLiteral("environment server mac remote switch picker"), [window] {
                      if (window)
                          window->sheets()->toggleEnvironmentSwitcher();
                  });
        }
        // One saved environment is enough for the switcher, but stepping forward or back needs a
        // second.
        if (list.size() > 1) {
            entry(QStringLiteral("nextEnvironment"), QStringLiteral("Next environment"),
                  QStringLiteral("environment server mac remote cycle forward"), [target] {
                      if (target)
                          target->cycle(1);
                  });
            entry(QStringLiteral("previousEnvironment"), QStringLiteral("Previous environment"),
                  QStringLiteral("environment server mac remote cycle back"), [target] {
                      if (target)
                          target->cycle(-1);
                  });
        }
        // The environment on screen gets no row here, unlike in the switcher, which lists it with
        // a mark. With nothing selected, each saved environment gets one.
        const std::optional<QUuid> on = environments->selection().id;
        for (const SavedEnvironment& environment : list) {
            if (on && *on == environment.id)
                continue;
            std::optional<QString> detail;
            if (OstrelStore* other = environments->findStore(environment.id); other && other->needsAttention())
                detail = QStringLiteral("An agent needs you");
            else
                detail = environmentHost(environment.url);
            const QUuid uuid = environment.id;
            entry(Shortcuts::environmentActionId(environment.id), QStringLiteral("Switch to ") + environment.name,
                  QStringLiteral("environment server mac remote switch"),
                  [target, uuid] {
                      if (target)
                          target->select(uuid);
                  },
                  detail);
        }
        if (!environments->isPinned()) {
            out.append({QStringLiteral("addEnvironment"), QStringLiteral("Add environment\u2026"), kPaletteEnvironments,
                        std::nullopt, std::nullopt,
                        QStringLiteral("remote server mac another address connect tailscale"), [window] {
                            if (window)
                                window->sheets()->show(WindowSheets::SheetKind::AddEnvironment);
                        }});
        }
    }

    if (ui) {
        QPointer<AppUI> window(ui);
        // A narrow window has one pane in view, so a single toggle replaces the two hide entries,
        // its label naming the other pane.
        if (in.narrow) {
            const QString label = ui->layout()->narrowView() == WindowLayout::NarrowView::Chat
                                      ? QStringLiteral("Show the Workspace")
                                      : QStringLiteral("Show the chat");
            command(QStringLiteral("toggleView"), label, kPaletteCommands);
        } else {
            const bool chatHidden = ui->layout()->chatHidden();
            out.append({QStringLiteral("chatHidden"),
                        chatHidden ? QStringLiteral("Show the agents and chat")
                                   : QStringLiteral("Hide the agents and chat"),
                        kPaletteWorkspace, std::nullopt, std::nullopt,
                        QStringLiteral("collapse expand pane narrow sidebar full"), [window] {
                            if (!window)
                                return;
                            // The state is read again when the entry runs, so this toggles
                            // whatever holds then. Hiding the chat also brings back the Workspace:
                            // from chat shown and Workspace hidden, the result is chat hidden and
                            // Workspace shown, and the window is not left without a pane.
                            const bool hide = !window->layout()->chatHidden();
                            window->layout()->setChatHidden(hide);
                            if (hide)
                                window->layout()->setWorkspaceHidden(false);
                        }});
            // A hidden chat makes the Workspace count as shown, whatever its own flag says. With
            // both flags true this is false, the label offers to hide the Workspace, and choosing
            // it leaves workspaceHidden true and sets chatHidden to false.
            const bool showsWorkspace = !chatHidden && ui->layout()->workspaceHidden();
            out.append({QStringLiteral("workspaceHidden"),
                        showsWorkspace ? QStringLiteral("Show the Workspace") : QStringLiteral("Hide the Workspace"),
                        kPaletteWorkspace, std::nullopt, std::nullopt, QStringLiteral("collapse expand pane narrow"),
                        [window, showsWorkspace] {
                            if (!window)
                                return;
                            // Follows the value captured with the label, so the row does what it
                            // said even if the layout has changed since. Hiding the Workspace
                            // brings the chat back, the counterpart of the rule for hiding the
                            // chat.
                            if (showsWorkspace) {
                                window->layout()->setWorkspaceHidden(false);
                            } else {
                                window->layout()->setWorkspaceHidden(true);
                                window->layout()->setChatHidden(false);
                            }
                        }});
        }
        // An open panel changes the label to its closing form, but the id stays the same, so
        // runCommand() receives the same request either way. The logs entry works alike.
        command(QStringLiteral("history"),
                ui->layout()->panel() == WindowLayout::Panel::History ? QStringLiteral("Close version history")
                                                     : QStringLiteral("Version history"),
                kPaletteWorkspace, QStringLiteral("versions restore git"));
        command(QStringLiteral("logs"),
                ui->layout()->panel() == WindowLayout::Panel::Logs ? QStringLiteral("Close logs") : QStringLiteral("Logs"), kPaletteWorkspace,
                QStringLiteral("backend errors"));
        command(QStringLiteral("reload"), Shortcuts::label(QStringLiteral("reload")), kPaletteWorkspace,
                QStringLiteral("refresh"));
    }
    if (ui) {
        // What the Workspace page registered, pressed in the page when chosen.
        QPointer<WorkspaceKeys> keys(ui->workspaceKeys());
        // These texts come from the page, not from the bindings map. One text serves as part of
        // the id, as the shortcut shown and as the argument to pressShortcut(). The guard is on
        // the keys object itself, as that is all the closure uses.
        for (const WorkspaceShortcut& entry : ui->workspaceKeys()->named()) {
            const QString text = entry.shortcut;
            out.append({QStringLiteral("ws:") + text, entry.label, QStringLiteral("In the Workspace"), std::nullopt,
                        text, QString(), [keys, text] {
                            if (keys)
                                keys->pressShortcut(text);
                        }});
        }
    }
    return out;
}

// Lists the saved environments in their own order and puts the action rows after them. That order
// matters: initialActive is worked out from a position in the saved list, which matches the
// position in out.commands only while nothing is inserted in front.
SwitcherList environmentPaletteCommands(OstrelStore& store, Environments& environments, bool offerAdding,
                                        bool offerManaging, std::function<void()> manage, AppUI* ui)
{
    SwitcherList out;
    const Shortcuts::Bindings app = Shortcuts::appBindings(store.server()->settings().shortcuts);
    const Shortcuts::Bindings bindings = environmentBindingsOf(environments, app);
    const QList<SavedEnvironment>& list = environments.list();
    const std::optional<QUuid> on = environments.selection().id;
    std::optional<qsizetype> onAt;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const bool onScreen = on && *on == list[i].id;
        if (onScreen && !onAt)
            onAt = i;
        out.commands.append(environmentSwitcherCommand(environments, list[i], onScreen, bindings));
    }
    QPointer<AppUI> window(ui);
    if (offerAdding) {
        out.commands.append({QStringLiteral("addEnvironment"), QStringLiteral("Add environment\u2026"),
                             QStringLiteral("Actions"), std::nullopt, std::nullopt,
                             QStringLiteral("remote server mac another address connect tailscale"), [window] {
                                 if (window)
                                     window->sheets()->show(WindowSheets::SheetKind::AddEnvironment);
                             }});
    }
    if (offerManaging) {
        out.commands.append({QStringLiteral("manageEnvironments"), QStringLiteral("Manage environments\u2026"),
                             QStringLiteral("Actions"), std::nullopt, std::nullopt,
                             QStringLiteral("rename remove server settings"),
                             settingsOn(SettingsTab::environments, std::move(manage), ui)});
    }
    // Starts the highlight on the environment after the one on screen, wrapping at the end, so
    // confirming at once switches away. With three environments, position 0 on screen gives 1, and
    // position 2 gives (2 + 1) % 3 = 0. With fewer than two, or none on screen, initialActive
    // keeps its default.
    if (list.size() >= 2 && onAt)
        out.initialActive = int((*onAt + 1) % list.size());
    return out;
}

} // namespace ostrel
