import QtQuick
import Ostrel.Core
import Ostrel.Ui

// One reported step: its label, then its detail in monospace.
Row {
    id: step
    required property Themed theme
    property stepLine line
    property color color: theme.palette.muted
    spacing: 4
    Text {
        text: step.line.label
        textFormat: Text.PlainText
        font.pixelSize: TextStyle.footnote
        color: step.color
    }
    Text {
        visible: step.line.detail !== ""
        text: step.line.detail
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        font.family: "monospace"
        font.pixelSize: TextStyle.footnote
        color: step.color
    }
}
