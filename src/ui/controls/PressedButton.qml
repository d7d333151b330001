import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// A button that draws only its own content, with the hover colour behind it
// while it is held down. Callers give the `contentItem` and the padding.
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
    property real cornerRadius: 8
    readonly property textButtonLook look: ControlLooks.textButton(theme.palette, ControlLooks.Pressed, enabled, down, false)

    padding: 0
    opacity: look.opacity
    hoverEnabled: true
    Accessible.name: text
    // Not drawn, it takes no focus.
    focusPolicy: opacity > 0 || activeFocus ? Qt.StrongFocus : Qt.NoFocus
    FocusRing {
        theme: button.theme
        shown: button.visualFocus
        controlRadius: button.cornerRadius
    }

    background: Rectangle {
        radius: button.cornerRadius
        color: button.look.fill
    }
}
