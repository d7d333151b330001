import QtQuick
import Ostrel.Core
import Ostrel.Ui

// A paragraph block.
MarkdownText {
    objectName: "paragraph"
    width: block.width
    natural: block.natural
    document: block.document
    blockIndex: block.blockIndex
}
