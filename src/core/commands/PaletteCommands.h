#pragma once
// The entries of the command palette and of the environment switcher, built
// afresh from the current state each time the list is shown or the state
// it reads changes.
//
// An entry's `run` acts on the state of the moment it runs. One that acts on
// the window holds the window's AppUI weakly and does nothing once the
// window has gone. Main thread only.

#include <functional>
#include <optional>

#include <QList>
#include <QString>

#include "window/Shortcuts.h"

namespace ostrel {

class AppUI;
class Environments;
class OstrelStore;

struct PaletteCommand {
    QString id; // unique within one list
    QString label;
    QString group;
    std::optional<QString> detail;
    std::optional<QString> shortcut; // shortcut text, shown as a chip
    QString keywords;                // searched, never shown
    std::function<void()> run;
};

struct PaletteInputs {
    OstrelStore* store = nullptr;
    Environments* environments = nullptr; // none: no environment entries
    bool narrow = false;
    std::optional<QString> updateVersion;
    std::function<void()> checkForUpdates; // none: no update entry
    std::function<void()> openSettings;
    AppUI* ui = nullptr;
};

// The palette's list.
QList<PaletteCommand> paletteCommands(const PaletteInputs& inputs);

struct SwitcherList {
    QList<PaletteCommand> commands;
    int initialActive = 0;
};

// The environment switcher's list and the row it starts on (the environment
// after the one on screen).
SwitcherList environmentPaletteCommands(OstrelStore& store, Environments& environments, bool offerAdding,
                                        bool offerManaging, std::function<void()> manage, AppUI* ui);

// The palette's shortcut map: every app binding, and each environment
// binding whose id the app bindings lack.
Shortcuts::Bindings paletteShortcuts(const OstrelStore& store, const Environments* environments);

} // namespace ostrel
