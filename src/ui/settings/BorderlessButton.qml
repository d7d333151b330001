import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// A button drawn as its text (or symbol) alone, in the accent colour, for
// the small actions of a settings row.
Button {
    id: button
    required property Themed theme
    property string symbol
    property string accessibleName: text

    padding: 4
    font.pixelSize: TextStyle.body
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName

    contentItem: Item {
        implicitWidth: button.symbol !== "" ? 14 : label.implicitWidth
        implicitHeight: button.symbol !== "" ? 14 : label.implicitHeight
        SymbolIcon {
            anchors.centerIn: parent
            visible: button.symbol !== ""
            symbol: button.symbol
            size: 14
            color: button.theme.palette.accent
        }
        Text {
            id: label
            anchors.centerIn: parent
            visible: button.symbol === ""
            text: button.text
            textFormat: Text.PlainText
            font: button.font
            color: button.theme.palette.accent
        }
    }
    background: Rectangle {
        radius: 5
        opacity: button.enabled ? 1 : 0.4
        color: button.down || button.hovered ? button.theme.palette.hover : "transparent"
        FocusRing {
            theme: button.theme
            shown: button.visualFocus
            gap: 0
            controlRadius: 5
        }
    }
    opacity: enabled ? 1 : 0.4
}
