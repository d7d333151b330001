import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The push key of a server on this computer: its identity once installed
// (with removal after a question), else the key file, its Key ID and Team ID
// and Save. The key's text is held by PushKeyModel alone.
SettingsSection {
    id: section
    objectName: "pushKeySection"
    required property OstrelStore store
    readonly property PushKeyModel logic: key
    readonly property alias removeDialog: removeDialog

    title: "APNs key"
    footer: key.hasKey
        ? "Ostrel signs each notification with this key and sends it straight to Apple’s push service. The key stays on this computer."
        : "Ostrel sends notifications to your iPhone and iPad itself, through Apple’s push service, which wants them signed with a key from the Apple Developer account that built the Ostrel app. Make one at developer.apple.com: Certificates, IDs & Profiles → Keys → +, with Apple Push Notifications service (APNs) ticked, and download it. The Key ID is on that page, the Team ID under Membership details."

    PushKeyModel {
        id: key
        services: Services
        store: section.store
        // No desktop chooser answered: Qt's own dialog, where it can load.
        onOwnChooserNeeded: {
            if (dialogGuard.canOpen())
                fileDialog.open();
            else
                key.chooserFailed(dialogGuard.failedText);
        }
    }
    FileDialogGuard {
        id: dialogGuard
        readonly property string failedText: "Ostrel could not open the file chooser."
    }
    FileDialog {
        id: fileDialog
        title: "Choose the APNs Key"
        fileMode: FileDialog.OpenFile
        currentFolder: fileDialogLook.startFolder("")
        onAccepted: key.takeFile(selectedFile)
    }
    OwnFileDialog {
        id: fileDialogLook
        dialog: fileDialog
        theme: section.theme
    }

    component Field: RowLayout {
        id: fieldRow
        required property string label
        required property string value
        signal edited(string text)
        Layout.fillWidth: true
        spacing: 12
        PlainText {
            text: fieldRow.label
            font.pixelSize: TextStyle.body
            color: section.theme.palette.ink
        }
        TextField {
            Layout.fillWidth: true
            text: fieldRow.value
            placeholderText: "ABCDE12345"
            horizontalAlignment: TextInput.AlignRight
            placeholderTextColor: section.theme.palette.faint
            color: section.theme.palette.ink
            selectionColor: section.theme.palette.accent
            font.pixelSize: TextStyle.body
            font.family: "monospace"
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            Accessible.name: fieldRow.label
            onTextEdited: fieldRow.edited(text)
            background: Rectangle {
                radius: 7
                color: section.theme.palette.surface
                border.width: 1
                border.color: parent.activeFocus ? section.theme.palette.accent : section.theme.palette.line
            }
        }
    }

    // Installed.
    SettingsValueRow {
        objectName: "keyIdRow"
        visible: key.hasKey
        theme: section.theme
        name: "Key ID"
        value: key.shownKeyId
        monospaced: true
    }
    SettingsValueRow {
        objectName: "teamIdRow"
        visible: key.hasKey
        theme: section.theme
        name: "Team ID"
        value: key.shownTeamId
        monospaced: true
    }
    SmallButton {
        objectName: "removeKey"
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        visible: key.hasKey
        enabled: !key.busy
        danger: true
        theme: section.theme
        text: "Remove the Key"
        onClicked: key.askToRemove()
    }

    // Not installed.
    SmallButton {
        objectName: "chooseKeyFile"
        Layout.topMargin: 6
        visible: !key.hasKey
        theme: section.theme
        text: key.chooserLabel
        onClicked: key.choose()
    }
    Field {
        objectName: "keyIdField"
        visible: !key.hasKey
        label: "Key ID"
        value: key.keyID
        onEdited: text => key.keyID = text
    }
    Field {
        objectName: "teamIdField"
        visible: !key.hasKey
        label: "Team ID"
        value: key.teamID
        onEdited: text => key.teamID = text
    }
    PrimaryButton {
        objectName: "saveKey"
        Layout.alignment: Qt.AlignRight
        Layout.bottomMargin: 4
        visible: !key.hasKey
        enabled: key.saveEnabled
        theme: section.theme
        text: "Save"
        onClicked: key.save()
    }

    Notice {
        objectName: "keyError"
        Layout.fillWidth: true
        Layout.bottomMargin: 4
        visible: key.error !== ""
        theme: section.theme
        text: key.error
    }

    ConfirmDialog {
        id: removeDialog
        objectName: "removeKeyDialog"
        theme: section.theme
        shown: key.confirming
        title: "Remove the APNs key?"
        message: "Ostrel stops sending notifications to iPhones and iPads until it has a key again."
        action: "Remove the Key"
        onConfirmed: key.confirmRemove()
        onDismissed: key.dismissRemove()
    }
}
