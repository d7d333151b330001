import QtQuick
import Ostrel.Core
import Ostrel.Ui

// A quote block: a bar and the quoted text, muted.
Item {
    id: quoteView
    required property MarkdownBlockView block
    objectName: "quote"
    width: block.width
    implicitWidth: block.natural ? quoteText.implicitWidth + 12 : 0
    implicitHeight: quoteText.implicitHeight
    Rectangle {
        width: 3
        height: parent.height
        color: quoteView.block.theme.palette.line
    }
    MarkdownText {
        id: quoteText
        objectName: "quoteText"
        x: 12
        width: parent.width - 12
        block: quoteView.block
        natural: quoteView.block.natural
        document: quoteView.block.document
        blockIndex: quoteView.block.blockIndex
        muted: true
    }
}
