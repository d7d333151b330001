import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// A symbol button with a hover highlight; `active` keeps it highlighted and
// selected, `marked` colours it and puts a dot in its corner.
Button {
    id: button
    // Screen readers press it as a click does.
    Accessible.onPressAction: {
        if (button.enabled)
            button.clicked();
    }
    // Return presses it too, as this desktop's buttons do.
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    required property Themed theme
    property string systemImage
    property string label
    property real size: 28
    property real iconSize: 14
    property bool active: false
    property bool marked: false
    readonly property iconButtonLook look: ControlLooks.iconButton(theme.palette, active, marked, enabled, hovered, down)

    implicitWidth: size
    implicitHeight: size
    padding: 0
    hoverEnabled: true
    opacity: look.opacity
    // Not drawn, it takes no focus.
    focusPolicy: opacity > 0 || activeFocus ? Qt.StrongFocus : Qt.NoFocus
    FocusRing {
        theme: button.theme
        shown: button.visualFocus
        controlRadius: 7
        // Inside its edge: rows that clip their content keep it whole.
        gap: 0
    }
    Accessible.name: label
    Accessible.selectable: true
    Accessible.selected: active
    PlainToolTip {
        shown: parent.hovered && button.label !== ""
        text: button.label
    }

    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            symbol: button.systemImage
            size: button.iconSize
            color: button.look.icon
        }
    }
    background: Rectangle {
        radius: 7
        color: button.look.background
    }

    // The mark: an accent dot ringed in the rail's colour, 1 point in from
    // the corner. It takes no clicks and is not read out.
    Rectangle {
        objectName: "mark"
        visible: button.marked
        x: button.width - width - 1
        y: 1
        width: 12
        height: 12
        radius: 6
        color: button.theme.palette.accent
        border.width: 2
        border.color: button.theme.palette.rail
        Accessible.ignored: true
    }
}
