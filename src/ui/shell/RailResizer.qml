import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The strip over the rail's trailing edge that resizes the rail: dragged
// with the mouse, or stepped with the arrow keys, from the width as laid
// out. Read out as one adjustable element.
Item {
    id: resizer
    objectName: "railResizer"
    required property Themed theme
    required property AppUI ui
    required property real railWidth
    readonly property string valueText: LayoutRules.widthText(railWidth)
    // Where the current drag began: the width, and the pointer's x in the window.
    property real start: -1
    property real pressX: 0

    width: 7
    activeFocusOnTab: true
    Accessible.role: Accessible.Slider
    Accessible.name: "Resize the agent list"
    Accessible.description: valueText
    Accessible.onIncreaseAction: step(true)
    Accessible.onDecreaseAction: step(false)
    Keys.onRightPressed: step(true)
    Keys.onUpPressed: step(true)
    Keys.onLeftPressed: step(false)
    Keys.onDownPressed: step(false)

    function step(up) {
        ui.layout.railWidth = LayoutRules.steppedRail(railWidth, up);
    }

    Rectangle {
        x: 3
        width: 1
        height: parent.height
        color: mouse.containsMouse || mouse.pressed ? resizer.theme.palette.accent : "transparent"
    }
    // Only Tab gives it the focus.
    FocusRing {
        theme: resizer.theme
        shown: resizer.activeFocus
        gap: 0
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        cursorShape: Qt.SplitHCursor
        onPressed: mouseEvent => {
            resizer.pressX = mapToItem(null, mouseEvent.x, 0).x;
            resizer.start = -1;
        }
        onPositionChanged: mouseEvent => {
            if (!pressed)
                return;
            const dx = mapToItem(null, mouseEvent.x, 0).x - resizer.pressX;
            if (resizer.start < 0) {
                if (Math.abs(dx) < 1)
                    return;
                resizer.start = resizer.railWidth;
            }
            resizer.ui.layout.railWidth = LayoutRules.draggedRail(resizer.start, dx);
        }
        onReleased: resizer.start = -1
        onCanceled: resizer.start = -1
    }
}
