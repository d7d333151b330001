import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T

// Hover help whose text is always shown as it is: a file, agent or
// environment name such as "<b>x</b>" shows its tags, never markup. Put it
// inside the item it explains. The tip itself is made the first time it is
// shown, so a list of rows does not pay for one popup per row. A press on
// the item hides the tip until the pointer leaves it, as help on the desktop
// does: what the press opens (a dialog, the picture viewer) is never covered
// by it, nor is a tip still waiting for its delay shown over it.
Item {
    id: host
    property string text
    property bool shown: false
    property int delay: 600
    // The tip once made; null before it was first shown.
    property ToolTip tip: null
    // Pressed since the pointer came over the item.
    property bool pressed: false

    readonly property bool wanted: shown && text !== "" && !pressed
    // The overlay of the window the item is in; none outside a window.
    readonly property Item overlay: T.Overlay.overlay

    width: 0
    height: 0
    onShownChanged: {
        if (!shown)
            pressed = false;
    }
    onWantedChanged: {
        if (wanted && !tip && host.parent) {
            tip = tipComponent.createObject(host.parent);
            // Made by the tip and handed to the item it explains: a handler
            // made straight in that item would not be given its events.
            pressWatch.createObject(host, { parent: host.parent });
        }
    }

    Component {
        id: tipComponent
        ToolTip {
            id: popup
            objectName: "plainToolTip"
            text: host.text
            delay: host.delay
            // The tip opens in the window's overlay, not in the item it
            // explains: that item may leave the window and come back (a
            // layout being replaced, the rail moving into the drawer), and a
            // popup whose parent is between windows has nowhere to open.
            parent: host.overlay
            visible: host.wanted && host.Window.window !== null && popup.parent !== null
            // Centred above the item (below it near the window's top), and
            // placed again each time it opens: the item may have moved since.
            onAboutToShow: place()
            onImplicitWidthChanged: place()
            onImplicitHeightChanged: place()
            function place() {
                const item = host.parent;
                if (!item || !popup.parent)
                    return;
                const left = (item.width - popup.implicitWidth) / 2;
                let at = item.mapToItem(popup.parent, left, -popup.implicitHeight - 3);
                // No room above: below the item instead.
                if (at.y < popup.topMargin)
                    at = item.mapToItem(popup.parent, left, item.height + 3);
                popup.x = at.x;
                popup.y = at.y;
            }
            contentItem: Text {
                text: popup.text
                textFormat: Text.PlainText
                font: popup.font
                wrapMode: Text.Wrap
                color: popup.palette.toolTipText
            }
        }
    }
    // Sees presses without taking them from the item.
    Component {
        id: pressWatch
        PointHandler {
            acceptedButtons: Qt.AllButtons
            onActiveChanged: {
                if (active)
                    host.pressed = true;
            }
        }
    }
}
