import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The small copy icon beside a copyable text: copies `text` and shows a
// check mark for a moment. Made of plain items (SymbolButton): every chat
// row and code block has one.
SymbolButton {
    id: button
    property string text
    // Copies that work like passwords stay out of clipboard history.
    property bool concealed: false
    readonly property bool copied: confirmation.copied

    label: "Copy"
    lights: false
    systemImage: confirmation.symbol
    iconSize: TextStyle.caption + 2
    Accessible.name: confirmation.accessibleName
    onClicked: confirmation.press(button.text)

    CopyConfirmation {
        services: Services
        id: confirmation
        label: button.label
        concealed: button.concealed
    }
}
