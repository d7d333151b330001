import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The divider between the chat and the Workspace: dragged with the mouse,
// or stepped with the arrow keys, from the chat's width as laid out. Read out
// as one adjustable element.
Item {
    id: divider
    objectName: "paneDivider"
    required property Themed theme
    required property AppUI ui
    required property real chatWidth
    readonly property string valueText: LayoutRules.widthText(chatWidth)
    readonly property bool lit: mouse.containsMouse || mouse.pressed
    property real start: -1
    property real pressX: 0

    width: 5
    z: 3
    activeFocusOnTab: true
    Accessible.role: Accessible.Slider
    Accessible.name: "Resize chat"
    Accessible.description: valueText
    Accessible.onIncreaseAction: step(true)
    Accessible.onDecreaseAction: step(false)
    Keys.onRightPressed: step(true)
    Keys.onUpPressed: step(true)
    Keys.onLeftPressed: step(false)
    Keys.onDownPressed: step(false)

    function step(up) {
        ui.layout.chatWidth = LayoutRules.steppedChat(chatWidth, up);
    }

    Rectangle {
        anchors.fill: parent
        color: divider.lit ? divider.theme.palette.accent : "transparent"
    }
    // Only Tab gives it the focus.
    FocusRing {
        theme: divider.theme
        shown: divider.activeFocus
        gap: 0
    }
    Row {
        height: parent.height
        Rectangle {
            width: 2
            height: parent.height
            color: divider.theme.palette.panel
        }
        Rectangle {
            width: 1
            height: parent.height
            color: divider.lit ? divider.theme.palette.accent : divider.theme.palette.line
        }
        Rectangle {
            width: 2
            height: parent.height
            color: divider.theme.palette.bg
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        anchors.margins: -3
        hoverEnabled: true
        preventStealing: true
        cursorShape: Qt.SplitHCursor
        onPressed: mouseEvent => {
            divider.pressX = mapToItem(null, mouseEvent.x, 0).x;
            divider.start = -1;
        }
        onPositionChanged: mouseEvent => {
            if (!pressed)
                return;
            const dx = mapToItem(null, mouseEvent.x, 0).x - divider.pressX;
            if (divider.start < 0) {
                if (Math.abs(dx) < 1)
                    return;
                divider.start = divider.chatWidth;
            }
            divider.ui.layout.chatWidth = LayoutRules.draggedChat(divider.start, dx);
        }
        onReleased: divider.start = -1
        onCanceled: divider.start = -1
    }
}
