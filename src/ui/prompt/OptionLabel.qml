import QtQuick
import Ostrel.Core
import Ostrel.Ui

// An option's label and, when it has one, its description below it. Its
// implicit width is the longer line unwrapped; given a narrower width, both
// lines wrap within it. The unwrapped widths come from hidden copies that
// never wrap: a wrapping Text's own implicit width changes while it lays
// itself out at the width it was given, which would feed back into that
// width.
Item {
    id: label
    property PaneFont paneFont: TextStyle.base
    property string text
    property string description
    property font font
    property color color

    implicitWidth: Math.ceil(Math.max(textWidth.implicitWidth,
                                      optionDescription.visible ? descriptionWidth.implicitWidth : 0))
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: label.width
        spacing: 2

        Text {
            id: optionText
            objectName: "optionText"
            width: Math.min(textWidth.implicitWidth, column.width)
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
            width: Math.min(descriptionWidth.implicitWidth, column.width)
            text: label.description
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: label.paneFont.caption
            font.family: label.font.family
            color: label.color
            opacity: 0.75
        }
    }

    // The longest line of each, unwrapped.
    Text {
        id: textWidth
        visible: false
        text: optionText.text
        textFormat: Text.PlainText
        font: optionText.font
    }
    Text {
        id: descriptionWidth
        visible: false
        text: optionDescription.text
        textFormat: Text.PlainText
        font: optionDescription.font
    }
}
