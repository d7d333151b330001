import QtQuick
import Ostrel.Core
import Ostrel.Ui

// A small symbol button of plain items and pointer handlers, for the buttons
// every row of a long list repeats (copy, quote, reply): a Controls Button,
// with its content and background made apart, costs about twice as much to
// make and to let go, and a list scrolling at speed makes and lets go a
// screenful of rows at a time.
// It behaves as IconButton does: Tab reaches it, Space presses it, a click
// takes the focus, assistive tools read and press it as a button, and its
// label shows as help while the pointer is over it. With `lights` its
// background lights up under the pointer and while pressed.
Rectangle {
    id: button
    required property Themed theme
    property string systemImage
    property string label
    property real size: 24
    property real iconSize: 13
    property bool lights: true
    // The icon's colour when the button does not light up.
    property color restingColor: theme.palette.muted
    readonly property bool hovered: hover.hovered
    readonly property bool down: tap.pressed || keyDown
    property bool keyDown: false
    readonly property iconButtonLook look: ControlLooks.iconButton(theme.palette, false, false, enabled,
                                                                   lights && hovered, lights && down)

    signal clicked()

    implicitWidth: size
    implicitHeight: size
    // Transparent at rest, when it draws nothing.
    radius: 7
    color: look.background
    opacity: look.opacity
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.focusable: true
    Accessible.onPressAction: {
        if (button.enabled)
            button.clicked();
    }
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Space && !event.isAutoRepeat) {
            button.keyDown = true;
            event.accepted = true;
        }
    }
    Keys.onReleased: event => {
        if (event.key === Qt.Key_Space && !event.isAutoRepeat && button.keyDown) {
            button.keyDown = false;
            event.accepted = true;
            button.clicked();
        }
    }
    onActiveFocusChanged: {
        if (!activeFocus)
            keyDown = false;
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
    HoverHandler {
        id: hover
    }
    // A click counts when released over the button, as a Controls button's.
    TapHandler {
        id: tap
        gesturePolicy: TapHandler.WithinBounds
        onPressedChanged: {
            if (pressed)
                button.forceActiveFocus(Qt.MouseFocusReason);
        }
        onTapped: button.clicked()
    }
    PlainToolTip {
        shown: button.hovered && button.label !== ""
        text: button.label
    }
}
