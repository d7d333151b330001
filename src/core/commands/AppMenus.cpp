/*
 * Builds the app's five menus, in menu bar order, from one snapshot of the inputs. Shortcuts are
 * resolved first, then the flags that decide what is enabled, then the entries menu by menu. The
 * action strings made here are taken apart by `AppMenuModel::trigger`, so a prefix must change in
 * both places. The order of entries also matters for keys, because `AppMenuModel::keys` leaves a
 * key that several entries share to the first of them.
 */
#include "AppMenus.h"

namespace ostrel {

namespace {

std::optional<QString> menuBinding(const Shortcuts::Bindings& map, const QString& id)
{
    // An id without a binding gives no shortcut at all, which is not the same as an empty shortcut
    // text.
    if (auto found = map.constFind(id); found != map.constEnd())
        return *found;
    return std::nullopt;
}

MenuEntry menuDivider()
{
    return {};
}

} // namespace

QList<AppMenu> appMenus(const MenuInputs& in)
{
    // The app's bindings come first because their texts are an input to the environment bindings.
    const Shortcuts::Bindings app = Shortcuts::appBindings(in.overrides);
    const Shortcuts::Bindings environment =
        Shortcuts::environmentBindings(in.environmentShortcuts, in.environments, Shortcuts::texts(app));
    const Shortcuts::Bindings all = Shortcuts::allBindings(app, environment);
    // `blocked` is for entries that act on the window, `windowless` for those that also work
    // without one. With no window and no recording, `blocked` is true and `windowless` false, so
    // "Next Environment" can be chosen while "Command Palette" cannot. An open sheet or a shortcut
    // being recorded stops both kinds.
    const bool blocked = !in.hasWindow || in.recordingShortcut || in.sheetOpen;
    const bool windowless = in.recordingShortcut || (in.hasWindow && in.sheetOpen);
    // Points into `in.agents`, and stays null both when nothing is selected and when the selected
    // id matches no agent.
    const Agent* selected = nullptr;
    if (in.selectedID) {
        for (const Agent& agent : in.agents) {
            if (agent.id == *in.selectedID) {
                selected = &agent;
                break;
            }
        }
    }
    // Makes an entry that `trigger` passes to `runCommand`, so `id` must be one that function
    // knows. `disabled` adds a condition of the command's own; `blocked` applies in any case.
    auto run = [&](const QString& id, const QString& title, bool disabled = false) {
        return MenuEntry{QStringLiteral("run:") + id, title, menuBinding(app, id), !blocked && !disabled};
    };

    QList<AppMenu> menus;

    // Settings tests the window and recording itself instead of `blocked`, so it stays enabled
    // while a sheet is open. Quit is enabled in every state, and its key is fixed here rather than
    // looked up.
    menus.append({QStringLiteral("Ostrel"),
                  {
                      {QStringLiteral("settings"), QStringLiteral("Settings\u2026"), menuBinding(app, "settings"),
                       in.hasWindow && !in.recordingShortcut},
                      {QStringLiteral("checkUpdates"), QStringLiteral("Check for Updates\u2026"), std::nullopt,
                       in.canCheckForUpdates},
                      menuDivider(),
                      {QStringLiteral("quit"), QStringLiteral("Quit Ostrel"), QStringLiteral("Mod+Q"), true},
                  }});

    AppMenu go{QStringLiteral("Go"), {}};
    go.entries.append(run("palette", QStringLiteral("Command Palette\u2026")));
    go.entries.append(run("usage", QStringLiteral("Usage Limits\u2026")));
    go.entries.append(menuDivider());
    // Only the first ten agents get an entry. The list counts from 0 and the binding ids from 1,
    // so the third agent, n = 2, looks up "agent3".
    for (qsizetype n = 0; n < in.agents.size() && n < 10; ++n) {
        go.entries.append({QStringLiteral("agent:") + in.agents[n].id, in.agents[n].name,
                           menuBinding(app, QStringLiteral("agent%1").arg(n + 1)), !blocked});
    }
    // `runCommand` also refuses these two with fewer than two agents.
    if (in.agents.size() >= 2) {
        go.entries.append(menuDivider());
        go.entries.append(run("nextAgent", QStringLiteral("Next Agent")));
        go.entries.append(run("previousAgent", QStringLiteral("Previous Agent")));
    }
    go.entries.append(menuDivider());
    go.entries.append(run("focusMessage", QStringLiteral("Write a Message"), !selected));
    bool fTaken = false;
    // The search key is fixed, so it gives way to any app or environment binding with the same
    // text. The entry then stays in the menu without a key.
    for (const QString& text : all) {
        if (text == QLatin1String(Shortcuts::searchChatShortcut))
            fTaken = true;
    }
    go.entries.append({QStringLiteral("run:") + QString::fromLatin1(Shortcuts::searchChatId),
                       QStringLiteral("Search in Chat"),
                       fTaken ? std::nullopt : std::optional(QString::fromLatin1(Shortcuts::searchChatShortcut)),
                       !blocked && selected});
    menus.append(go);

    AppMenu environments{QStringLiteral("Environment"), {}};
    // Needs a window, since the switcher opens there, and at least one saved environment.
    environments.entries.append({QStringLiteral("switchEnvironment"), QStringLiteral("Switch Environment\u2026"),
                                 menuBinding(environment, "switchEnvironment"), !blocked && !in.environments.isEmpty()});
    if (in.environments.size() >= 2) {
        environments.entries.append({QStringLiteral("cycle:1"), QStringLiteral("Next Environment"),
                                     menuBinding(environment, "nextEnvironment"), !windowless});
        environments.entries.append({QStringLiteral("cycle:-1"), QStringLiteral("Previous Environment"),
                                     menuBinding(environment, "previousEnvironment"), !windowless});
    }
    if (!in.environments.isEmpty()) {
        environments.entries.append(menuDivider());
        for (const SavedEnvironment& saved : in.environments) {
            // Two forms of the id are in play: the action id finds the binding, while the entry
            // carries the bare UUID that `trigger` parses back. The last two values make the entry
            // checkable and tick the selected environment; with no selection none is ticked.
            const QString id = Shortcuts::environmentActionId(saved.id);
            environments.entries.append({QStringLiteral("select:") + saved.id.toString(QUuid::WithoutBraces),
                                         saved.name, menuBinding(environment, id), !windowless, true,
                                         in.selection == saved.id});
        }
        environments.entries.append(menuDivider());
    }
    // When pinned, the entry is left out rather than disabled.
    if (!in.pinned) {
        environments.entries.append({QStringLiteral("addEnvironment"), QStringLiteral("Add Environment\u2026"),
                                     std::nullopt, !blocked && in.hasWorkspace});
    }
    // Opens the settings, so it has the same condition as the Settings entry and ignores an open
    // sheet.
    environments.entries.append({QStringLiteral("manageEnvironments"), QStringLiteral("Manage Environments\u2026"),
                                 std::nullopt, in.hasWindow && !in.recordingShortcut});
    menus.append(environments);

    // Stop needs a selected agent that is busy; the null test comes first and guards the read of
    // `busy`.
    menus.append({QStringLiteral("Agent"),
                  {
                      run("connect", QStringLiteral("Add Agent\u2026")),
                      run("agentSettings", QStringLiteral("Agent Settings\u2026"), !selected),
                      run("stop", QStringLiteral("Stop Reply"), !selected || !selected->busy),
                      run("newSession", QStringLiteral("Session\u2026"), !selected),
                  }});

    AppMenu workspace{QStringLiteral("Workspace"), {}};
    // Without a window the menu takes the narrow form, whose single view entry is then disabled
    // through `blocked`.
    const bool wide = in.hasWindow && in.wide;
    if (!wide) {
        workspace.entries.append(run("toggleView", QStringLiteral("Switch Between Chat and Workspace")));
    } else {
        workspace.entries.append({QStringLiteral("toggleChat"),
                                  in.chatHidden ? QStringLiteral("Show the Agents and Chat")
                                                : QStringLiteral("Hide the Agents and Chat"),
                                  std::nullopt, !blocked});
        // The title must match what `toggleWorkspace` does in `trigger`. While the chat is hidden
        // that action hides the Workspace, so the title says "Hide" then, even if
        // `workspaceHidden` is set.
        workspace.entries.append({QStringLiteral("toggleWorkspace"),
                                  in.workspaceHidden && !in.chatHidden ? QStringLiteral("Show the Workspace")
                                                                        : QStringLiteral("Hide the Workspace"),
                                  std::nullopt, !blocked});
        workspace.entries.append(menuDivider());
    }
    workspace.entries.append(run("history", QStringLiteral("Version History")));
    workspace.entries.append(run("logs", QStringLiteral("Logs")));
    workspace.entries.append(run("reload", QStringLiteral("Reload the Workspace")));
    // The divider is added only along with page entries, so the menu does not end in one. The
    // shortcut text serves as both the action's suffix and the key shown.
    if (!in.pageShortcuts.isEmpty()) {
        workspace.entries.append(menuDivider());
        for (const WorkspaceShortcut& page : in.pageShortcuts)
            workspace.entries.append({QStringLiteral("press:") + page.shortcut, page.label, page.shortcut, !blocked});
    }
    menus.append(workspace);
    return menus;
}

} // namespace ostrel
