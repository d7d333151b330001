import QtQuick
import Ostrel.Core
import Ostrel.Ui

// A list block: each item's marker and text, nested items indented.
Column {
    id: listColumn
    required property MarkdownBlockView block
    objectName: "list"
    // One column for the markers, as wide as the widest, so that "10."
    // and "9." end at the same place.
    property real markerWidth: 16
    // In a bubble, the list is as wide as its widest item unwrapped; a Row
    // only sums its children's widths, which follow the list's.
    property real naturalWidth: 0
    width: block.width
    spacing: 5
    Accessible.role: Accessible.List
    Repeater {
        model: listColumn.block.blockData.items
        delegate: Row {
            id: itemRow
            required property markdownItem modelData
            objectName: "listItem"
            leftPadding: modelData.level * 18
            spacing: 8
            Accessible.role: Accessible.ListItem
            readonly property real naturalWidth: listColumn.block.natural
                ? leftPadding + marker.width + spacing + itemText.implicitWidth : 0
            onNaturalWidthChanged: listColumn.naturalWidth = Math.max(listColumn.naturalWidth, naturalWidth)
            Text {
                id: marker
                objectName: "listMarker"
                width: listColumn.markerWidth
                onImplicitWidthChanged: listColumn.markerWidth = Math.max(listColumn.markerWidth, implicitWidth)
                Component.onCompleted: listColumn.markerWidth = Math.max(listColumn.markerWidth, implicitWidth)
                text: itemRow.modelData.marker
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignRight
                font.pixelSize: listColumn.block.textSize
                color: listColumn.block.theme.palette.muted
                Accessible.ignored: true
            }
            MarkdownText {
                id: itemText
                width: Math.max(0, listColumn.block.width - itemRow.leftPadding - marker.width - itemRow.spacing)
                block: listColumn.block
                natural: listColumn.block.natural
                markdown: itemRow.modelData.text
            }
        }
    }
}
