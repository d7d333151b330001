import QtQuick
import Ostrel.Core
import Ostrel.Ui

// A file the server removed to save space.
Rectangle {
    id: removed
    required property Themed theme
    required property PaneFont paneFont
    required property fileAttachment file

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 16
    color: "transparent"
    Accessible.role: Accessible.StaticText
    Accessible.name: file.name + ", removed to save space"

    RoundedFrame {
        anchors.fill: parent
        fillColor: removed.theme.palette.surface
        strokeColor: removed.theme.palette.line
        dashed: true
    }
    Row {
        id: row
        x: 12
        y: 8
        spacing: 8
        Accessible.ignored: true
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "text.page.slash"
            size: 13
            color: removed.theme.palette.muted
        }
        Text {
            width: Math.min(implicitWidth, 280)
            text: removed.file.name
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.strikeout: true
            font.pixelSize: removed.paneFont.footnote
            color: removed.theme.palette.muted
        }
        Text {
            text: "Removed"
            textFormat: Text.PlainText
            font.pixelSize: removed.paneFont.footnote
            color: removed.theme.palette.muted
        }
    }
    ToolTipArea {
        anchors.fill: parent
        text: "This file was removed to save space"
    }
}
