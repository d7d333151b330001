import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// The app's menu bar at the top of the window: the menus of `menuModel`, kept
// in step with it in place, so that a menu stays open while the state it
// shows changes.
MenuBar {
    id: bar
    objectName: "appMenuBar"
    property AppMenuModel menuModel: null

    // Only a connected environment has menus; the bar sits on the page's
    // own colour rather than the controls' white.
    visible: menuModel !== null
    background: Rectangle {
        implicitHeight: 40
        color: bar.palette.window
    }

    // A click on a title opens its menu every time (a second click closes
    // it); while a menu is open, moving to another title opens that one
    // instead, and a click there keeps it open. The titles take no hover of
    // their own: the bar keeps a menu closed with Escape as its current one
    // while the pointer rests on its title, and the next click there would
    // only close it again.
    property MenuBarItem movedTo: null
    delegate: MenuBarItem {
        id: title
        // Its menu was opened by moving here when the press came.
        property bool keepOpen: false
        hoverEnabled: false
        HoverHandler {
            onHoveredChanged: {
                if (!hovered || !title.menu || title.menu.visible || !bar.menuOpen())
                    return;
                title.triggered();
                bar.movedTo = title;
            }
        }
        onPressed: keepOpen = bar.movedTo === title
        // Connected after the title's own handling of its click, which has
        // toggled the menu by the time this runs.
        Component.onCompleted: clicked.connect(reopen)
        function reopen() {
            if (keepOpen && menu && !menu.opened)
                triggered();
            keepOpen = false;
        }
    }

    function menuOpen() {
        for (let i = 0; i < bar.count; ++i) {
            if (bar.menuAt(i).visible)
                return true;
        }
        return false;
    }

    Component {
        id: menuComponent
        PlainMenu {}
    }
    Component {
        id: entryComponent
        AppMenuEntry {}
    }
    Component {
        id: dividerComponent
        MenuSeparator {
            objectName: "appMenuDivider"
        }
    }

    function isDivider(item) {
        return item.objectName === "appMenuDivider";
    }

    function syncEntries(menu, entries) {
        let keep = 0;
        while (keep < menu.count && keep < entries.length && isDivider(menu.itemAt(keep)) === entries[keep].divider)
            ++keep;
        while (menu.count > keep)
            menu.takeItem(menu.count - 1).destroy();
        for (let i = 0; i < entries.length; ++i) {
            const wanted = entries[i];
            let item = i < menu.count ? menu.itemAt(i) : null;
            if (!item) {
                // Made in the menu's list, where addItem puts it anyway: an
                // item made with the menu itself (no item) as its parent is
                // in no scene until then.
                item = (wanted.divider ? dividerComponent : entryComponent).createObject(menu.contentItem);
                if (!wanted.divider) {
                    const made = item;
                    made.triggered.connect(() => {
                        if (bar.menuModel)
                            bar.menuModel.trigger(made.command);
                        // A check mark the click took away comes back when the state did not change.
                        bar.sync();
                    });
                }
                menu.addItem(item);
            }
            if (wanted.divider)
                continue;
            item.command = wanted.action;
            item.text = wanted.title;
            item.shortcutText = wanted.shortcut;
            item.enabled = wanted.enabled;
            item.checkable = wanted.checkable;
            item.checked = wanted.checked;
        }
    }

    function sync() {
        const wanted = bar.menuModel ? bar.menuModel.menus : [];
        while (bar.count > wanted.length) {
            const last = bar.menuAt(bar.count - 1);
            bar.removeMenu(last);
            last.destroy();
        }
        for (let i = 0; i < wanted.length; ++i) {
            let menu = bar.menuAt(i);
            if (!menu) {
                menu = menuComponent.createObject(bar);
                const made = menu;
                made.aboutToHide.connect(() => {
                    if (bar.movedTo && bar.movedTo.menu === made)
                        bar.movedTo = null;
                });
                bar.addMenu(menu);
            }
            menu.title = wanted[i].title;
            syncEntries(menu, wanted[i].entries);
        }
    }

    onMenuModelChanged: sync()
    Component.onCompleted: sync()
    Connections {
        target: bar.menuModel
        function onMenusChanged() {
            bar.sync();
        }
    }
}
