import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// A table block: a header row and rows of cells, scrolling sideways when
// wider than the block.
Rectangle {
    id: frame
    required property MarkdownBlockView block
    objectName: "table"
    readonly property var header: block.blockData.header
    readonly property var rows: block.blockData.rows
    readonly property int columns: {
        let n = header.length
        for (const row of rows)
            n = Math.max(n, row.length)
        return n
    }
    // Wider than the block: the scroll bar shows, under the last row.
    readonly property bool scrolls: grid.implicitWidth > frame.width - 20
    width: block.width
    implicitWidth: grid.implicitWidth + 20
    implicitHeight: grid.implicitHeight + 20 + (scrolls ? bar.height : 0)
    radius: 10
    color: block.theme.palette.surface
    border.width: 1
    border.color: block.theme.palette.lineSoft
    Accessible.role: Accessible.Table

    Flickable {
        objectName: "tableScroller"
        anchors.fill: parent
        anchors.margins: 10
        contentWidth: grid.implicitWidth
        contentHeight: grid.implicitHeight
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.horizontal: ScrollBar {
            id: bar
            objectName: "tableScrollBar"
            policy: frame.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        Grid {
            id: grid
            columns: Math.max(1, frame.columns)
            columnSpacing: 16
            rowSpacing: 6
            Repeater {
                model: (frame.rows.length + 1) * grid.columns
                delegate: Loader {
                    id: cell
                    required property int index
                    readonly property int row: Math.floor(index / grid.columns)
                    readonly property int column: index % grid.columns
                    readonly property var cells: row === 0 ? frame.header : frame.rows[row - 1]
                    active: column < cells.length
                    sourceComponent: InlineText {
                        theme: frame.block.theme
                        paneFont: frame.block.paneFont
                        router: frame.block.router
                        highlight: frame.block.highlight
                        markdown: cell.cells[cell.column]
                        wrapMode: TextEdit.NoWrap
                        font.pixelSize: frame.block.paneFont.callout
                        font.weight: cell.row === 0 ? Font.DemiBold : Font.Normal
                        Accessible.role: cell.row === 0 ? Accessible.ColumnHeader : Accessible.Cell
                    }
                }
            }
        }
        // The divider under the header row, across the whole grid.
        Rectangle {
            y: grid.children.length > 0 ? grid.children[0].height + 2.5 : 0
            width: Math.max(grid.implicitWidth, frame.width - 20)
            height: 1
            color: frame.block.theme.palette.line
        }
    }
}
