import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// The small bordered button of panes and rows; `danger` for destructive ones.
// Its text follows the pane's text size through `paneFont` when one is given.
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
    property bool danger: false
    property PaneFont paneFont: null
    readonly property textButtonLook look: ControlLooks.textButton(theme.palette, ControlLooks.Small, enabled, down, danger)

    font.pixelSize: paneFont ? paneFont.caption : TextStyle.caption
    font.weight: Font.Medium
    leftPadding: 9
    rightPadding: 9
    topPadding: 4
    bottomPadding: 4
    opacity: look.opacity
    hoverEnabled: true
    Accessible.name: text
    // Not drawn, it takes no focus.
    focusPolicy: opacity > 0 || activeFocus ? Qt.StrongFocus : Qt.NoFocus
    FocusRing {
        theme: button.theme
        shown: button.visualFocus
        controlRadius: 7
    }

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        color: button.look.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 7
        color: button.look.fill
        border.width: 1
        border.color: button.look.border
    }
}
