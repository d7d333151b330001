import QtQuick
import Ostrel.Core
import Ostrel.Ui

// A block of log text: monospaced, selectable, plain text on a rounded card.
Rectangle {
    id: block
    required property Themed theme
    property string text

    implicitHeight: edit.implicitHeight + 20
    radius: 8
    color: theme.palette.surface
    border.width: 1
    border.color: theme.palette.lineSoft

    TextEdit {
        id: edit
        x: 10
        y: 10
        width: block.width - 20
        text: block.text
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.family: "monospace"
        font.pixelSize: TextStyle.caption
        color: block.theme.palette.ink
        selectionColor: ControlLooks.selection(block.theme.palette)
        Accessible.role: Accessible.StaticText
        Accessible.name: block.text
    }
}
