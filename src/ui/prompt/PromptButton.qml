import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// A prompt's answer button (an option, or Submit), coloured by its tone:
// OptionRow's none, primary or danger. `symbol` puts a pick mark before the
// label; `picked` tells assistive technology the option is selected.
Button {
    id: button
    Accessible.onPressAction: {
        if (enabled)
            clicked();
    }
    required property Themed theme
    property PaneFont paneFont: TextStyle.base
    property int tone: 0
    property string symbol
    property string description
    property bool picked: false
    property bool destructive: false
    readonly property textButtonLook look: PromptRules.buttonLook(theme.palette, tone, enabled, down)

    font.pixelSize: button.paneFont.footnote
    font.weight: Font.Medium
    leftPadding: 12
    rightPadding: 12
    topPadding: 7
    bottomPadding: 7
    opacity: look.opacity
    Accessible.role: Accessible.Button
    Accessible.name: description === "" ? text : text + ", " + description
    Accessible.description: destructive ? "Destructive" : ""
    Accessible.selectable: symbol !== ""
    Accessible.selected: picked

    FocusRing {
        theme: button.theme
        shown: button.visualFocus
        controlRadius: 9
    }
    // The content's implicit width is the label's unwrapped width, never the
    // width it was given: a button asked for its ideal size must not read its
    // own width back. Given less, the label wraps inside what it got.
    contentItem: Item {
        implicitWidth: label.x + label.implicitWidth
        implicitHeight: Math.max(mark.visible ? mark.y + mark.height : 0, label.implicitHeight)
        SymbolIcon {
            id: mark
            visible: button.symbol !== ""
            y: Math.max(0, (button.font.pixelSize * 1.3 - size) / 2)
            symbol: button.symbol
            size: button.paneFont.footnote
            color: button.look.text
            Accessible.ignored: true
        }
        OptionLabel {
            id: label
            x: mark.visible ? mark.width + 6 : 0
            width: Math.max(0, parent.width - x)
            text: button.text
            description: button.description
            paneFont: button.paneFont
            font: button.font
            color: button.look.text
        }
    }
    background: Rectangle {
        radius: 9
        color: button.look.fill
        border.width: button.look.border.a > 0 ? 1 : 0
        border.color: button.look.border
    }
}
