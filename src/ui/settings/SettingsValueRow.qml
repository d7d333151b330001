import QtQuick
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// A row of a settings section: a name (with an optional symbol before it) and
// its value at the trailing side, read out as one element. Children add
// controls after the value.
RowLayout {
    id: valueRow
    required property Themed theme
    required property string name
    required property string value
    property string symbol
    property bool monospaced: false
    property bool footnote: false
    default property alias trailing: after.data

    Layout.fillWidth: true
    Layout.topMargin: 6
    Layout.bottomMargin: 6
    spacing: 8
    Accessible.role: Accessible.StaticText
    Accessible.name: value === "" ? name : name + ", " + value

    SymbolIcon {
        visible: valueRow.symbol !== ""
        symbol: valueRow.symbol
        size: 15
        color: valueRow.theme.palette.muted
        Accessible.ignored: true
    }
    Text {
        Layout.fillWidth: true
        Layout.preferredWidth: implicitWidth
        text: valueRow.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: TextStyle.body
        color: valueRow.theme.palette.ink
        Accessible.ignored: true
    }
    Text {
        Layout.fillWidth: true
        Layout.preferredWidth: implicitWidth
        text: valueRow.value
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideMiddle
        font.pixelSize: valueRow.monospaced || valueRow.footnote ? TextStyle.footnote : TextStyle.body
        font.family: valueRow.monospaced ? "monospace" : Qt.application.font.family
        color: valueRow.theme.palette.muted
        Accessible.ignored: true
    }
    RowLayout {
        id: after
        visible: children.length > 0
        spacing: 10
    }
}
