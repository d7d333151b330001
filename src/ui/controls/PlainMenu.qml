import QtQuick
import QtQuick.Controls.Basic

// A menu as wide as its widest entry, so no title or key is cut short: at
// least as wide as its background asks and at most its window's width less
// a margin, where an entry's text ends in "…". The app's menus are made
// from it, their entries from PlainMenuItem.
Menu {
    id: menu

    // Entries measure their text unwrapped, never at the width they got.
    readonly property real widestEntry: {
        let widest = 0;
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i);
            if (entry && entry.visible)
                widest = Math.max(widest, entry.implicitWidth);
        }
        return widest;
    }
    readonly property real room: parent && parent.Window.window ? parent.Window.window.width - 24 : 100000
    contentWidth: Math.max(0, Math.min(widestEntry, room - leftPadding - rightPadding))
}
