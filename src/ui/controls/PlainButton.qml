import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// The ordinary bordered button.
Button {
    id: button
    required property Themed theme

    implicitHeight: 36
    font.pixelSize: TextStyle.body
    opacity: enabled ? 1 : 0.45

    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        font: button.font
        color: button.theme.palette.ink
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 9
        color: button.down || button.hovered ? button.theme.palette.hover : button.theme.palette.surface
        border.width: 1
        border.color: button.theme.palette.line
    }
}
