import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The Devices page: pair another device with this computer's server, and
// remove paired ones. Anywhere but this computer's own server it holds one
// note. Every text and state comes from DevicesPageModel.
ColumnLayout {
    id: page
    objectName: "devicesSections"
    required property Themed theme
    property Environments environments: null
    // Given by tests; the page otherwise makes its own.
    property PairingHost pairingHost: null
    // The server on this computer, restarted from here when the broker
    // lost track of it.
    property LocalServerControl localServer: null
    readonly property DevicesPageModel logic: devices

    spacing: 18

    DevicesPageModel {
        id: devices
        host: page.pairingHost
        environments: page.environments
    }
    Component.onCompleted: devices.appear()
    Component.onDestruction: devices.disappear()

    component Muted: PlainText {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.pixelSize: TextStyle.body
        color: page.theme.palette.muted
    }
    component ButtonRow: RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 6
        spacing: 8
    }
    component Number: ColumnLayout {
        id: number
        property string caption
        Layout.fillWidth: true
        Layout.topMargin: 6
        spacing: 8
        PlainText {
            Layout.fillWidth: true
            text: number.caption
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: TextStyle.body
            color: page.theme.palette.ink
        }
        Text {
            objectName: "hostNumber"
            Layout.fillWidth: true
            text: page.logic.numberText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 40
            font.weight: Font.DemiBold
            color: page.theme.palette.ink
            Accessible.role: Accessible.StaticText
            Accessible.name: page.logic.numberSpoken
        }
    }

    // ---- another server ----------------------------------------------------------
    SettingsSection {
        visible: !devices.local
        theme: page.theme
        Muted {
            objectName: "elsewhereNote"
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            text: devices.elsewhereText
        }
    }

    // ---- pair device ---------------------------------------------------------------
    SettingsSection {
        objectName: "pairSection"
        visible: devices.local
        theme: page.theme
        title: "Pair device"
        footer: "A paired iPhone, iPad or computer signs in with a key of its own. Devices you have not paired connect as they do now."

        // The broker did not answer.
        ColumnLayout {
            visible: devices.unreachable
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            spacing: 10
            Muted {
                objectName: "unreachableText"
                text: devices.explanation
            }
            Notice {
                visible: devices.serverProblem !== ""
                Layout.fillWidth: true
                theme: page.theme
                text: devices.serverProblem
                ok: false
            }
            RestartServerButton {
                visible: devices.restartShown && page.localServer !== null
                theme: page.theme
                server: page.localServer
            }
            PlainButton {
                objectName: "checkAgain"
                theme: page.theme
                leftPadding: 14
                rightPadding: 14
                text: "Check again"
                enabled: devices.checkAgainEnabled
                onClicked: devices.checkAgain()
            }
        }

        // The steps.
        ColumnLayout {
            visible: !devices.unreachable
            Layout.fillWidth: true
            spacing: 10

            PlainButton {
                objectName: "pairDevice"
                visible: devices.step === DevicesPageModel.Idle
                Layout.topMargin: 6
                Layout.bottomMargin: 6
                theme: page.theme
                leftPadding: 14
                rightPadding: 14
                text: "Pair device"
                onClicked: devices.startPairing()
            }
            RowLayout {
                visible: devices.step === DevicesPageModel.Starting
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 6
                Layout.bottomMargin: 6
                spacing: 8
                Spinner {
                    size: 16
                    color: page.theme.palette.muted
                    track: page.theme.palette.lineSoft
                }
                PlainText {
                    text: "Making a code…"
                    font.pixelSize: TextStyle.body
                    color: page.theme.palette.muted
                }
            }

            // The code on screen.
            RowLayout {
                objectName: "pairingPanel"
                visible: devices.step === DevicesPageModel.Showing
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                spacing: 20
                QRCode {
                    objectName: "qrCode"
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: 240
                    Layout.preferredHeight: 240
                    text: devices.code
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    // Wrapped texts take the width left, not their one-line width.
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 12
                    PlainText {
                        Layout.fillWidth: true
                        text: "On the iPhone or iPad, open Ostrel’s Settings, then Environments, and choose “Pair with a Computer…”. Scan this code with it."
                        wrapMode: Text.Wrap
                        font.pixelSize: TextStyle.body
                        color: page.theme.palette.ink
                    }
                    Muted {
                        text: "For another computer, copy the code and paste it there."
                    }
                    Text {
                        objectName: "hostCountdown"
                        text: devices.countdown
                        textFormat: Text.PlainText
                        font.pixelSize: TextStyle.footnote
                        color: page.theme.palette.muted
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Item {
                        Layout.fillHeight: true
                    }
                    RowLayout {
                        spacing: 8
                        PlainButton {
                            objectName: "copyCode"
                            theme: page.theme
                            leftPadding: 14
                            rightPadding: 14
                            text: devices.copyTitle
                            onClicked: devices.copyCode()
                        }
                        PlainButton {
                            objectName: "cancelCode"
                            theme: page.theme
                            leftPadding: 14
                            rightPadding: 14
                            text: "Cancel"
                            onClicked: devices.cancel()
                        }
                    }
                }
            }

            // The number both sides show.
            Number {
                visible: devices.step === DevicesPageModel.Comparing || devices.step === DevicesPageModel.Confirming
                caption: devices.claimText
            }
            ButtonRow {
                visible: devices.step === DevicesPageModel.Comparing || devices.step === DevicesPageModel.Confirming
                PlainButton {
                    objectName: "cancelClaim"
                    theme: page.theme
                    leftPadding: 14
                    rightPadding: 14
                    text: "Cancel"
                    onClicked: devices.cancel()
                }
                Item {
                    Layout.fillWidth: true
                }
                PrimaryButton {
                    objectName: "approve"
                    visible: devices.step === DevicesPageModel.Comparing
                    theme: page.theme
                    text: "Pair device"
                    onClicked: devices.approve()
                }
                Spinner {
                    visible: devices.step === DevicesPageModel.Confirming
                    size: 16
                    color: page.theme.palette.muted
                    track: page.theme.palette.lineSoft
                }
            }

            // Paired, or the code ended.
            Notice {
                objectName: "stepNotice"
                visible: devices.step === DevicesPageModel.Paired || devices.step === DevicesPageModel.Ended
                Layout.fillWidth: true
                Layout.topMargin: 6
                theme: page.theme
                text: devices.step === DevicesPageModel.Paired ? devices.pairedText : devices.endedText
                ok: devices.step === DevicesPageModel.Paired
            }
            ButtonRow {
                visible: devices.step === DevicesPageModel.Paired || devices.step === DevicesPageModel.Ended
                PlainButton {
                    objectName: "newCode"
                    visible: devices.step === DevicesPageModel.Ended
                    theme: page.theme
                    leftPadding: 14
                    rightPadding: 14
                    text: "Make a new code"
                    onClicked: devices.startPairing()
                }
                PlainButton {
                    objectName: "doneButton"
                    theme: page.theme
                    leftPadding: 14
                    rightPadding: 14
                    text: devices.step === DevicesPageModel.Paired ? "Done" : "Dismiss"
                    onClicked: devices.done()
                }
            }

            Notice {
                objectName: "hostProblem"
                visible: devices.problem !== ""
                Layout.fillWidth: true
                theme: page.theme
                text: devices.problem
                ok: false
            }
            PlainText {
                objectName: "hostNote"
                visible: devices.note !== ""
                Layout.fillWidth: true
                Layout.bottomMargin: 6
                text: devices.note
                wrapMode: Text.Wrap
                font.pixelSize: TextStyle.footnote
                color: page.theme.palette.muted
            }
        }
    }

    // ---- the devices ---------------------------------------------------------------
    component DeviceRow: RowLayout {
        id: row
        required property var modelData
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        spacing: 10
        SymbolIcon {
            Layout.preferredWidth: 20
            symbol: row.modelData.symbol
            size: 18
            color: page.theme.palette.muted
            Accessible.ignored: true
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            PlainText {
                Layout.fillWidth: true
                text: row.modelData.label
                elide: Text.ElideRight
                font.pixelSize: TextStyle.body
                color: page.theme.palette.ink
            }
            PlainText {
                Layout.fillWidth: true
                text: row.modelData.detail
                elide: Text.ElideRight
                font.pixelSize: TextStyle.caption
                color: page.theme.palette.muted
            }
        }
        Item {
            Layout.preferredWidth: 8
        }
        PlainText {
            visible: row.modelData.removing
            text: "Removing…"
            font.pixelSize: TextStyle.caption
            color: page.theme.palette.muted
        }
        SmallButton {
            objectName: "remove_" + row.modelData.id
            visible: row.modelData.removable
            enabled: row.modelData.removeEnabled
            theme: page.theme
            text: "Remove…"
            Accessible.name: row.modelData.removeName
            onClicked: page.logic.askRemove(row.modelData.id)
        }
    }

    SettingsSection {
        objectName: "devicesSection"
        visible: devices.local && devices.devicesShown
        theme: page.theme
        title: "Devices"
        Muted {
            objectName: "noDevices"
            visible: devices.pairedRows.length === 0
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            text: "No devices are paired."
        }
        Repeater {
            model: devices.pairedRows
            delegate: DeviceRow {}
        }
    }
    SettingsSection {
        objectName: "removedSection"
        visible: devices.local && devices.devicesShown && devices.removedRows.length > 0
        theme: page.theme
        title: "Removed in the last 30 days"
        Repeater {
            model: devices.removedRows
            delegate: DeviceRow {}
        }
    }

    // ---- removal confirmation ------------------------------------------------------
    // Opened and closed by the model, never bound: closing it by hand would
    // cut a binding.
    Connections {
        target: devices
        function onChanged() {
            if (devices.confirmOpen && !confirm.visible)
                confirm.open();
            else if (!devices.confirmOpen && confirm.visible)
                confirm.close();
        }
    }
    Dialog {
        id: confirm
        objectName: "removeDialog"
        anchors.centerIn: parent
        width: 400
        modal: true
        padding: 20
        onClosed: devices.dismissRemove()
        background: Rectangle {
            radius: 12
            color: page.theme.palette.panel
            border.width: 1
            border.color: page.theme.palette.line
        }
        header: PlainText {
            text: devices.confirmTitle
            wrapMode: Text.Wrap
            padding: 20
            bottomPadding: 0
            font.pixelSize: TextStyle.headline
            font.weight: Font.DemiBold
            color: page.theme.palette.ink
            Accessible.role: Accessible.Heading
        }
        contentItem: ColumnLayout {
            spacing: 16
            PlainText {
                Layout.fillWidth: true
                text: "It is disconnected, and can no longer sign in with its key. You can pair it again at any time."
                wrapMode: Text.Wrap
                font.pixelSize: TextStyle.body
                color: page.theme.palette.muted
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                PlainButton {
                    objectName: "cancelRemove"
                    theme: page.theme
                    leftPadding: 14
                    rightPadding: 14
                    text: "Cancel"
                    onClicked: confirm.close()
                }
                SmallButton {
                    objectName: "confirmRemove"
                    theme: page.theme
                    danger: true
                    text: "Remove device"
                    onClicked: devices.confirmRemove()
                }
            }
        }
    }
}
