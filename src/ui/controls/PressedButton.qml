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
    required property Themed theme
    property real cornerRadius: 8
    readonly property textButtonLook look: ControlLooks.textButton(theme.palette, ControlLooks.Pressed, enabled, down, false)

    padding: 0
    opacity: look.opacity
    hoverEnabled: true
    Accessible.name: text

    background: Rectangle {
        radius: button.cornerRadius
        color: button.look.fill
    }
}
