import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The selectable text put over a drawn MarkdownText (`painted`), with its
// text, font and colour, once the user reaches for it; a list item's marker
// stays drawn on its left.
InlineText {
    required property MarkdownBlockView block
    required property ParagraphText painted
    objectName: painted.objectName
    x: painted.leftPadding
    width: painted.width - painted.leftPadding
    theme: block.theme
    paneFont: block.paneFont
    router: block.router
    highlight: block.highlight
    markdown: painted.markdown
    font: painted.font
    color: painted.color
    topPadding: painted.topPadding
    Accessible.role: painted.Accessible.role
}
