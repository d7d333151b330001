import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// The filled button in the theme's accent colour.
Button {
    id: button
    required property Themed theme

    implicitHeight: 36
    font.pixelSize: TextStyle.body
    font.weight: Font.DemiBold
    opacity: !enabled ? 0.45 : (down ? 0.75 : 1)

    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        font: button.font
        color: button.theme.palette.accentInk
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 9
        color: button.theme.palette.accent
    }
}
