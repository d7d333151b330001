import QtQuick
import QtQuick.Templates as T

// Put in a sheet or dialog: when it closes, however it closes, the focus goes
// back to the item that had it when it opened, from the keyboard still if it
// came so; the window would otherwise give it to its content, and Tab would
// start over. An item gone or hidden meanwhile is left alone, and so is a
// focus that something else took while the popup was open.
QtObject {
    id: keeper
    required property T.Popup popup
    property Item held: null
    property bool heldByKeyboard: false
    // Gives the focus back once the popup has closed.
    property var giving: null

    readonly property Connections watch: Connections {
        target: keeper.popup
        function onAboutToShow() {
            const window = keeper.popup.parent ? keeper.popup.parent.Window.window : null;
            keeper.held = window ? window.activeFocusItem : null;
            keeper.heldByKeyboard = keeper.held !== null && keeper.held.visualFocus === true;
        }
        function onAboutToHide() {
            const item = keeper.held;
            keeper.held = null;
            keeper.giving = null;
            // The popup has let its focus go by now: to the window's root
            // when it had it, else the focus is where something else put it.
            const window = keeper.popup.parent ? keeper.popup.parent.Window.window : null;
            const now = window ? window.activeFocusItem : null;
            if (!item || (now !== null && now.parent !== null && now !== window.contentItem))
                return;
            const reason = keeper.heldByKeyboard ? Qt.TabFocusReason : Qt.OtherFocusReason;
            let done = false;
            const giveBack = () => {
                if (done)
                    return;
                done = true;
                if (item && item.visible && item.enabled)
                    item.forceActiveFocus(reason);
            };
            keeper.giving = giveBack;
            // The popup gives the window the focus as it finishes closing,
            // then says closed(); a popup its host lets go of at that point
            // (a sheet's Loader) says it to nothing here any more, so the
            // focus is also given back a moment later, from what the call
            // holds, whichever comes first.
            Qt.callLater(giveBack);
        }
        function onClosed() {
            if (keeper.giving)
                keeper.giving();
            keeper.giving = null;
        }
    }
}
