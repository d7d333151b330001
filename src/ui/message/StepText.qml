import QtQuick
import Ostrel.Core
import Ostrel.Ui

// One reported step: its label, then its detail in monospace on the same
// baseline, on one line. Given less room than the line takes
// (`maximumWidth`), the detail gives way first, shortened in its middle,
// then the label at its end; each ends in "…", never cut mid-letter.
Row {
    id: step
    required property Themed theme
    required property PaneFont paneFont
    property stepLine line
    property color color: theme.palette.muted
    // The most the line may take, its left padding included.
    property real maximumWidth: Infinity
    readonly property real room: Math.max(0, maximumWidth - leftPadding - rightPadding)
    spacing: 4
    baselineOffset: label.baselineOffset
    // Read as one line: the label, then the detail.
    Accessible.role: Accessible.StaticText
    Accessible.name: line.detail !== "" ? line.label + " " + line.detail : line.label
    Text {
        id: label
        objectName: "stepLabel"
        width: Math.min(implicitWidth, step.room)
        text: step.line.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: step.paneFont.footnote
        color: step.color
    }
    Text {
        objectName: "stepDetail"
        anchors.baseline: label.baseline
        visible: step.line.detail !== ""
        width: Math.max(0, Math.min(implicitWidth, step.room - label.width - step.spacing))
        text: step.line.detail
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        font.family: "monospace"
        font.pixelSize: step.paneFont.footnote
        color: step.color
    }
}
