import QtQuick
import Ostrel.Core
import Ostrel.Ui

// A paragraph block.
MarkdownText {
    objectName: "paragraph"
    width: block.width
    natural: block.natural
    markdown: block.blockData.text
}
