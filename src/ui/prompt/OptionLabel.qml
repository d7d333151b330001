import QtQuick
import Ostrel.Core
import Ostrel.Ui

// An option's label and, when it has one, its description below it. Its
// implicit width is the longer line unwrapped; given a narrower width, both
// lines wrap within it.
Item {
    id: label
    property PaneFont paneFont: TextStyle.base
    property string text
    property string description
    property font font
    property color color

    implicitWidth: Math.ceil(Math.max(optionText.implicitWidth,
                                      optionDescription.visible ? optionDescription.implicitWidth : 0))
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: label.width
        spacing: 2

        Text {
            id: optionText
            objectName: "optionText"
            width: Math.min(implicitWidth, column.width)
            text: label.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: label.font
            color: label.color
        }
        Text {
            id: optionDescription
            objectName: "optionDescription"
            visible: label.description !== ""
            width: Math.min(implicitWidth, column.width)
            text: label.description
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: label.paneFont.caption
            font.family: label.font.family
            color: label.color
            opacity: 0.75
        }
    }
}
