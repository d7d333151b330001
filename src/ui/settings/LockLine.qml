import QtQuick
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// A footnote with a lock: where a value shown but not changeable here is changed.
RowLayout {
    id: line
    required property Themed theme
    required property string text

    Layout.fillWidth: true
    spacing: 7
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    SymbolIcon {
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 2
        symbol: "lock"
        size: TextStyle.footnote
        color: line.theme.palette.muted
        Accessible.ignored: true
    }
    Text {
        Layout.fillWidth: true
        text: line.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: TextStyle.footnote
        color: line.theme.palette.muted
        Accessible.ignored: true
    }
}
