import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// The ordinary bordered button.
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

    implicitHeight: 36
    font.pixelSize: TextStyle.body
    opacity: enabled ? 1 : ControlLooks.disabledOpacityFor(theme.palette, theme.palette.ink, theme.palette.surface)
    // Not drawn, it takes no focus.
    focusPolicy: opacity > 0 || activeFocus ? Qt.StrongFocus : Qt.NoFocus
    FocusRing {
        theme: button.theme
        shown: button.visualFocus
        controlRadius: 9
    }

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
