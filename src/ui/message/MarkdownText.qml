import QtQuick
import Ostrel.Core
import Ostrel.Ui

// A markdown text of a block (paragraph, heading, list item, quote), drawn
// in the block's looks until the user reaches for it: then the block puts a
// selectable text in its place. Where `block` is bound rather than given (a
// list's rows), these bindings may run before it is set.
ParagraphText {
    id: text
    required property MarkdownBlockView block
    theme: block ? block.theme : null
    paneFont: block ? block.paneFont : null
    router: block ? block.router : null
    highlight: block ? block.highlight : ""
    font.pixelSize: block ? block.textSize : 13
    Accessible.role: Accessible.StaticText
    Accessible.name: plainText
    Accessible.ignored: textItem !== null
    onTextWanted: block.liven(text)
}
