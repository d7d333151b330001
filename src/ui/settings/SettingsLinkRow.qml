import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// A row with a name and a value that opens the tab where the value is
// managed. Outside the settings sheet (no navigator) it does nothing.
Button {
    id: row
    Accessible.onPressAction: {
        if (enabled)
            clicked();
    }
    required property Themed theme
    required property string name
    required property string value
    required property int tab
    property bool monospaced: false
    property SettingsSheetModel navigator: null

    Layout.fillWidth: true
    padding: 0
    topPadding: 8
    bottomPadding: 8
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: name + ", " + value
    onClicked: {
        if (row.navigator)
            row.navigator.openTab(row.tab);
    }

    FocusRing {
        theme: row.theme
        shown: parent.visualFocus
        controlRadius: 6
    }
    background: Item {}
    contentItem: RowLayout {
        spacing: 8
        Text {
            text: row.name
            textFormat: Text.PlainText
            font.pixelSize: TextStyle.body
            color: row.theme.palette.ink
            Accessible.ignored: true
        }
        Text {
            Layout.fillWidth: true
            text: row.value
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideMiddle
            font.pixelSize: row.monospaced ? TextStyle.footnote : TextStyle.body
            font.family: row.monospaced ? "monospace" : Qt.application.font.family
            color: row.theme.palette.muted
            Accessible.ignored: true
        }
        SymbolIcon {
            symbol: "chevron.right"
            size: TextStyle.caption
            color: row.theme.palette.faint
            Accessible.ignored: true
        }
    }
}
