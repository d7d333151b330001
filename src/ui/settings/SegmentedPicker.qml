import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// A row of segments of which one is chosen, as the settings pages draw
// them. The chosen segment always follows `currentIndex` (the store's
// value), also after a refused or failed save; a click only reports
// `chosen(index)`. `symbols`, when given, puts a symbol before each label.
Row {
    id: picker
    required property Themed theme
    property var labels: []
    property var symbols: []
    property int currentIndex: -1
    property string name
    // Each segment is named this and its index.
    property string segmentName: objectName + "Segment"
    signal chosen(int index)

    spacing: 0
    opacity: enabled ? 1 : 0.5
    Accessible.role: Accessible.PageTabList
    Accessible.name: name

    Repeater {
        model: picker.labels
        delegate: Button {
            id: segment
            required property int index
            required property string modelData
            objectName: picker.segmentName + index
            readonly property bool chosen: picker.currentIndex === index
            readonly property string symbol: index < picker.symbols.length ? picker.symbols[index] : ""
            text: modelData
            padding: 0
            leftPadding: 12
            rightPadding: 12
            topPadding: 5
            bottomPadding: 5
            font.pixelSize: TextStyle.footnote
            Accessible.role: Accessible.RadioButton
            Accessible.name: modelData
            Accessible.checkable: true
            Accessible.onPressAction: {
                if (enabled)
                    clicked();
            }
            Accessible.checked: chosen
            onClicked: picker.chosen(index)
            contentItem: Row {
                spacing: 5
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: segment.symbol !== ""
                    symbol: segment.symbol
                    size: 13
                    color: segment.chosen ? picker.theme.palette.ink : picker.theme.palette.muted
                }
                Text {
                    text: segment.text
                    textFormat: Text.PlainText
                    font: segment.font
                    color: segment.chosen ? picker.theme.palette.ink : picker.theme.palette.muted
                    verticalAlignment: Text.AlignVCenter
                }
            }
            background: Rectangle {
                radius: 7
                color: segment.chosen ? picker.theme.palette.hover : "transparent"
                border.width: 1
                border.color: segment.chosen ? picker.theme.palette.line : "transparent"
                FocusRing {
                    theme: picker.theme
                    shown: segment.visualFocus
                    gap: 0
                    controlRadius: 7
                }
            }
        }
    }
}
