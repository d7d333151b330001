import QtQuick
import Ostrel.Core
import Ostrel.Ui

// A heading block, sized by its level.
MarkdownText {
    readonly property int style: MessageRules.headingStyle(block.blockData.level)
    objectName: "heading"
    width: block.width
    topPadding: 4
    natural: block.natural
    document: block.document
    blockIndex: block.blockIndex
    font.pixelSize: style === PaneFont.Title2 ? block.paneFont.title2
                  : style === PaneFont.Title3 ? block.paneFont.title3 : block.paneFont.headline
    font.weight: Font.DemiBold
    Accessible.role: Accessible.Heading
}
