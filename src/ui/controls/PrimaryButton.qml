import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// The filled button in the theme's accent colour.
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
    readonly property textButtonLook look: ControlLooks.textButton(theme.palette, ControlLooks.Primary, enabled, down, false)

    font.pixelSize: TextStyle.body
    font.weight: Font.Medium
    leftPadding: 14
    rightPadding: 14
    topPadding: 7
    bottomPadding: 7
    opacity: look.opacity
    hoverEnabled: true
    Accessible.name: text
    // Not drawn, it takes no focus.
    focusPolicy: opacity > 0 || activeFocus ? Qt.StrongFocus : Qt.NoFocus
    FocusRing {
        theme: button.theme
        shown: button.visualFocus
        controlRadius: 8
    }

    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        font: button.font
        color: button.look.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 8
        color: button.look.fill
    }
}
