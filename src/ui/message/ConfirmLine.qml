import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The question before a queued message is taken back, with "Keep" (also
// Escape) and "Remove"; beside the buttons when it fits, above them otherwise.
Item {
    id: line
    required property Themed theme
    required property PaneFont paneFont
    property string question
    readonly property bool fitsOnOneLine: measure.advanceWidth + 6 + buttons.implicitWidth <= width
    signal keep()
    signal remove()

    implicitHeight: Math.max(24, fitsOnOneLine ? Math.max(questionText.implicitHeight, buttons.implicitHeight)
                                               : questionText.implicitHeight + 6 + buttons.implicitHeight)
    Accessible.role: Accessible.Grouping
    Accessible.name: question

    TextMetrics {
        id: measure
        text: line.question
        font: questionText.font
    }
    Text {
        id: questionText
        anchors.right: line.fitsOnOneLine ? buttons.left : parent.right
        anchors.rightMargin: line.fitsOnOneLine ? 6 : 0
        anchors.verticalCenter: line.fitsOnOneLine ? buttons.verticalCenter : undefined
        width: line.fitsOnOneLine ? implicitWidth : line.width
        text: line.question
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignRight
        font.pixelSize: line.paneFont.caption
        color: line.theme.palette.ink
    }
    Row {
        id: buttons
        anchors.right: parent.right
        y: line.fitsOnOneLine ? 0 : questionText.implicitHeight + 6
        spacing: 6
        SmallButton {
            objectName: "keepButton"
            theme: line.theme
            paneFont: line.paneFont
            text: "Keep"
            onClicked: line.keep()
        }
        SmallButton {
            objectName: "removeButton"
            theme: line.theme
            paneFont: line.paneFont
            danger: true
            text: "Remove"
            onClicked: line.remove()
        }
    }
    Shortcut {
        sequence: "Escape"
        enabled: line.visible
        onActivated: line.keep()
    }
}
