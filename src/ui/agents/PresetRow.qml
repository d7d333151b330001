import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// One preset of the agent sheet: its title, its blurb and, for a preset that
// needs a tool on the server's computer, whether the server found it. The
// whole row is the button; it is never disabled.
Button {
    id: row
    Accessible.onPressAction: {
        if (enabled)
            clicked();
    }
    required property Themed theme
    required property var preset

    Layout.fillWidth: true
    padding: 4
    Accessible.role: Accessible.Button
    Accessible.name: preset.title
    Accessible.description: preset.status !== "" ? preset.blurb + " " + preset.status : preset.blurb

    background: Rectangle {
        radius: 6
        color: row.visualFocus || row.hovered ? row.theme.palette.hover : "transparent"
    }
    contentItem: ColumnLayout {
        spacing: 3
        Text {
            Layout.fillWidth: true
            text: row.preset.title
            textFormat: Text.PlainText
            font.pixelSize: TextStyle.body
            font.weight: Font.Medium
            color: row.theme.palette.ink
        }
        Text {
            Layout.fillWidth: true
            text: row.preset.blurb
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: TextStyle.footnote
            color: row.theme.palette.muted
        }
        Text {
            objectName: "presetStatus"
            visible: row.preset.status !== ""
            text: row.preset.status
            textFormat: Text.PlainText
            font.pixelSize: TextStyle.caption
            color: row.preset.found ? row.theme.palette.ok : row.theme.palette.warn
        }
    }
}
