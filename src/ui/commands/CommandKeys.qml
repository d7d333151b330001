import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The window's keys: each menu entry that has a key answers it while the
// entry is enabled, also while a sheet is open (the menus decide what a
// sheet blocks).
Item {
    id: keys
    property AppMenuModel menus: null

    // Enabled keys win over a focused text field's own use of them.
    MenuKeyFilter {
        sequences: keys.menus ? keys.menus.keys.filter(k => k.enabled).map(k => k.sequence) : []
    }
    Instantiator {
        model: keys.menus ? keys.menus.keys : []
        delegate: Shortcut {
            required property var modelData
            sequence: modelData.sequence
            enabled: modelData.enabled
            context: Qt.ApplicationShortcut
            onActivated: keys.menus.trigger(modelData.action)
        }
    }
}
