#pragma once
// The app's menus: which entries they hold, their titles, their keys (the
// shortcut each command is bound to) and which are enabled, computed from
// the state of the window on screen, its store and the environments.
//
// `appMenus` is a pure function of its inputs so that every state can be
// checked without a window; AppMenuModel (AppMenuModel.h) gathers the
// inputs, recomputes on every change and carries out a chosen entry.

#include <optional>

#include <QList>
#include <QString>
#include <QUuid>

#include "window/Shortcuts.h"
#include "window/WorkspaceKeys.h"
#include "model/Agent.h"

namespace ostrel {

struct MenuInputs {
    QList<Agent> agents;
    std::optional<QString> selectedID;
    Shortcuts::Map overrides; // the server's app shortcut overrides
    QList<SavedEnvironment> environments;
    std::optional<QUuid> selection;
    Shortcuts::Map environmentShortcuts;
    bool pinned = false;
    bool hasWorkspace = false; // the store on screen has its server's Workspace information
    bool recordingShortcut = false;
    bool canCheckForUpdates = false;
    // The window the menus act on; without one the window's fields are unused.
    bool hasWindow = false;
    bool sheetOpen = false;
    bool wide = false;
    bool chatHidden = false;
    bool workspaceHidden = false;
    QList<WorkspaceShortcut> pageShortcuts; // what the Workspace page registered
};

struct MenuEntry {
    // What choosing it does: "quit", "checkUpdates", "settings", "run:" + a
    // command id, "agent:" + an agent id, "switchEnvironment", "cycle:1",
    // "cycle:-1", "select:" + an environment id, "addEnvironment",
    // "manageEnvironments", "toggleChat", "toggleWorkspace", "press:" + a
    // page shortcut's text. Empty for a divider.
    QString action;
    QString title;
    std::optional<QString> shortcut; // shortcut text
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    bool divider() const { return action.isEmpty(); }
    bool operator==(const MenuEntry&) const = default;
};

struct AppMenu {
    QString title;
    QList<MenuEntry> entries;
};

QList<AppMenu> appMenus(const MenuInputs& inputs);

} // namespace ostrel
