import QtQuick
import Ostrel.Core
import Ostrel.Ui

// A small symbol button of plain items, for the buttons every row of a long
// list repeats (copy, quote, reply): a Controls Button, with its content and
// background made apart, costs about twice as much to make and to let go,
// and a list scrolling at speed makes and lets go a screenful of rows at a
// time. Its pointer and keys are PressArea's, in C++.
// It behaves as IconButton does: Tab reaches it, Space presses it, a click
// takes the focus, assistive tools read and press it as a button, and its
// label shows as help while the pointer is over it. With `lights` its
// background lights up under the pointer and while pressed.
PressArea {
    id: button
    required property Themed theme
    property string systemImage
    property string label
    property real size: 24
    property real iconSize: 13
    property bool lights: true
    // The icon's colour when the button does not light up.
    property color restingColor: theme.palette.muted
    readonly property iconButtonLook look: ControlLooks.iconButton(theme.palette, false, false, enabled,
                                                                   lights && hovered, lights && down)

    help: label
    implicitWidth: size
    implicitHeight: size
    opacity: look.opacity
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.focusable: true
    Accessible.onPressAction: {
        if (button.enabled)
            button.clicked();
    }

    FocusRing {
        theme: button.theme
        shown: button.visualFocus
        controlRadius: 7
        // Inside its edge: rows that clip their content keep it whole.
        gap: 0
    }
    // Transparent at rest, when it draws nothing.
    Rectangle {
        anchors.fill: parent
        radius: 7
        color: button.look.background
    }
    // The symbol's picture, as SymbolIcon draws it.
    Image {
        anchors.centerIn: parent
        width: button.iconSize
        height: button.iconSize
        sourceSize.width: Math.ceil(button.iconSize * 2)
        sourceSize.height: Math.ceil(button.iconSize * 2)
        fillMode: Image.PreserveAspectFit
        smooth: true
        source: button.systemImage === "" ? ""
              : Symbols.source(button.systemImage, button.lights ? button.look.icon : button.restingColor)
    }
}
