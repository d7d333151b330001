import QtQuick
import Ostrel.Core
import Ostrel.Ui

// A list block: each item's text with its marker drawn on its left, nested
// items indented.
Column {
    id: listColumn
    required property MarkdownBlockView block
    objectName: "list"
    // One column for the markers, as wide as the widest, so that "10."
    // and "9." end at the same place.
    property real markerWidth: 16
    // In a bubble, the list is as wide as its widest item unwrapped.
    property real naturalWidth: 0
    width: block.width
    spacing: 5
    Accessible.role: Accessible.List
    Repeater {
        model: listColumn.block.blockData.items
        delegate: MarkdownText {
            required property markdownItem modelData
            objectName: "listItem"
            // Never narrower than its marker: a column leaves an item of no
            // width out until it is polished again.
            width: Math.max(listColumn.width, leftPadding)
            block: listColumn.block
            natural: listColumn.block.natural
            markdown: modelData.text
            marker: modelData.marker
            markerEnd: modelData.level * 18 + listColumn.markerWidth
            leftPadding: markerEnd + 8
            Accessible.role: Accessible.ListItem
            onMarkerWidthChanged: listColumn.markerWidth = Math.max(listColumn.markerWidth, markerWidth)
            onImplicitWidthChanged: {
                if (natural)
                    listColumn.naturalWidth = Math.max(listColumn.naturalWidth, implicitWidth)
            }
        }
    }
}
