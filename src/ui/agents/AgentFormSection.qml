import QtQuick
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// One section of the agent sheet's grouped form: an optional header, its
// rows on a rounded panel, and footer lines under it.
ColumnLayout {
    id: section
    required property Themed theme
    property string title
    property var footer: []
    default property alias rows: inner.data

    Layout.fillWidth: true
    spacing: 5

    Text {
        Layout.leftMargin: 4
        visible: section.title !== ""
        text: section.title
        textFormat: Text.PlainText
        font.pixelSize: TextStyle.footnote
        font.weight: Font.DemiBold
        color: section.theme.palette.muted
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: inner.implicitHeight + 16
        radius: 10
        color: section.theme.palette.surface
        border.width: 1
        border.color: section.theme.palette.lineSoft
        ColumnLayout {
            id: inner
            x: 12
            y: 8
            width: parent.width - 24
            spacing: 8
        }
    }
    Repeater {
        model: typeof section.footer === "string" ? (section.footer === "" ? [] : [section.footer]) : section.footer
        delegate: PlainText {
            required property string modelData
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            text: modelData
            wrapMode: Text.Wrap
            font.pixelSize: TextStyle.footnote
            color: section.theme.palette.muted
        }
    }
}
