import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The ring every control draws around itself while the keyboard gave it the
// focus: two points of the accent colour, just outside its edge so that it
// shows on any fill. A control puts one inside itself, `shown` bound to its
// visualFocus and `controlRadius` to its background's radius.
Rectangle {
    objectName: "focusRing"
    required property Themed theme
    required property bool shown
    property real controlRadius: 0
    property real gap: 3

    anchors.fill: parent
    anchors.margins: -gap
    radius: controlRadius + gap
    z: 1
    visible: shown
    color: "transparent"
    border.width: 2
    border.color: theme.palette.accent
    Accessible.ignored: true
}
