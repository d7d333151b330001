import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// One row of the settings tab list; never takes the focus itself.
Button {
    id: row
    Accessible.onPressAction: {
        if (enabled)
            clicked();
    }
    required property Themed theme
    required property int tab
    required property string title
    required property string symbol
    required property bool selected
    required property bool focusRing

    Layout.fillWidth: true
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    leftPadding: 10
    rightPadding: 10
    topPadding: 7
    bottomPadding: 7
    Accessible.role: Accessible.PageTab
    Accessible.name: title
    Accessible.selectable: true
    Accessible.selected: selected

    background: Rectangle {
        radius: 7
        color: row.selected ? row.theme.palette.hover : "transparent"
        border.width: row.focusRing ? 2 : 0
        border.color: Qt.rgba(row.theme.palette.accent.r, row.theme.palette.accent.g, row.theme.palette.accent.b, 0.6)
    }
    contentItem: RowLayout {
        spacing: 8
        SymbolIcon {
            symbol: row.symbol
            size: 13
            color: row.selected || row.hovered ? row.theme.palette.ink : row.theme.palette.muted
            Accessible.ignored: true
        }
        Text {
            Layout.fillWidth: true
            text: row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 13
            color: row.selected || row.hovered ? row.theme.palette.ink : row.theme.palette.muted
            Accessible.ignored: true
        }
    }
}
