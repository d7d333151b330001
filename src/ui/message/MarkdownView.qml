import QtQuick
import Ostrel.Core
import Ostrel.Ui

// A message text as rendered markdown: one view per block, in order. With
// `fill` the blocks take the whole width; without it the view is only as wide
// as its widest block, up to `maxWidth`. Blocks whose text did not change keep
// their views.
Column {
    id: view
    required property Themed theme
    property alias text: document.text
    // Or where the text is followed, in C++: a row's growing text.
    property alias source: document.source
    property bool fill: true
    property real maxWidth: 640
    property LinkRouter router
    property PaneFont paneFont: TextStyle.base
    // The size of the text that takes the surrounding font: paragraphs, list
    // items, quotes.
    property real textSize: paneFont.body
    // The chat search's query, marked in the text.
    property string highlight
    // Whether the text still streams in: its last block is drawn for growing.
    property bool growing: false
    readonly property MarkdownDocument document: document

    spacing: 10
    Accessible.role: Accessible.Document

    MarkdownDocument {
        id: document
    }
    Repeater {
        model: document
        delegate: MarkdownBlockView {
            required property markdownBlock block
            required property int index
            objectName: "block" + index
            theme: view.theme
            paneFont: view.paneFont
            textSize: view.textSize
            router: view.router
            highlight: view.highlight
            blockData: block
            natural: !view.fill
            growing: view.growing && index === view.document.count - 1
            width: view.fill ? view.width : Math.min(implicitWidth, view.maxWidth)
            height: implicitHeight
        }
    }
}
