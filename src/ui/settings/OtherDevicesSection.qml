pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The Server page's section on the addresses at which the server answers
// the user's other devices, with what Tailscale does for them. Read only for
// another computer's server, or where the server fixed them at its start.
SettingsSection {
    id: section
    objectName: "otherDevicesSection"
    required property OstrelStore store
    property Environments environments: null
    property bool locked: false
    readonly property OtherDevicesModel logic: devices

    title: "Other devices"
    footer: devices.footer
    Component.onCompleted: devices.load()

    OtherDevicesModel {
        id: devices
        store: section.store
        environments: section.environments
        locked: section.locked
    }

    component AddressRow: RowLayout {
        id: addressRow
        required property string label
        required property string text
        required property string prompt
        signal edited(string text)
        Layout.fillWidth: true
        spacing: 12
        PlainText {
            text: addressRow.label
            font.pixelSize: TextStyle.body
            color: section.theme.palette.ink
        }
        TextField {
            Layout.fillWidth: true
            text: addressRow.text
            placeholderText: addressRow.prompt
            horizontalAlignment: TextInput.AlignRight
            placeholderTextColor: section.theme.palette.faint
            color: section.theme.palette.ink
            selectionColor: section.theme.palette.accent
            font.pixelSize: TextStyle.body
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhUrlCharactersOnly
            Accessible.name: addressRow.label
            onTextEdited: addressRow.edited(text)
            background: Rectangle {
                radius: 7
                color: section.theme.palette.surface
                border.width: 1
                border.color: section.theme.palette.line
            }
        }
    }

    Spinner {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 6
        Layout.bottomMargin: 6
        visible: devices.loading
        size: 16
        color: section.theme.palette.muted
        track: section.theme.palette.line
    }

    // Read only.
    SettingsValueRow {
        theme: section.theme
        monospaced: true
        objectName: "shownAddress"
        visible: devices.loaded && devices.readOnly
        name: "Ostrel address"
        value: devices.shownAddress
    }
    SettingsValueRow {
        theme: section.theme
        monospaced: true
        objectName: "shownWorkspaceAddress"
        visible: devices.loaded && devices.readOnly
        name: "Workspace address"
        value: devices.shownWorkspaceAddress
    }
    LockLine {
        objectName: "addressesLockLine"
        visible: devices.loaded && devices.lockLine !== ""
        Layout.bottomMargin: 6
        theme: section.theme
        text: devices.lockLine
    }

    // Editable.
    AddressRow {
        objectName: "addressRow"
        visible: devices.loaded && !devices.readOnly
        Layout.topMargin: 4
        label: "Ostrel address"
        text: devices.address
        prompt: devices.addressPrompt
        onEdited: text => devices.address = text
    }
    AddressRow {
        objectName: "workspaceAddressRow"
        visible: devices.loaded && !devices.readOnly
        label: "Workspace address"
        text: devices.workspaceAddress
        prompt: "The same, on the next port"
        onEdited: text => devices.workspaceAddress = text
    }
    Flow {
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        visible: devices.loaded && !devices.readOnly
        spacing: 8
        SmallButton {
            objectName: "useTailscale"
            visible: devices.showsTailscaleButton
            enabled: !devices.busy
            theme: section.theme
            text: "Use This Computer’s Tailscale Address"
            onClicked: devices.useTailscale()
        }
        SmallButton {
            objectName: "saveAddresses"
            enabled: devices.saveEnabled
            theme: section.theme
            text: "Save"
            onClicked: devices.save()
        }
        SmallButton {
            objectName: "stopAnswering"
            visible: devices.showsStopAnswering
            enabled: !devices.busy
            danger: true
            theme: section.theme
            text: "Stop Answering Other Devices"
            onClicked: devices.stopAnswering()
        }
    }

    // Tailscale.
    RowLayout {
        objectName: "tailscaleForwarded"
        Layout.fillWidth: true
        visible: devices.tailscaleState === OtherDevicesModel.Forwarded
        spacing: 6
        Notice {
            Layout.fillWidth: true
            theme: section.theme
            ok: true
            text: devices.forwardedText
        }
        CopyButton {
            theme: section.theme
            text: devices.tailscaleAddress
            label: "Copy the address"
        }
    }
    ColumnLayout {
        objectName: "tailscaleCommands"
        Layout.fillWidth: true
        Layout.bottomMargin: 4
        visible: devices.tailscaleState === OtherDevicesModel.NotForwarded
        spacing: 6
        PlainText {
            Layout.fillWidth: true
            text: "Tailscale does not pass these addresses on to Ostrel yet. Run these once in a terminal:"
            wrapMode: Text.Wrap
            font.pixelSize: TextStyle.footnote
            color: section.theme.palette.muted
        }
        Repeater {
            model: devices.commands
            delegate: RowLayout {
                id: commandRow
                required property string modelData
                Layout.fillWidth: true
                spacing: 6
                TextEdit {
                    Layout.fillWidth: true
                    text: commandRow.modelData
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    font.family: "monospace"
                    font.pixelSize: TextStyle.caption
                    color: section.theme.palette.ink
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                CopyButton {
                    theme: section.theme
                    text: commandRow.modelData
                    label: "Copy the command"
                }
            }
        }
        SmallButton {
            objectName: "checkAgain"
            theme: section.theme
            text: "Check Again"
            onClicked: devices.load()
        }
    }

    Notice {
        objectName: "otherDevicesError"
        Layout.fillWidth: true
        Layout.bottomMargin: 4
        visible: devices.error !== ""
        theme: section.theme
        text: devices.error
    }
}
