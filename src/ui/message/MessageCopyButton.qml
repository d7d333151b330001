import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// The copy icon of the message views: copies `text` as plain text and shows
// a check mark for a moment.
Button {
    id: button
    required property Themed theme
    property string label: "Copy"
    property bool copied: false

    implicitWidth: 24
    implicitHeight: 24
    padding: 0
    hoverEnabled: true
    Accessible.name: copied ? "Copied" : label
    ToolTip.visible: hovered
    ToolTip.text: Accessible.name
    ToolTip.delay: 600
    onClicked: {
        clip.text = button.text
        clip.selectAll()
        clip.copy()
        clip.text = ""
        copied = true
        reset.restart()
    }

    TextEdit {
        id: clip
        visible: false
        textFormat: TextEdit.PlainText
    }
    Timer {
        id: reset
        interval: 1500
        onTriggered: button.copied = false
    }
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            symbol: button.copied ? "checkmark" : "square.on.square"
            size: 13
            color: button.theme.palette.muted
        }
    }
    background: Item {}
}
