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
    readonly property MarkdownDocument document: document

    spacing: 10
    Accessible.role: Accessible.Document

    MarkdownDocument {
        id: document
        services: Services
    }
    // The views of block kinds, shared by this text's blocks: a block makes
    // only its own kind's view. Paragraphs, headings, list items and quotes
    // are drawn (MarkdownText); where the user reaches for the text (the
    // pointer comes over it, a search marks it, a screen reader reads it), a
    // selectable text with links and the text menu is put in its place
    // (`liveText`). Made in this view's context, the views end with it.
    QtObject {
        id: blockParts
        readonly property Component liveText: Component { MarkdownLiveText {} }
        readonly property Component paragraph: Component { MarkdownParagraph {} }
        readonly property Component heading: Component { MarkdownHeading {} }
        readonly property Component code: Component { MarkdownCode {} }
        readonly property Component list: Component { MarkdownList {} }
        readonly property Component quote: Component { MarkdownQuote {} }
        readonly property Component table: Component { MarkdownTable {} }
        readonly property Component rule: Component { MarkdownRule {} }
    }
    Repeater {
        model: document
        delegate: MarkdownBlockView {
            parts: blockParts
            required property markdownBlock block
            required property int index
            objectName: "block" + index
            theme: view.theme
            paneFont: view.paneFont
            textSize: view.textSize
            router: view.router
            highlight: view.highlight
            blockData: block
            document: view.document
            blockIndex: index
            natural: !view.fill
            width: view.fill ? view.width : Math.min(implicitWidth, view.maxWidth)
        }
    }
}
