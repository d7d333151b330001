import QtQuick
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// One section of a grouped settings form: a header, its rows on a rounded
// panel, and an optional footer.
ColumnLayout {
    id: section
    required property Themed theme
    property string title
    property string footer
    default property alias rows: inner.data

    Layout.fillWidth: true
    spacing: 6

    Text {
        Layout.leftMargin: 4
        visible: section.title !== ""
        text: section.title
        textFormat: Text.PlainText
        font.pixelSize: TextStyle.subheadline
        font.weight: Font.DemiBold
        color: section.theme.palette.ink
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
            x: 14
            y: 8
            width: parent.width - 28
            spacing: 4
        }
    }
    PlainText {
        Layout.fillWidth: true
        Layout.leftMargin: 4
        visible: section.footer !== ""
        text: section.footer
        wrapMode: Text.Wrap
        font.pixelSize: TextStyle.footnote
        color: section.theme.palette.muted
    }
}
