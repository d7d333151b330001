import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// A row of segments of which one is chosen. Not checkable: the chosen segment
// always follows `currentIndex`, also after a refused or failed change;
// `chosen(index)` reports the user's pick.
Row {
    id: picker
    required property Themed theme
    required property var names
    property int currentIndex: -1
    property string label
    property string segmentName: "segment"
    signal chosen(int index)

    spacing: 0
    Accessible.role: Accessible.PageTabList
    Accessible.name: label

    Repeater {
        model: picker.names
        delegate: Button {
            id: segment
            required property int index
            required property string modelData
            objectName: picker.segmentName + index
            readonly property bool chosen: picker.currentIndex === index
            text: modelData
            padding: 0
            leftPadding: 12
            rightPadding: 12
            topPadding: 5
            bottomPadding: 5
            font.pixelSize: TextStyle.footnote
            opacity: enabled ? 1 : 0.5
            Accessible.role: Accessible.RadioButton
            Accessible.name: modelData
            Accessible.checkable: true
            Accessible.onPressAction: {
                if (enabled)
                    clicked();
            }
            Accessible.checked: chosen
            onClicked: picker.chosen(index)
            contentItem: Text {
                text: segment.text
                textFormat: Text.PlainText
                font: segment.font
                color: segment.chosen ? picker.theme.palette.ink : picker.theme.palette.muted
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 7
                color: segment.chosen ? picker.theme.palette.hover : "transparent"
                border.width: segment.visualFocus ? 2 : 1
                border.color: segment.visualFocus ? picker.theme.palette.accent
                    : segment.chosen ? picker.theme.palette.line : "transparent"
            }
        }
    }
}
