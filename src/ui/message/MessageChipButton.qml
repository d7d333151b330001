import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// A capsule button with a symbol and a text, for a message's labelled actions.
Button {
    id: button
    required property Themed theme
    property string systemImage
    property string help

    font.pixelSize: TextStyle.footnote
    font.weight: Font.Medium
    leftPadding: 10
    rightPadding: 10
    topPadding: 5
    bottomPadding: 5
    hoverEnabled: true
    Accessible.name: text
    ToolTip.visible: hovered && help !== ""
    ToolTip.text: help
    ToolTip.delay: 600
    contentItem: Row {
        spacing: 5
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: button.systemImage
            size: 12
            color: button.theme.palette.ink
        }
        Text {
            text: button.text
            font: button.font
            color: button.theme.palette.ink
        }
    }
    background: Rectangle {
        radius: height / 2
        color: button.down ? button.theme.palette.hover : button.theme.palette.surface
        border.width: 1
        border.color: button.theme.palette.line
    }
}
