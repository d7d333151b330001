import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// A labelled switch of the agent sheet, with an optional symbol before the
// label. `toggled(on)` reports the user's change; `checked` follows the state.
Switch {
    id: row
    required property Themed theme
    property string label
    property string symbol
    property color symbolColor: theme.palette.ink
    signal changedTo(bool on)

    Layout.fillWidth: true
    padding: 0
    spacing: 8
    Accessible.role: Accessible.CheckBox
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: checked
    onToggled: changedTo(checked)

    contentItem: RowLayout {
        spacing: 6
        SymbolIcon {
            visible: row.symbol !== ""
            symbol: row.symbol
            size: 15
            color: row.symbolColor
        }
        Text {
            Layout.fillWidth: true
            text: row.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: TextStyle.body
            color: row.theme.palette.ink
            opacity: row.enabled ? 1 : 0.5
        }
        Item {
            implicitWidth: 40
        }
    }
    indicator: Rectangle {
        x: row.width - width
        y: (row.height - height) / 2
        implicitWidth: 36
        implicitHeight: 20
        radius: 10
        opacity: row.enabled ? 1 : 0.5
        color: row.checked ? row.theme.palette.accent : row.theme.palette.line
        FocusRing {
            theme: row.theme
            shown: row.visualFocus
            controlRadius: 10
        }
        Rectangle {
            x: row.checked ? parent.width - width - 2 : 2
            y: 2
            width: 16
            height: 16
            radius: 8
            color: "white"
        }
    }
}
