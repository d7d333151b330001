#pragma once
// Which key presses of a window go to its Workspace page: Ctrl+Shift (Super
// and Alt may also be held) with a key the desktop does not keep for itself,
// made while the keyboard focus is outside the web view, with no sheet, no
// palette or switcher and no shortcut being recorded. The page gets them
// whether it registered them or not. Pure; main thread.

#include <optional>

#include <QString>

namespace ostrel {

struct KeyForwardInputs {
    bool alive = false;      // the window's keys, store, window state and web view exist
    bool sameWindow = false; // the press is in the web view's window
    bool recordingShortcut = false;
    bool paletteOpen = false;
    bool environmentSwitcherOpen = false;
    bool sheetOpen = false;
    bool focusInWebView = false; // then the page gets the press itself
    int qtKey = 0;
    int qtModifiers = 0;
};

namespace WorkspaceKeyForwarding {

// The shortcut text to press in the page, or none to let the press go its
// usual way.
std::optional<QString> forwarded(const KeyForwardInputs& in);

} // namespace WorkspaceKeyForwarding
} // namespace ostrel
