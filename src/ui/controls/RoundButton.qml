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
    // Return presses it too, as this desktop's buttons do.
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    required property Themed theme
    property string systemImage
    property string label

    implicitWidth: 30
    implicitHeight: 30
    padding: 0
    hoverEnabled: true
    Accessible.name: label
    // Not drawn, it takes no focus.
    focusPolicy: opacity > 0 || activeFocus ? Qt.StrongFocus : Qt.NoFocus
    FocusRing {
        theme: button.theme
        shown: button.visualFocus
        controlRadius: button.width / 2
    }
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
