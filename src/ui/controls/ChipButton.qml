import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// A capsule-shaped choice; never dimmed, only its pressed background changes.
// `systemImage` puts a symbol before the text; `help` shows on hover.
Button {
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
    property string help
    readonly property textButtonLook look: ControlLooks.textButton(theme.palette, ControlLooks.Chip, enabled, down, false)

    font.pixelSize: TextStyle.footnote
    font.weight: Font.Medium
    leftPadding: 10
    rightPadding: 10
    topPadding: 5
    bottomPadding: 5
    opacity: look.opacity
    hoverEnabled: true
    Accessible.name: text
    // Not drawn, it takes no focus.
    focusPolicy: opacity > 0 || activeFocus ? Qt.StrongFocus : Qt.NoFocus
    FocusRing {
        theme: button.theme
        shown: button.visualFocus
        controlRadius: button.height / 2
    }
    PlainToolTip {
        shown: parent.hovered && button.help !== ""
        text: button.help
    }

    contentItem: Row {
        spacing: 5
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.systemImage !== ""
            symbol: button.systemImage
            size: button.font.pixelSize
            color: button.look.text
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            font: button.font
            color: button.look.text
            elide: Text.ElideRight
        }
    }
    background: Rectangle {
        radius: height / 2
        color: button.look.fill
        border.width: 1
        border.color: button.look.border
    }
}
