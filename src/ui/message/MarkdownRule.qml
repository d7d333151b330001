import QtQuick
import Ostrel.Core
import Ostrel.Ui

// A rule between blocks.
Item {
    id: ruleView
    required property MarkdownBlockView block
    objectName: "rule"
    width: block.width
    implicitHeight: 9
    Accessible.role: Accessible.Separator
    Rectangle {
        y: 4
        width: parent.width
        height: 1
        color: ruleView.block.theme.palette.line
    }
}
