import QtQuick
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// One notice line: a success in the accent's wash, a failure in the danger wash.
Rectangle {
    id: notice
    required property Themed theme
    property string text
    property bool ok: false

    implicitHeight: row.implicitHeight + 20
    radius: 9
    color: ok ? theme.palette.accentWash : theme.palette.dangerWash

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 10
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8

        SymbolIcon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            symbol: notice.ok ? "checkmark.circle" : "exclamationmark.circle"
            color: label.color
            size: 16
        }
        Text {
            id: label
            Layout.fillWidth: true
            text: notice.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: TextStyle.body
            color: notice.ok ? notice.theme.palette.ok : notice.theme.palette.danger
        }
    }
}
