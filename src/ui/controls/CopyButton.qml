import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// The small copy icon beside a copyable text: copies `text` and shows a
// check mark for a moment.
Button {
    id: button
    // Screen readers press it as a click does.
    Accessible.onPressAction: {
        if (button.enabled)
            button.clicked();
    }
    required property Themed theme
    property string label: "Copy"
    // Copies that work like passwords stay out of clipboard history.
    property bool concealed: false
    readonly property bool copied: confirmation.copied

    implicitWidth: 24
    implicitHeight: 24
    padding: 0
    hoverEnabled: true
    Accessible.name: confirmation.accessibleName
    PlainToolTip {
        shown: parent.hovered && button.label !== ""
        text: button.label
    }
    onClicked: confirmation.press(button.text)

    CopyConfirmation {
        id: confirmation
        label: button.label
        concealed: button.concealed
    }

    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            symbol: confirmation.symbol
            size: TextStyle.caption + 2
            color: button.theme.palette.muted
        }
    }
    background: Item {}
}
