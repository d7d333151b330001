import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The one Force Stop control for an old server that will not end; asks first.
SmallButton {
    id: button
    objectName: "forceStopButton"
    required property LocalServerControl server
    readonly property ForceStopButtonModel logic: model
    readonly property alias dialog: confirm

    danger: true
    text: model.title
    enabled: model.enabled
    Accessible.name: text
    onClicked: model.press()

    ForceStopButtonModel {
        id: model
        server: button.server
    }
    ConfirmDialog {
        id: confirm
        objectName: "forceStopDialog"
        theme: button.theme
        shown: model.asking
        title: model.question
        message: model.message
        action: model.action
        onConfirmed: model.confirm()
        onDismissed: model.dismiss()
    }
}
