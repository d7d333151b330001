import QtQuick
import Ostrel.Core
import Ostrel.Ui

// A code block.
CodeBlock {
    required property MarkdownBlockView block
    objectName: "code"
    width: block.width
    theme: block.theme
    paneFont: block.paneFont
    label: MessageRules.codeBlockLabel(block.blockData)
    code: block.blockData.text
    highlight: block.highlight
}
