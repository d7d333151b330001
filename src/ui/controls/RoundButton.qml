import QtQuick
import QtQuick.Controls.Basic as Basic
import Ostrel.Core
import Ostrel.Ui

// A round symbol button on the surface colour.
Basic.Button {
    id: button
    // Screen readers press it as a click does.
    Accessible.onPressAction: {
        if (button.enabled)
            button.clicked();
    }
    required property Themed theme
    property string systemImage
    property string label

    implicitWidth: 30
    implicitHeight: 30
    padding: 0
    hoverEnabled: true
    Accessible.name: label
    PlainToolTip {
        shown: parent.hovered && button.label !== ""
        text: button.label
    }

    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            symbol: button.systemImage
            size: 13
            color: ControlLooks.roundButtonIcon(button.theme.palette, button.hovered)
        }
    }
    background: Rectangle {
        radius: width / 2
        color: button.theme.palette.surface
        border.width: 1
        border.color: ControlLooks.roundButtonRing(button.theme.palette, button.hovered)
    }
}
