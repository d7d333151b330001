import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The one restart control for the server on this computer: asks what the
// server's state calls for, then forces the restart once confirmed.
SmallButton {
    id: button
    objectName: "restartServerButton"
    required property LocalServerControl server
    readonly property RestartServerButtonModel logic: model
    readonly property alias dialog: confirm

    text: model.title
    enabled: model.enabled
    Accessible.name: text
    onClicked: model.press()

    RestartServerButtonModel {
        id: model
        server: button.server
    }
    ConfirmDialog {
        id: confirm
        objectName: "restartDialog"
        theme: button.theme
        shown: model.asking
        title: model.question
        message: model.message
        action: model.action
        onConfirmed: model.confirm()
        onDismissed: model.dismiss()
    }
}
