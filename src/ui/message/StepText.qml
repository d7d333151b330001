import QtQuick
import Ostrel.Core
import Ostrel.Ui

// One reported step: its label, then its detail in monospace on the same
// baseline.
Row {
    id: step
    required property Themed theme
    required property PaneFont paneFont
    property stepLine line
    property color color: theme.palette.muted
    spacing: 4
    baselineOffset: label.baselineOffset
    // Read as one line: the label, then the detail.
    Accessible.role: Accessible.StaticText
    Accessible.name: line.detail !== "" ? line.label + " " + line.detail : line.label
    Text {
        id: label
        objectName: "stepLabel"
        text: step.line.label
        textFormat: Text.PlainText
        font.pixelSize: step.paneFont.footnote
        color: step.color
    }
    Text {
        objectName: "stepDetail"
        anchors.baseline: label.baseline
        visible: step.line.detail !== ""
        text: step.line.detail
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        font.family: "monospace"
        font.pixelSize: step.paneFont.footnote
        color: step.color
    }
}
