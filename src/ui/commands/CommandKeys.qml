import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The window's keys: each menu entry that has a key answers it while the
// entry is enabled, wherever the focus is, also while a sheet is open (the
// menus decide what a sheet blocks).
Item {
    id: keys
    property AppMenuModel menus: null

    MenuKeyFilter {
        keys: keys.menus ? keys.menus.keys.filter(k => k.enabled) : []
        onActivated: action => {
            if (keys.menus)
                keys.menus.trigger(action);
        }
    }
}
