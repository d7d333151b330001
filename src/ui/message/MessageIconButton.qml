import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// A 24-point symbol button with hover help, for a message's small actions.
Button {
    id: button
    required property Themed theme
    property string systemImage
    property string label

    implicitWidth: 24
    implicitHeight: 24
    padding: 0
    hoverEnabled: true
    Accessible.name: label
    ToolTip.visible: hovered && label !== ""
    ToolTip.text: label
    ToolTip.delay: 600
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            symbol: button.systemImage
            size: 13
            color: button.theme.palette.muted
        }
    }
    background: Rectangle {
        radius: 6
        color: button.hovered ? button.theme.palette.hover : "transparent"
    }
}
