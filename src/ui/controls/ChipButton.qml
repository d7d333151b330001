import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// A capsule-shaped choice; never dimmed, only its pressed background changes.
Button {
    id: button
    required property Themed theme
    readonly property textButtonLook look: Looks.textButton(theme.palette, Looks.Chip, enabled, down, false)

    font.pixelSize: TextStyle.footnote
    font.weight: Font.Medium
    leftPadding: 10
    rightPadding: 10
    topPadding: 5
    bottomPadding: 5
    opacity: look.opacity
    hoverEnabled: true
    Accessible.name: text

    contentItem: Text {
        text: button.text
        font: button.font
        color: button.look.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: height / 2
        color: button.look.fill
        border.width: 1
        border.color: button.look.border
    }
}
