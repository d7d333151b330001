import QtQuick
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// One notice line: a success in the accent's wash, a failure in the danger
// wash. Read out as one element: its text.
Rectangle {
    id: notice
    required property Themed theme
    property string text
    property bool ok: false

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 16
    radius: 10
    color: ok ? theme.palette.accentWash : theme.palette.dangerWash
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 8

        SymbolIcon {
            // On the first line's baseline: the icon's centre on the text's
            // first line.
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: Math.max(0, (label.fontInfo.pixelSize * 1.3 - size) / 2)
            symbol: notice.ok ? "checkmark.circle" : "exclamationmark.circle"
            color: label.color
            size: TextStyle.footnote + 2
            Accessible.ignored: true
        }
        Text {
            id: label
            Layout.fillWidth: true
            text: notice.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: TextStyle.footnote
            color: notice.ok ? notice.theme.palette.ok : notice.theme.palette.danger
            Accessible.ignored: true
        }
    }
}
