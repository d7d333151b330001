import QtQuick
import Ostrel.Core
import Ostrel.Ui

// An option's label and, when it has one, its description below it.
Column {
    id: label
    property string text
    property string description
    property font font
    property color color
    property real maximumWidth: Infinity

    spacing: 2

    Text {
        objectName: "optionText"
        width: Math.min(implicitWidth, label.maximumWidth)
        text: label.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: label.font
        color: label.color
    }
    Text {
        objectName: "optionDescription"
        visible: label.description !== ""
        width: Math.min(implicitWidth, label.maximumWidth)
        text: label.description
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: TextStyle.caption
        font.family: label.font.family
        color: label.color
        opacity: 0.75
    }
}
