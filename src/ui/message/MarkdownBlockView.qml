import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// One markdown block: paragraph, heading, code, list, quote, table or rule.
// The block's view is made here rather than by a Loader: a Loader reads its
// item's natural width on every change, and for a wrapping text that means
// laying the whole text out a second time, unwrapped, on every streamed
// delta. The natural width is read only when `natural` asks for it.
Item {
    id: blockView
    required property Themed theme
    required property PaneFont paneFont
    required property real textSize
    property LinkRouter router
    property string highlight
    property markdownBlock blockData
    // Whether the block is as wide as its content (a bubble) rather than
    // filling its width.
    property bool natural: false
    // Whether the block is a streaming reply's last and still grows: a
    // paragraph is then drawn by a ParagraphText, which lays out only its
    // last lines on each delta. Under the pointer or with a search it turns
    // into the selectable text it becomes at the end, and stays so.
    property bool growing: false
    property bool touched: false
    readonly property bool painted: growing && !touched && !natural && highlight === ""
    readonly property int kind: blockData.kind
    // The view of the block, made for its kind.
    readonly property Item item: made
    property Item made: null
    property bool completed: false

    implicitWidth: made && natural ? made.implicitWidth : 0
    implicitHeight: made ? made.implicitHeight : 0

    function componentOf(kind) {
        switch (kind) {
        case MessageRules.BlockKind.Heading: return heading
        case MessageRules.BlockKind.Code: return code
        case MessageRules.BlockKind.List: return list
        case MessageRules.BlockKind.Quote: return quote
        case MessageRules.BlockKind.Table: return table
        case MessageRules.BlockKind.Rule: return rule
        default: return painted ? growingParagraph : paragraph
        }
    }
    function remake() {
        const old = made
        if (old) {
            made = null
            old.visible = false
            old.destroy()
        }
        const next = componentOf(kind).createObject(blockView)
        // Asked for here, the natural width is worked out before the binding
        // below reads it, not while it does.
        if (natural)
            next.implicitWidth
        made = next
    }
    onKindChanged: {
        if (completed)
            remake()
    }
    onPaintedChanged: {
        if (completed && kind === MessageRules.BlockKind.Paragraph)
            remake()
    }
    Component.onCompleted: {
        completed = true
        remake()
    }

    Component {
        id: paragraph
        InlineText {
            objectName: "paragraph"
            width: blockView.width
            theme: blockView.theme
            paneFont: blockView.paneFont
            router: blockView.router
            highlight: blockView.highlight
            markdown: blockView.blockData.text
            font.pixelSize: blockView.textSize
        }
    }
    Component {
        id: growingParagraph
        ParagraphText {
            objectName: "paragraph"
            width: blockView.width
            height: implicitHeight
            router: blockView.router
            markdown: blockView.blockData.text
            font.pixelSize: blockView.textSize
            color: blockView.theme.palette.ink
            linkColor: blockView.theme.palette.accent
            codeBackground: blockView.theme.palette.accentWash
            codeSize: blockView.paneFont.callout
            mutedColor: blockView.theme.palette.muted
            Accessible.role: Accessible.StaticText
            Accessible.name: plainText
            HoverHandler {
                onHoveredChanged: {
                    if (hovered)
                        blockView.touched = true
                }
            }
        }
    }
    Component {
        id: heading
        InlineText {
            objectName: "heading"
            width: blockView.width
            topPadding: 4
            theme: blockView.theme
            paneFont: blockView.paneFont
            router: blockView.router
            highlight: blockView.highlight
            markdown: blockView.blockData.text
            readonly property int style: MessageRules.headingStyle(blockView.blockData.level)
            font.pixelSize: style === PaneFont.Title2 ? blockView.paneFont.title2
                          : style === PaneFont.Title3 ? blockView.paneFont.title3 : blockView.paneFont.headline
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
        }
    }
    Component {
        id: code
        CodeBlock {
            objectName: "code"
            width: blockView.width
            theme: blockView.theme
            paneFont: blockView.paneFont
            label: MessageRules.codeBlockLabel(blockView.blockData)
            code: blockView.blockData.text
        }
    }
    Component {
        id: list
        Column {
            id: listColumn
            objectName: "list"
            // One column for the markers, as wide as the widest, so that "10."
            // and "9." end at the same place.
            property real markerWidth: 16
            width: blockView.width
            spacing: 5
            Accessible.role: Accessible.List
            Repeater {
                model: blockView.blockData.items
                delegate: Row {
                    id: itemRow
                    required property markdownItem modelData
                    objectName: "listItem"
                    leftPadding: modelData.level * 18
                    spacing: 8
                    Accessible.role: Accessible.ListItem
                    Text {
                        id: marker
                        objectName: "listMarker"
                        width: listColumn.markerWidth
                        onImplicitWidthChanged: listColumn.markerWidth = Math.max(listColumn.markerWidth, implicitWidth)
                        Component.onCompleted: listColumn.markerWidth = Math.max(listColumn.markerWidth, implicitWidth)
                        text: itemRow.modelData.marker
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignRight
                        font.pixelSize: blockView.textSize
                        color: blockView.theme.palette.muted
                        Accessible.ignored: true
                    }
                    InlineText {
                        width: Math.max(0, blockView.width - itemRow.leftPadding - marker.width - itemRow.spacing)
                        theme: blockView.theme
                        paneFont: blockView.paneFont
                        router: blockView.router
                        highlight: blockView.highlight
                        markdown: itemRow.modelData.text
                        font.pixelSize: blockView.textSize
                    }
                }
            }
        }
    }
    Component {
        id: quote
        Item {
            objectName: "quote"
            width: blockView.width
            implicitWidth: blockView.natural ? quoteText.implicitWidth + 12 : 0
            implicitHeight: quoteText.implicitHeight
            Rectangle {
                width: 3
                height: parent.height
                color: blockView.theme.palette.line
            }
            InlineText {
                id: quoteText
                x: 12
                width: parent.width - 12
                theme: blockView.theme
                paneFont: blockView.paneFont
                router: blockView.router
                highlight: blockView.highlight
                markdown: blockView.blockData.text
                font.pixelSize: blockView.textSize
                color: blockView.theme.palette.muted
            }
        }
    }
    Component {
        id: table
        Rectangle {
            id: frame
            objectName: "table"
            readonly property var header: blockView.blockData.header
            readonly property var rows: blockView.blockData.rows
            readonly property int columns: {
                let n = header.length
                for (const row of rows)
                    n = Math.max(n, row.length)
                return n
            }
            width: blockView.width
            implicitWidth: grid.implicitWidth + 20
            implicitHeight: grid.implicitHeight + 20
            radius: 10
            color: blockView.theme.palette.surface
            border.width: 1
            border.color: blockView.theme.palette.lineSoft
            Accessible.role: Accessible.Table

            Flickable {
                anchors.fill: parent
                anchors.margins: 10
                contentWidth: grid.implicitWidth
                contentHeight: grid.implicitHeight
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.horizontal: ScrollBar { policy: grid.implicitWidth > frame.width - 20 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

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
                                theme: blockView.theme
                                paneFont: blockView.paneFont
                                router: blockView.router
                                highlight: blockView.highlight
                                markdown: cell.cells[cell.column]
                                wrapMode: TextEdit.NoWrap
                                font.pixelSize: blockView.paneFont.callout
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
                    color: blockView.theme.palette.line
                }
            }
        }
    }
    Component {
        id: rule
        Item {
            objectName: "rule"
            width: blockView.width
            implicitHeight: 9
            Accessible.role: Accessible.Separator
            Rectangle {
                y: 4
                width: parent.width
                height: 1
                color: blockView.theme.palette.line
            }
        }
    }
}
